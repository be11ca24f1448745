/*
 * Builds the inputs that the benchmarks time and reads the memory of the process. Both table
 * makers go through StartPart, which resets the host session, so nothing from an earlier call
 * should be used after a new one. They fill body cells without notifying and finish with one
 * update, so a table comes back already updated. The realistic table also gets a drawing sheet,
 * and SheetsOf later finds that sheet and its followers by name. StartAssemblySession prepares a
 * session of its own for parts-list benchmarks and makes no table.
 */
#include "bench_tables.hpp"

#include <malloc.h>
#include <sys/resource.h>

#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_fit_methods.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/session.hpp"

namespace Bench {

namespace {

using namespace Orvik;

// Both makers divide the wanted cells by this in integers: 1005 cells give 100 rows, so 1000
// cells, and fewer than ten give no body row.
constexpr int kColumns = 10;
// MakeRealisticTable creates the sheet under this name and SheetsOf starts its walk from it, so
// both must use the same one.
constexpr const char* kFirstSheet = "SH1";

struct TextFree {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using OwnedText = std::unique_ptr<TEXT_s, TextFree>;

// The TEXT lives only until this function returns. Header cells are set with notify; body cells,
// filled in bulk, are set without it and rely on the update that ends each maker.
void SetText(TABNOT_cell* cell, const std::string& text, bool notify) {
    const OwnedText value(TEXT_create(text.c_str()));
    if (notify)
        cell->set_cell_text(value.get());
    else
        cell->set_cell_text_dont_notify(value.get());
}

// The reset must come first, since it would undo what follows. The part is made both the work part
// and the RM current part.
Tag StartPart() {
    Host::ResetSession();
    TABNOT_init_module();
    const Tag part = PART_create_part("bench", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    RM_set_current_part(part);
    return part;
}

// One column of the realistic table: its format and precision, fit methods and width.
struct Column {
    const char* name;
    int format;
    int precision;
    const char* fit;
    double width;
};
// The order here is the column order, and Value's cases and the indices below depend on it. An
// entry left out would still compile but leave a null name, from which AddHeader cannot make a
// std::string.
constexpr std::array<Column, kColumns> kRealistic{{
    {"Item", TABNOT_FORMAT_TEXT, 0, "", 9},
    {"Part number", TABNOT_FORMAT_TEXT, 0, "", 20},
    {"Description", TABNOT_FORMAT_TEXT, 0, "wrap", 30},
    {"Material", TABNOT_FORMAT_TEXT, 0, "auto_size_text", 11},
    {"Supplier note", TABNOT_FORMAT_TEXT, 0, "truncate", 24},
    {"Qty", TABNOT_FORMAT_FIXED, 1, "", 10},
    {"Unit price", TABNOT_FORMAT_MONETARY, 2, "", 20},
    {"Mass kg", TABNOT_FORMAT_FIXED, 3, "", 16},
    {"Total", TABNOT_FORMAT_COMMA, 2, "", 20},
    {"Drawing", TABNOT_FORMAT_TEXT, 0, "", 20},
}};
// Zero-based positions in kRealistic, which Address turns into the letters F, G and I.
constexpr int kQty = 5, kPrice = 6, kTotal = 8;

// Reads the cell's own preferences, changes the fields below and writes the record back, so the
// other preferences keep their values. The fit methods go into the same record and so must be read
// before set_prefs.
void Style(TABNOT_cell* cell, const Column& column, bool formula) {
    Table::Note::HeldCellPrefs held;
    cell->ask_prefs(&held.record);
    held.record.format = column.format;
    held.record.precision = column.precision;
    held.record.is_a_formula = formula;
    held.record.horiz_just =
        column.format == TABNOT_FORMAT_TEXT ? TABNOT_JUST_LEFT : TABNOT_JUST_RIGHT;
    held.record.vert_just = TABNOT_JUST_MIDDLE;
    held.record.text_height = 2.5;
    TABNOT_cell_read_fit_methods(column.fit, &held.record);
    cell->set_prefs(&held.record);
}

// Takes zero-based indices: column 5, row 0 gives "F1". One letter is all it can make, so column
// must stay within 0 to 25.
std::string Address(int column, int row) {
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

// Texts depend only on row and column, so each run gets the same table. Description, material and
// note repeat with periods 5, 2 and 3, so their combination recurs every 30 rows, while item and
// part number stay unique. The quantity, price and total columns are filled by MakeRealisticTable;
// here they would fall into the default.
std::string Value(int row, int column) {
    static const char* const kWords[] = {"Housing, cast, machined on both faces", "Cover",
                                         "Input shaft", "Pinion, 19 teeth, module 3",
                                         "Shaft seal 40x62x8"};
    switch (column) {
        case 0: return std::to_string(row + 1);
        case 1: return "GB40-" + std::to_string(1000 + row);
        case 2: return kWords[row % 5];
        case 3: return row % 2 ? "18CrNiMo7-6" : "EN-GJL-250";
        case 4: return row % 3 ? "Any maker from the approved list" : "Standard stock";
        // Adding 100 keeps exactly three decimals, as the column's precision asks: row 7 gives
        // "7.107" and row 905 gives "25.105".
        case 7: return std::to_string(row % 40) + "." + std::to_string(100 + row % 900);
        default: return "DWG-" + std::to_string(row);
    }
}

void AddHeader(TABNOT* table) {
    TABNOT_row* title = table->create_header_row(-1);
    title->set_height(11);
    SetText(title->ask_ith_cell(0), "Gearbox: bill of materials", true);
    // The title text sits in cell 0, and the other nine cells of the row become its merge
    // children, so the title spans the full width.
    std::vector<TABNOT_cell*> rest;
    for (int j = 1; j < title->ask_nm_cells(); ++j) rest.push_back(title->ask_ith_cell(j));
    title->ask_ith_cell(0)->add_merge_children(static_cast<int>(rest.size()), rest.data());
    TABNOT_row* names = table->create_header_row(-1);
    names->set_height(8);
    for (int j = 0; j < kColumns; ++j)
        SetText(names->ask_ith_cell(j), kRealistic[static_cast<std::size_t>(j)].name, true);
}

}  // namespace

Orvik::TABNOT* MakeTable(int cells) {
    const Tag part = StartPart();
    const Table::TabularNoteData data(8.0, 30.0, cells / kColumns, kColumns, {0, 0, 0});
    // Starts from zeroed preferences, not from the defaults as the realistic table does, so a
    // field not set below stays zero.
    TABNOT_section_prefs_t prefs{};
    prefs.attach_point = 1;
    prefs.overflow_direction = 2;
    // Far above any height used here, so the rows stay in one section: 10000 rows of 8 mm reach
    // only 80000.
    prefs.max_height = 1e9f;
    TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
    static const char* const kWords[] = {"Bolt M6x20", "Washer", "Bracket, left", "Nut M6",
                                         "Cover plate"};
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; j < kColumns; ++j) {
            // Columns 0, 3, 6 and 9 get decimals, 1, 4 and 7 words, and 2, 5 and 8 whole numbers.
            // Row 2 starts "14.25", "Nut M6", "26".
            const std::string text = j % 3 == 0   ? std::to_string(i * 7 + j) + ".25"
                                     : j % 3 == 1 ? kWords[(i + j) % 5]
                                                  : std::to_string((i % 97) * 13);
            SetText(row->ask_ith_cell(j), text, false);
        }
    }
    UPDATE_do_update();
    return table;
}

Orvik::TABNOT* MakeRealisticTable(int cells) {
    const Tag part = StartPart();
    constexpr double kA3[2] = {297, 420};
    constexpr double kFullScale[2] = {1, 1};
    const Tag sheet = DWG_create_drawing_no_display(kFirstSheet, kA3, kFullScale, DWG_UNITS_MM,
                                                    DWG_PROJECTION_THIRD_ANGLE);
    Table::Note::HeldSectionPrefs prefs;
    TABNOT_section_ask_default_prefs(&prefs.record);
    prefs.record.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    // With rows 8 high, no more than 15 body rows fit in a section. The column widths add up to
    // 180, so a second section beside the first runs from 15 + 180 + 12 = 207 to 387; a third
    // would end at 579, past the sheet's longer side of 420.
    prefs.record.max_height = 120;
    prefs.record.overflow_direction = TABNOT_OVERFLOW_RIGHT;
    prefs.record.overflow_spacing = 12;
    prefs.record.attach_point = TABNOT_ATTACH_TOP_LEFT;
    prefs.record.display_continuation_note = Table::Note::DisplayContinuationNoteBelow;
    const Math::Point3 origin{15, 282, 0};
    const int rows = cells / kColumns;
    const Table::TabularNoteData grid(8, 20, rows, kColumns, origin);
    TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &grid, &prefs.record);
    table->ask_first_section()->set_prefs(&prefs.record);
    table->set_origin(origin);
    for (int j = 0; j < kColumns; ++j)
        table->ask_ith_col(j)->set_width(kRealistic[static_cast<std::size_t>(j)].width);
    AddHeader(table);
    for (int i = 0; i < rows; ++i) {
        TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; j < kColumns; ++j) {
            TABNOT_cell* cell = row->ask_ith_cell(j);
            // Style comes before the text, so the total cell is already marked as a formula when
            // its formula is written.
            Style(cell, kRealistic[static_cast<std::size_t>(j)], j == kTotal);
            if (j == kTotal) {
                // Row 0 gets "F1*G1". The row number counts body rows, without the two header
                // rows.
                SetText(cell, Address(kQty, i) + "*" + Address(kPrice, i), false);
            } else if (j == kQty || j == kPrice) {
                // The formula reads the value through an expression of the part named by address.
                const std::string value =
                    j == kQty ? std::to_string(1 + i % 12) : std::to_string(i % 400) + ".50";
                // The expression is made before the cell text that refers to it. Row 13 creates
                // "F14=2" and "G14=13.50"; addresses do not repeat within the table, so neither do
                // the names in this fresh part.
                Tag expression = NULL_TAG;
                EXP_create_system_exp(part, (Address(j, i) + "=" + value).c_str(), &expression);
                SetText(cell, "<X@" + Address(j, i) + ">", false);
            } else {
                SetText(cell, Value(i, j), false);
            }
        }
    }
    // Only the first section is placed explicitly, once all rows are filled; the edit is then
    // logged before the update runs.
    TABNOT_put_section_on_drawing(table->ask_first_section(), sheet);
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
    return table;
}

// Goes from name to name until no drawing has the next one, so a gap in the names ends the list. A
// part without the first sheet, such as MakeTable's, gives an empty list.
std::vector<Tag> SheetsOf(const Orvik::TABNOT* table) {
    std::vector<Tag> sheets;
    const Tag part = table->GetOwningPart();
    for (Tag sheet = DWG_ask_drawing_by_name(part, kFirstSheet); sheet != NULL_TAG;
         sheet =
             DWG_ask_drawing_by_name(part, TABNOT_ask_next_sheet_name(DWG_ask_name(sheet)).c_str()))
        sheets.push_back(sheet);
    return sheets;
}

// Large blocks (the object manager's blocks of objects among them) are mapped apart from the
// heap's arena: both count.
std::size_t HeapInUse() {
    // mallinfo2 reports in size_t, where the older mallinfo has int fields that cannot hold counts
    // of several gigabytes.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Linux gives ru_maxrss in KiB, hence the factor. The peak never falls during a process, so a
// small table measured after a large one still shows the large one's peak.
std::size_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// The first two fields of statm are total and resident size in pages; the first is read only to
// reach the second. If the file cannot be read, the result is 0.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The defaults are set after the modules start and before the part exists. Unlike StartPart, this
// does not set the RM current part.
Tag StartAssemblySession() {
    Orvik::Host::ResetSession();
    TABNOT_init_module();
    PLIST_init_module();
    cdUI_set_default_for_test("Drafting_plistAutoUpdate", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_plistInitialCallout", "1");
    cdUI_set_default_for_test("Drafting_plistCalloutIncrement", CDUI_INTEGER, 1);
    cdUI_set_length_default_for_test("Drafting_tabnoteInitialRowHeight", 1, 8.0);
    const Tag part = PART_create_part("ASSY", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    return part;
}

}  // namespace Bench
