// Table-level services: locks, the hole-table test, queries, repairs of parametric texts, corner
// snap points of sections and the information listings.
#include "table/no/ind/tabnot_table_services.hpp"

#include <string>
#include <string_view>

#include "brackwin/udobj.hpp"
#include "calvoro/geometry.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/glue_builder.hpp"
#include "orlith/info.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "trellwin/snap.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_query.hpp"

namespace Orvik::Table::Note {

namespace {

constexpr const char* kHoleTableClass = "HOLE_REPORT_TABLE_UDO";
// Tables and their sections share type 165 and differ only in subtype, 1 for a table and 0 for a
// section, so a scan by type has to give or test the subtype too.
constexpr int kTableEntityType = 165;
constexpr int kTableSubtype = 1;
constexpr int kSectionSubtype = 0;
constexpr int kCellEntityType = 218;
constexpr int kCornerPoints = 4;

// The exact class is wanted, not a subclass: a parts list derives from TABNOT and must not be
// taken for a plain table here.
bool IsPlainTable(const TABNOT* table) { return OM::IsExactClass(table, TABNOTClassId); }

// The cell hands out a TEXT_s that the caller must free. Copying it into a string and freeing it
// here leaves callers nothing to release.
std::string TextOf(const TABNOT_cell* cell) {
    TEXT_s* text = cell->ask_cell_text();
    std::string utf8 = TEXT_convert_to_utf8(text);
    TEXT_free(text);
    return utf8;
}

// A plain substring test for the opening of a reference, without looking for its end. "<W" marks
// an attribute reference and counts in both modes; "<X" marks an expression and counts only when
// expressions is true, so a text with nothing but "<X p1>" gives false for (text, false).
bool HasReference(const std::string& text, bool expressions) {
    return text.find("<W") != std::string::npos ||
           (expressions && text.find("<X") != std::string::npos);
}

// The text stays the same; storing it again is what makes the cell look up its references anew.
// The setter used does not notify, so a caller that needs the cell updated must log it itself, as
// TabnotLogAutomaticTextReferences does.
void SetOwnTextAgain(TABNOT_cell* cell) {
    TEXT_s* text = cell->ask_cell_text();
    cell->set_cell_text_dont_notify(text);
    TEXT_free(text);
}

// Header rows are not visited, and positions without a cell are skipped, so visit gets no null.
// The row and cell counts are asked again at each step; a visitor that added or removed rows would
// shift the indexes under the loop.
template <class Visit>
void ForEachBodyCell(const TABNOT* table, Visit visit) {
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        const TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            if (TABNOT_cell* cell = row->ask_ith_cell(j)) visit(cell);
    }
}

// The live object of the tag; null for 0 and for dead tags.
OM::Object* Live(Tag tag) { return tag == NULL_TAG ? nullptr : TAG_ask_pointer_of_tag(tag); }

// "<W name@?title>" becomes "<W name@title>"; the rest stays as written.
std::string WithoutRepairMarks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // Each turn copies everything up to and including the next closing '>' and then drops the
        // mark from the copy. For "<W a@?t>" open is 0, mark 4 and close 7; eight characters are
        // appended and the one at 8 - (8 - 5) = 5, the '?', is erased, which leaves "<W a@t>".
        const std::size_t open = text.find("<W", at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('>', open);
        // The search for '@' does not stop at the reference's end, so mark may lie in later text;
        // the test against close below keeps such an '@' from counting.
        const std::size_t mark = text.find('@', open);
        // A reference that is never closed ends the loop, and the append after it copies the rest
        // unchanged.
        if (close == std::string::npos) break;
        out.append(text, at, close + 1 - at);
        if (mark != std::string::npos && mark < close && mark + 1 < close && text[mark + 1] == '?')
            out.erase(out.size() - (close + 1 - (mark + 1)), 1);
        at = close + 1;
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace

int TabnotGetAlgorithmVersion(const TABNOT* table) {
    if (!table) return -1;
    // Every cell's evaluation asks. The first section is one of the table's references, so it
    // stays the same while no link changes; its version is read afresh.
    static OM::LinksMemo<const TABNOT_section*> last;
    // Find returns a pointer to the kept pointer, which separates "nothing kept yet" from "kept:
    // this table has no section". In the second case the answer is -1 without asking the table
    // again.
    const TABNOT_section* const* kept = last.Find(table->GetTag());
    const TABNOT_section* section =
        kept ? *kept : last.Keep(table->GetTag(), table->ask_first_section());
    return section ? section->ask_algorithm_version() : -1;
}

bool IsHoleTable(const TABNOT* table) {
    if (!table) return false;
    // The table does not know that it belongs to a hole report, so the user-defined objects
    // referring to it are searched instead. A referrer that is dead or not a UDOBJ fails the cast
    // and is passed over.
    for (Tag referrer : OM_ask_referencing_top_objects(table->GetTag(), UDOBJClassId)) {
        const auto* udo = dynamic_cast<const UDOBJ*>(TAG_ask_pointer_of_tag(referrer));
        if (udo && udo->ask_class_name() == kHoleTableClass) return true;
    }
    return false;
}

bool IsTabularNoteContentLocked(const TABNOT* table) {
    // The reference query of IsHoleTable comes last, so it runs only for plain tables whose lock
    // is set.
    return IsPlainTable(table) && table->GetLockTableContents() && !IsHoleTable(table);
}

bool IsTabularNoteFormatLocked(const TABNOT* table) {
    return IsPlainTable(table) && table->GetLockTableFormat() && !IsHoleTable(table);
}

// The row itself is left out of the test, whether logged for deletion or not. With body rows A and
// B, no header rows and only A logged, the answer is true for B and false for A, because B would
// remain. A null row, or one without a table, gives false.
bool IsLastRowBeingDeleted(const TABNOT_row* row) {
    const TABNOT* table = row ? row->ask_tabnote() : nullptr;
    if (!table) return false;
    for (int i = 0; i < table->ask_nm_rows(); ++i)
        if (const TABNOT_row* other = table->ask_ith_row(i);
            other != row && !UPDATE_is_object_logged_for_delete(other->GetTag()))
            return false;
    // Header rows get no such exception: one that is not logged for deletion makes the answer
    // false, even when it is the row asked about.
    for (int i = 0; i < table->ask_nm_header_rows(); ++i)
        if (!UPDATE_is_object_logged_for_delete(table->ask_ith_header_row(i)->GetTag()))
            return false;
    return true;
}

int GetAllTabNoteSectionsFromSingleTabNoteSection(Tag section, std::unordered_set<Tag>& sections) {
    sections.clear();
    // A cast of null gives null, so this one test covers a tag of 0, a dead tag and an object of
    // another class.
    const auto* placed = dynamic_cast<const TABNOT_section*>(Live(section));
    const TABNOT* table = placed ? placed->ask_tabnote() : nullptr;
    if (!table) return 0;
    for (int i = 0; i < table->ask_nm_sections(); ++i)
        sections.insert(table->ask_ith_section(i)->GetTag());
    return static_cast<int>(sections.size());
}

void UpdateTableSections(Tag table, int count, const TableSectionData* data) {
    if (auto* target = dynamic_cast<TABNOT*>(Live(table))) target->UpdateSections(count, data);
}

// Takes table tags. Cells that refer only to expressions are left alone, and nothing is logged, so
// an update remains the caller's business.
void TabnotFixupCellAttributeReferences(int count, const Tag* tags) {
    for (int k = 0; tags && k < count; ++k) {
        const auto* table = dynamic_cast<const TABNOT*>(Live(tags[k]));
        if (!table) continue;
        ForEachBodyCell(table, [](TABNOT_cell* cell) {
            if (HasReference(TextOf(cell), false)) SetOwnTextAgain(cell);
        });
    }
}

// Takes cell tags, unlike its neighbours, and passes over subclasses such as spreadsheet cells.
// Two separate steps follow: repair of a text whose references do not validate, then a refresh of
// a stale display.
void TabnotFixupPmtextReferences(int count, const Tag* tags) {
    for (int k = 0; tags && k < count; ++k) {
        OM::Object* object = Live(tags[k]);
        if (!OM::IsExactClass(object, TABNOT_cellClassId)) continue;
        auto* cell = static_cast<TABNOT_cell*>(object);
        if (!cell->ValidateReferencesForFixup()) {
            TEXT_s* repaired = TEXT_create(WithoutRepairMarks(TextOf(cell)).c_str());
            cell->set_cell_text(repaired);
            TEXT_free(repaired);
            TABNOT_log_for_edit_operation(cell);
        }
        // The text is read again because the repair above may have changed it. The cached string
        // is compared with a freshly formatted one, and only a difference forces an update, which
        // runs at once instead of waiting for the logged one.
        if (RTENV_ask_ztmanager_active() && HasReference(TextOf(cell), false)) {
            TEXT_s* shown = cell->ask_eval_string();
            TEXT_s* formatted = cell->ask_formatted_text(true);
            const bool differ = !TEXT_equal(shown, formatted);
            TEXT_free(shown);
            TEXT_free(formatted);
            if (differ) {
                // init_update has to come before the forced do_update.
                cell->init_update();
                cell->do_update(true);
            }
        }
    }
}

void TabnotLogAutomaticTextReferences(int count, const Tag* tags) {
    for (int k = 0; tags && k < count; ++k) {
        const OM::Object* object = Live(tags[k]);
        // Load-only parts-list classes share the subtype: the type tells tables apart.
        const RM_type_subtype_t type = RM_ask_type_and_subtype(object);
        const auto* table = dynamic_cast<const TABNOT*>(object);
        if (!table || type.type != kTableEntityType || type.subtype != kTableSubtype) continue;
        ForEachBodyCell(table, [](TABNOT_cell* cell) {
            if (!HasReference(TextOf(cell), true)) return;
            // The references are set before the cell is logged, so the update that follows works
            // with the renewed ones. The cell's own update flags are used for the log.
            SetOwnTextAgain(cell);
            TABNOT_log(cell, cell->ask_update_flags());
        });
    }
}

// Cells are found by entity type, not through their tables, so no table tag is needed. They are
// only logged; running the update is left to the caller.
void LogParametricCellsInRmPart(Tag part) {
    for (Tag tag : RM_ask_entities_of_type(part, kCellEntityType, -1)) {
        auto* cell = dynamic_cast<TABNOT_cell*>(TAG_ask_pointer_of_tag(tag));
        if (cell && HasReference(TextOf(cell), true)) TABNOT_log_for_edit_operation(cell);
    }
}

void DeleteUnreferencedTablePoints(int, void* data, void*) {
    if (!data || !*static_cast<const bool*>(data)) return;
    bool deleted = false;
    for (Tag tag :
         RM_ask_entities_of_type(RM_ask_current_part(), kTableEntityType, kSectionSubtype)) {
        // A listed tag may be an occurrence, while the points are kept on the prototype. If two
        // occurrences lead to one section, the second finds a count of 0 and is skipped.
        auto* section =
            dynamic_cast<TABNOT_section*>(TAG_ask_pointer_of_tag(OCC_ask_prototype(tag)));
        if (!section || section->GetNumberOfCornerPoints() == 0) continue;
        for (int i = 0; i < section->GetNumberOfCornerPoints(); ++i)
            if (const Tag point = section->GetNthCornerPoint(i)) UPDATE_log_object_to_delete(point);
        // The count must drop with the points: DeriveTableSnapPoints makes new ones only when it
        // is 0, and would otherwise offer deleted tags.
        section->SetNumberOfCornerPoints(0);
        deleted = true;
    }
    // The points are only logged up to here; this one update deletes them for all sections
    // together, and is spared when no section had any.
    if (deleted) UPDATE_do_update();
}

// Works in two halves: the corner points are made if the section has none yet, then they are
// offered one after another to accept_derived. The first accepted point is the result, with a
// count of 1; if none is accepted the count is 0.
void DeriveTableSnapPoints(const void* pick, const void*,
                           const TRELLWIN_selected_object_t* selected, int* count,
                           TRELLWIN_selected_object_t** derived,
                           const TRELLWIN_snap_support_t* support) {
    if (!selected || !count || !derived || !support) return;
    auto* section = dynamic_cast<TABNOT_section*>(Live(OCC_ask_prototype(selected->object)));
    if (!section) return;
    if (section->GetNumberOfCornerPoints() == 0) {
        // All four corners or none: a failure half way takes back the points made.
        const OM::RollbackScope rollback;
        const Tag workPart = CONTEXT_ask_work_part();
        // Together with the 1 or 2 passed below, the scalars give four different pairs: (0, 1),
        // (1, 1), (0, 2) and (1, 2), one for each corner. The order fixes which index a corner
        // has.
        constexpr double kScalars[kCornerPoints] = {0.0, 1.0, 0.0, 1.0};
        for (int i = 0; i < kCornerPoints; ++i) {
            const Tag scalar = SCALAR_create_double(workPart, 2, kScalars[i], 0);
            const Tag point = POINT_create_on_annotation(workPart, 2, section->GetTag(), scalar,
                                                         i < 2 ? 1 : 2, 0, false);
            section->SetNthCornerPoint(i, point);
        }
    }
    *count = section->GetNumberOfCornerPoints();
    const RM_type_subtype_t type = RM_ask_type_and_subtype(section);
    if (!support->accept_object ||
        !support->accept_object(pick, 0, selected, section->GetTag(), &type))
        return;
    // The block owns the record and frees it on each way out except acceptance, where release
    // hands it to the caller through derived.
    Memory::SmBlock<TRELLWIN_selected_object_t> record(TRELLWIN_create_selected_object());
    for (int i = 0; i < section->GetNumberOfCornerPoints(); ++i) {
        *record = *selected;
        record->object = section->GetNthCornerPoint(i);
        const RM_type_subtype_t pointType =
            RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(record->object));
        // The copied record still carries the section's type, so type and subtype are replaced
        // along with the object; otherwise the callback would judge a point by the type of a
        // section.
        record->type = pointType.type;
        record->subtype = pointType.subtype;
        if (support->accept_derived && support->accept_derived(pick, record.get())) {
            *count = 1;
            *derived = record.release();
            return;
        }
    }
    *count = 0;
}

}  // namespace Orvik::Table::Note

namespace Orvik {

namespace {

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

const char* ShowDeletedRowsText(int method) {
    switch (method) {
        case Table::Note::LockedDeletedRowMethodStrikeThrough: return "Strike Through";
        case Table::Note::LockedDeletedRowMethodBlank: return "Hide";
        case Table::Note::LockedDeletedRowMethodRemove: return "Remove";
        default: return "Show";
    }
}

// Gathers the objects' lines and writes them to the listing window; the record goes on every path.
template <class Fill>
void ToListingWindow(Fill fill) {
    struct Held {
        ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
        ~Held() { ANNOT_INFO_free_data(data); }
    } held;
    // The lines are shown only after fill has returned, so an exception in it leaves no half
    // listing.
    fill(held.data);
    ANNOT_INFO_process_to_listing_window(held.data);
}

}  // namespace

// For a subclass this adds nothing, but TABNOT_info still lists the sections afterwards.
void TABNOT::annotation_info(ANNOT_INFO_data_t* data) {
    if (!OM::IsExactClass(this, TABNOTClassId)) return;
    ANNOT_INFO_add_blank_line(data);
    ANNOT_INFO_add_title(data, 0, "Tabular Note Preferences:");
    ANNOT_INFO_add_info_string(data, 1, "Lock Table Format:", YesNo(GetLockTableFormat()));
    ANNOT_INFO_add_info_string(data, 1, "Lock Table Contents:", YesNo(GetLockTableContents()));
    ANNOT_INFO_add_info_string(data, 1, "Show Deleted Rows:", ShowDeletedRowsText(GetLdrMethod()));
    ANNOT_INFO_add_info_string(data, 1, "Automatic Update:", YesNo(GetAutomaticUpdate()));
    ANNOT_INFO_add_blank_line(data);
    if (GetOutOfDateFlag()) {
        ANNOT_INFO_add_info_string(data, 0, nat110("Table is out of date with referenced objects."),
                                   "");
        ANNOT_INFO_add_blank_line(data);
    }
}

}  // namespace Orvik

void TABNOT_info(Tag table) {
    auto* target = dynamic_cast<Orvik::TABNOT*>(Orvik::Table::Note::Live(table));
    if (!target) return;
    Orvik::ToListingWindow([&](ANNOT_INFO_data_t* data) {
        target->annotation_info(data);
        for (Orvik::TABNOT_section* section = target->ask_first_section(); section;
             section = section->ask_next())
            section->annotation_info(data);
    });
}

void TABNOT_array_info(Tag array) {
    auto* target = dynamic_cast<Orvik::TABNOT_array*>(Orvik::Table::Note::Live(array));
    if (!target) return;
    Orvik::ToListingWindow([&](ANNOT_INFO_data_t* data) { target->annotation_info(data); });
}

void TABNOT_cell_info(Tag cell) {
    auto* target = dynamic_cast<Orvik::TABNOT_cell*>(Orvik::Table::Note::Live(cell));
    if (!target) return;
    Orvik::ToListingWindow([&](ANNOT_INFO_data_t* data) { target->annotation_info(data); });
}

// Lists the table's preferences and the one section asked for, where TABNOT_info lists all of
// them. A section without a table still gets its own lines.
void TabnotSectionInfo(Tag section) {
    auto* target = dynamic_cast<Orvik::TABNOT_section*>(Orvik::Table::Note::Live(section));
    Orvik::TABNOT* table = target ? target->ask_tabnote() : nullptr;
    if (!target) return;
    Orvik::ToListingWindow([&](ANNOT_INFO_data_t* data) {
        if (table) table->annotation_info(data);
        target->annotation_info(data);
    });
}
