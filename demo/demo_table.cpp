#include "demo_table.hpp"

#include <cmath>
#include <memory>
#include <set>

#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_fit_methods.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_update.hpp"

namespace Demo {

namespace {

using Orvik::TABNOT;
using Orvik::TABNOT_cell;
using Orvik::TABNOT_row;
using Orvik::Table::Note::HeldCellPrefs;
using Orvik::Table::Note::HeldSectionPrefs;

constexpr const char* kFirstSheet = "SH1";
constexpr double kA3[2] = {297, 420};  // height, width
constexpr double kFullScale[2] = {1, 1};
// The table's top-left corner on the sheet, and how tall a section may grow before the rows go
// on in the next one.
constexpr Orvik::Math::Point3 kOrigin{15, 282, 0};
constexpr double kMaxSectionHeight = 120;
constexpr double kSectionSpacing = 12;
constexpr double kRowHeight = 8;
constexpr double kTitleHeight = 11;
// Text heights: the lettering defaults are not the millimetre sizes a drawing uses.
constexpr double kTitleTextHeight = 5;
constexpr double kHeaderTextHeight = 3;
constexpr double kBodyTextHeight = 2.5;
constexpr const char* kContinuationNote = "Continued in the next section";
// The pen of the table and its sections (blue, solid, normal width, layer 1): they are made with
// invisible lines, for their builder to choose. Continuation sections copy the first one's.
constexpr RM_display_data_t kPen{4, 1, 1, 1, false};

using OwnedText = TEXT_owned_t;

void SetText(TABNOT_cell* cell, const std::string& text) {
    const OwnedText owned(TEXT_create(text.c_str()));
    cell->set_cell_text(owned.get());
}

bool IsNumberFormat(int format) { return format != TABNOT_FORMAT_TEXT; }

// The column's format, precision, fit methods and justification on one cell.
void StyleCell(TABNOT_cell* cell, const Column& column, bool formula) {
    HeldCellPrefs held;
    cell->ask_prefs(&held.record);
    TABNOT_cell_prefs_t& prefs = held.record;
    prefs.format = column.format;
    prefs.precision = column.precision;
    prefs.is_a_formula = formula;
    prefs.horiz_just = IsNumberFormat(column.format) ? TABNOT_JUST_RIGHT : TABNOT_JUST_LEFT;
    prefs.vert_just = TABNOT_JUST_MIDDLE;
    prefs.text_height = kBodyTextHeight;
    TABNOT_cell_read_fit_methods(column.fit.c_str(), &prefs);
    cell->set_prefs(&prefs);
}

void StyleHeaderCell(TABNOT_cell* cell, double textHeight) {
    HeldCellPrefs held;
    cell->ask_prefs(&held.record);
    held.record.horiz_just = TABNOT_JUST_CENTER;
    held.record.vert_just = TABNOT_JUST_MIDDLE;
    held.record.text_height = textHeight;
    cell->set_prefs(&held.record);
}

// Raises DataError naming the line when the part's expressions refuse the definition.
Tag MakeExpression(Tag part, const std::string& definition, const std::string& what,
                   const std::string& source, int line) {
    Tag expression = NULL_TAG;
    if (EXP_create_system_exp(part, definition.c_str(), &expression) != EXP_OK)
        throw DataError(source + ":" + std::to_string(line) + ": " + what);
    return expression;
}

// Cells a formula refers to show an expression of the part named by their address, so that the
// formula reads the value the cell shows.
std::set<std::string> ReferencedAddresses(const Data& data) {
    std::set<std::string> addresses;
    for (const Row& row : data.rows)
        for (const std::string& value : row.values)
            if (IsFormula(value))
                for (const Reference& ref : ReferencesOf(value)) addresses.insert(AddressOf(ref));
    return addresses;
}

// Once every cell a formula reads is an expression of the part: each formula must have a value.
void CheckFormulaValues(const Data& data, Tag part, const std::string& source) {
    for (const Row& row : data.rows) {
        for (const std::string& value : row.values) {
            if (!IsFormula(value)) continue;
            const Tag check =
                MakeExpression(part, "demo_check=" + value.substr(1),
                               "formula \"" + value + "\" does not parse", source, row.line);
            double result = 0.0;
            const bool valued = EXP_zvq_ask_value_of_exp(check, 1, &result) == EXP_OK;
            EXP_delete_exp(check);
            if (!valued || !std::isfinite(result))
                throw DataError(source + ":" + std::to_string(row.line) + ": formula \"" + value +
                                "\" has no finite value");
        }
    }
}

void FillBody(TABNOT* table, const Data& data, Tag part, const std::string& source) {
    const std::set<std::string> referenced = ReferencedAddresses(data);
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const Row& row = data.rows[i];
        TABNOT_row* tableRow = table->ask_ith_row(static_cast<int>(i));
        tableRow->set_height(kRowHeight);
        for (std::size_t j = 0; j < data.columns.size(); ++j) {
            TABNOT_cell* cell = tableRow->ask_ith_cell(static_cast<int>(j));
            const std::string& value = row.values[j];
            const bool formula = IsFormula(value);
            StyleCell(cell, data.columns[j], formula);
            const std::string address = AddressOf({static_cast<int>(j), static_cast<int>(i)});
            if (formula) {
                // Made once to check it; the cell makes it again each time it evaluates.
                const std::string text = value.substr(1);
                EXP_delete_exp(MakeExpression(part, "demo_check=" + text,
                                              "formula \"" + value + "\" does not parse", source,
                                              row.line));
                SetText(cell, text);
            } else if (referenced.count(address)) {
                MakeExpression(part, address + "=" + value,
                               "the value \"" + value + "\" of " + address +
                                   ", which a formula reads, is not a plain number",
                               source, row.line);
                SetText(cell, "<X@" + address + ">");
            } else {
                SetText(cell, value);
            }
        }
    }
}

// A title row merged across the columns and a row of the column names, repeated above every
// section.
void AddHeader(TABNOT* table, const Data& data) {
    TABNOT_row* title = table->create_header_row(-1);
    title->set_height(kTitleHeight);
    SetText(title->ask_ith_cell(0), data.title);
    StyleHeaderCell(title->ask_ith_cell(0), kTitleTextHeight);
    std::vector<TABNOT_cell*> rest;
    for (int j = 1; j < title->ask_nm_cells(); ++j) rest.push_back(title->ask_ith_cell(j));
    if (!rest.empty()) {
        const int code =
            title->ask_ith_cell(0)->add_merge_children(static_cast<int>(rest.size()), rest.data());
        if (code != 0)
            throw std::logic_error("the title row could not be merged (code " +
                                   std::to_string(code) + ")");
    }
    TABNOT_row* names = table->create_header_row(-1);
    names->set_height(kRowHeight);
    for (std::size_t j = 0; j < data.columns.size(); ++j) {
        TABNOT_cell* cell = names->ask_ith_cell(static_cast<int>(j));
        SetText(cell, data.columns[j].name);
        StyleHeaderCell(cell, kHeaderTextHeight);
    }
}

}  // namespace

Built BuildPart(const Data& data, const std::string& partName, const std::string& source) {
    TABNOT_init_module();
    Built built;
    built.part = PART_create_part(partName.c_str(), PART_UNITS_MM);
    CONTEXT_set_work_part(built.part);
    RM_set_current_part(built.part);
    const Tag sheet = DWG_create_drawing_no_display(kFirstSheet, kA3, kFullScale, DWG_UNITS_MM,
                                                    DWG_PROJECTION_THIRD_ANGLE);

    HeldSectionPrefs prefs;
    TABNOT_section_ask_default_prefs(&prefs.record);
    prefs.record.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    prefs.record.max_height = kMaxSectionHeight;
    // Beside the section before, and onto the next sheet when that runs off the sheet.
    prefs.record.overflow_direction = TABNOT_OVERFLOW_RIGHT;
    prefs.record.overflow_spacing = kSectionSpacing;
    prefs.record.attach_point = TABNOT_ATTACH_TOP_LEFT;
    prefs.record.display_continuation_note = Orvik::Table::Note::DisplayContinuationNoteBelow;
    TEXT_free(prefs.record.continuation_note);
    prefs.record.continuation_note = TEXT_create(kContinuationNote);
    const Orvik::Table::TabularNoteData grid(kRowHeight, 20, static_cast<int>(data.rows.size()),
                                             static_cast<int>(data.columns.size()), kOrigin);
    built.table = Orvik::TABNOTFactory::FromDataAndPreferences(built.part, &grid, &prefs.record);
    built.table->ask_first_section()->set_prefs(&prefs.record);
    const std::initializer_list<Orvik::RM_displayable_entity*> drawn = {
        built.table, built.table->ask_first_section()};
    for (Orvik::RM_displayable_entity* entity : drawn)
        RM_set_display_data(entity, kPen.color, kPen.font, kPen.width, kPen.layer);
    built.table->set_origin(kOrigin);

    for (std::size_t j = 0; j < data.columns.size(); ++j)
        built.table->ask_ith_col(static_cast<int>(j))->set_width(data.columns[j].width);
    AddHeader(built.table, data);
    FillBody(built.table, data, built.part, source);
    CheckFormulaValues(data, built.part, source);

    TABNOT_put_section_on_drawing(built.table->ask_first_section(), sheet);
    TABNOT_log_for_edit_operation(built.table);
    UPDATE_do_update();
    return built;
}

std::vector<Tag> SheetsOf(Tag part) {
    std::vector<Tag> sheets;
    for (Tag sheet = DWG_ask_drawing_by_name(part, kFirstSheet); sheet != NULL_TAG;
         sheet =
             DWG_ask_drawing_by_name(part, TABNOT_ask_next_sheet_name(DWG_ask_name(sheet)).c_str()))
        sheets.push_back(sheet);
    return sheets;
}

}  // namespace Demo
