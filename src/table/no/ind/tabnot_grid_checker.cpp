/*
 * Checks the stored structure of a table entity and reports the first finding as a message against
 * the object. The entry function lets through what it cannot judge, then chooses the section or
 * the table check by subtype. The section check tests layout values; the table check first makes
 * sure that arrays are listed once and at their own index, then compares the grid as the rows see
 * it with the grid as the columns see it. Since each check returns at its first failure, mending
 * one finding may bring up another.
 */
#include "table/no/ind/tabnot_grid_checker.hpp"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <vector>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/om.hpp"

namespace {

constexpr int kFailed = 5;
// Lets rounding noise just below zero pass: -0.0000005 is accepted as a length, -0.00001 is
// reported.
constexpr double kLengthTolerance = 1e-6;

enum Subtype : int { kSectionSubtype = 0, kTableSubtype = 1 };

// Reports the finding against the object and answers the failure.
int fail(const Orvik::OM::Object& object, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

int fail(const Orvik::OM::Object& object, const char* format, ...) {
    // vsnprintf cuts a longer message to 255 characters and still terminates it.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OM_check_message(&object, text);
    return kFailed;
}

struct SectionPrefsFree {
    void operator()(TABNOT_section_prefs_t* prefs) const { TABNOT_section_free_prefs(prefs); }
};

int checkSection(const Orvik::TABNOT_section& section) {
    TABNOT_section_prefs_t prefs;
    section.ask_prefs(&prefs);
    // The record itself is on the stack; the deleter releases only what it holds, on each of the
    // returns below.
    const std::unique_ptr<TABNOT_section_prefs_t, SectionPrefsFree> freeTexts(&prefs);
    if (prefs.max_height < -kLengthTolerance) {
        return fail(section, "Section maximum height must be >= 0");
    }
    // A range test, so it relies on the direction constants running from LEFT to DOWN without
    // foreign values between.
    if (prefs.overflow_direction < TABNOT_OVERFLOW_LEFT ||
        prefs.overflow_direction > TABNOT_OVERFLOW_DOWN) {
        return fail(section, "Invalid section overflow direction %d", prefs.overflow_direction);
    }
    if (prefs.overflow_spacing < -kLengthTolerance) {
        return fail(section, "Section overflow spacing must be >= 0");
    }
    return 0;
}

// Each count is checked before the cells it bounds are read, so no index leaves its list. An
// empty entry is the table's own validity check's to report.
int checkTable(const Orvik::TABNOT& table) {
    const int nmRows = static_cast<int>(table.att_rows().size());
    const int nmCols = static_cast<int>(table.att_cols().size());
    std::vector<const Orvik::TABNOT_col*> cols;
    cols.reserve(static_cast<std::size_t>(nmCols));
    for (Tag col : table.att_cols()) cols.push_back(Orvik::TABNOT_col::TaggedObjectFromTag(col));

    // Each array once, at the position its index names; a header row is no body row.
    std::unordered_set<Tag> listed;
    // Answers 0 or the failure for one list entry. The set is shared by rows, header rows and
    // columns, so a tag appearing in two of the lists is found as well. Empty entries return
    // before they are recorded and so do not count as duplicates. A body row or column at position
    // 3 must have index 3, while a header row must have -2 wherever it stands.
    const auto placed = [&](Tag tag, int position, bool header) -> int {
        if (tag == NULL_TAG) return 0;
        if (!listed.insert(tag).second)
            return fail(table, "Array tag=%u is listed more than once", tag);
        const auto* array = dynamic_cast<const Orvik::TABNOT_array*>(TAG_ask_pointer_of_tag(tag));
        const int expected = header ? -2 : position;
        if (array && array->ask_index() != expected)
            return fail(table, "Array tag=%u has index %d at position %d", tag, array->ask_index(),
                        position);
        return 0;
    };
    for (int i = 0; i < nmRows; ++i)
        if (const int answer = placed(table.att_rows(i), i, false)) return answer;
    for (int i = 0; i < static_cast<int>(table.att_header_rows().size()); ++i)
        if (const int answer = placed(table.att_header_rows(i), i, true)) return answer;
    for (int j = 0; j < nmCols; ++j)
        if (const int answer = placed(table.att_cols(j), j, false)) return answer;

    // Header rows stay out of this comparison: a column's cell count is held against the body rows
    // alone.
    for (int i = 0; i < nmRows; ++i) {
        const Tag rowTag = table.att_rows(i);
        const Orvik::TABNOT_row* row = Orvik::TABNOT_row::TaggedObjectFromTag(rowTag);
        if (!row) continue;
        if (row->ask_nm_cells() != nmCols) {
            return fail(table, "Incorrect number of cells %d on row %u", row->ask_nm_cells(),
                        rowTag);
        }
        for (int j = 0; j < nmCols; ++j) {
            const Orvik::TABNOT_col* col = cols[static_cast<std::size_t>(j)];
            if (!col) continue;
            if (col->ask_nm_cells() != nmRows) {
                return fail(table, "Incorrect number of cells %d on column %u", col->ask_nm_cells(),
                            col->GetTag());
            }
            // The same cell must be reached both ways: entry 5 of row 2 has to be entry 2 of
            // column 5. Pointers are compared, so two cells with equal content still differ, and
            // two null entries agree.
            if (row->ask_ith_cell(j) != col->ask_ith_cell(i)) {
                return fail(table,
                            "The cell in position %d of row tag=%u does not match the cell in "
                            "position %d in col tag=%u",
                            i, rowTag, j, col->GetTag());
            }
        }
    }
    return 0;
}

}  // namespace

int TABNOT_check_grid_entity(Tag entity) {
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(entity);
    if (!object) return 0;
    const Tag part = object->GetOwningPart();
    // The load state is asked only when there is an owning part; an entity without one goes on to
    // the occurrence test.
    if ((part != NULL_TAG && !PART_is_part_fully_loaded(part)) || OCC_is_occurrence(entity)) {
        return 0;
    }
    switch (RM_ask_type_and_subtype(object).subtype) {
        case kSectionSubtype:
            // An object whose class does not fit its subtype is passed with 0 rather than
            // reported.
            if (const auto* section = dynamic_cast<const Orvik::TABNOT_section*>(object)) {
                return checkSection(*section);
            }
            return 0;
        case kTableSubtype:
            if (const auto* table = dynamic_cast<const Orvik::TABNOT*>(object)) {
                return checkTable(*table);
            }
            return 0;
        default: return 0;
    }
}
