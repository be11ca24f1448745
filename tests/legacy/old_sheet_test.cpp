// A part of an earlier release whose sheet shows an old plain note, an old spreadsheet note and a
// report: it opens as current tables and a parts list, updates, draws, saves in the current form
// and loads again the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/drawn_cells.hpp"
#include "host/svg_text.hpp"
#include "hostrel/legacy_note.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/report_record.hpp"
#include "hostrel/update.hpp"
#include "hostrel/user_attributes.hpp"
#include "molvane/drawing.hpp"
#include "orlith/svg_render.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"
#include "zentrak/env.hpp"

using namespace Orvik;

namespace {

std::string Fixture(const char* name) {
    std::ifstream file(std::string(GRIDMARK_TESTS_DIR "/legacy/parts/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each body row's shown texts, cells separated by "|".
std::vector<std::string> Grid(const TABNOT* table) {
    std::vector<std::string> rows;
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        const TABNOT_row* row = table->ask_ith_row(i);
        std::string line;
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            line += (j ? "|" : "") + PlistTest::EvalText(row->ask_ith_cell(j));
        rows.push_back(line);
    }
    return rows;
}

std::string Attribute(Tag object, const char* title) {
    ES_attribute_value_t value;
    return ES_read_att_by_title(object, title, ES_ATTR_TYPE_STRING, &value) ? value.text : "<none>";
}

struct Converted {
    const TABNOT* plain = nullptr;
    const TABNOT* spreadsheet = nullptr;
    const PLIST* partsList = nullptr;
};

Converted TablesOf(Tag part) {
    Converted found;
    for (OM::Object* object : OM::OM_ask_objects_of_class(TABNOTClassId, part)) {
        const auto* table = static_cast<const TABNOT*>(object);
        const TABNOT_cell* first = table->ask_ith_row(0)->ask_ith_cell(0);
        (dynamic_cast<const TABNOT_ss_cell*>(first) ? found.spreadsheet : found.plain) = table;
    }
    for (OM::Object* object : OM::OM_ask_objects_of_class(PLISTClassId, part))
        found.partsList = static_cast<const PLIST*>(object);
    return found;
}

// What the converted part shows and holds, to compare before the save and after the load.
void ExpectConverted(Tag part) {
    const Converted tables = TablesOf(part);
    ASSERT_NE(tables.plain, nullptr);
    ASSERT_NE(tables.spreadsheet, nullptr);
    ASSERT_NE(tables.partsList, nullptr);
    for (const auto& [table, expected] :
         std::vector<std::pair<const TABNOT*, std::vector<std::string>>>{
             {tables.plain, {"TITLE|", "A1|<U>B1<U>", "A2|"}},
             // The placeholder row of the cells outside the old range went with the update.
             {tables.spreadsheet, {"12|24", "LENGTH|5"}},
             // The entries became manual rows showing their names.
             {tables.partsList, {"A|BRACKET|2", "B|PIN|3 m"}}})
        EXPECT_EQ(Grid(table), expected);
    EXPECT_EQ(tables.spreadsheet->ask_nm_cols(), 2);

    // The old note's user attributes went to the table and its section, the entries' to the rows.
    EXPECT_EQ(Attribute(tables.plain->GetTag(), "DRAWN BY"), "KT");
    EXPECT_EQ(Attribute(tables.plain->ask_first_section()->GetTag(), "DRAWN BY"), "KT");
    EXPECT_EQ(Attribute(tables.partsList->ask_ith_row(0)->GetTag(), "PART NAME"), "BRACKET");
    EXPECT_EQ(Attribute(tables.partsList->ask_ith_row(1)->GetTag(), "PART NAME"), "PIN");

    for (const OM::ClassId cls :
         {TABNOT_entityClassId, TABNOT_pre_qj2_cellClassId, TABNOT_xess_client_objectClassId,
          TABNOT_pre_qj2_rowClassId, TABNOT_pre_qj2_colClassId, PLIST_pre_qj2ClassId,
          PLIST_entryClassId, RM_record_listClassId, RM_legacy_noteClassId})
        EXPECT_TRUE(OM::OM_ask_objects_of_class(cls, part).empty()) << cls;

    // Every text drawn lies in the cell it belongs to, and every cell text is drawn.
    const Tag sheet = DWG_ask_drawing_by_name(part, "SHEET 1");
    ASSERT_NE(sheet, NULL_TAG);
    int checked = 0;
    DrawnCells::ExpectTextsInTheirCells({tables.plain, tables.spreadsheet, tables.partsList}, sheet,
                                        {}, &checked);
    std::multiset<std::string> drawn;
    for (const SvgText::Element& element : SvgText::Read(ORLITH_render_sheet_svg(sheet)))
        drawn.insert(element.Text());
    EXPECT_EQ(drawn, (std::multiset<std::string>{"TITLE", "A1", "B1", "A2", "12", "24", "LENGTH",
                                                 "5", "A", "BRACKET", "2", "B", "PIN", "3m"}));
    EXPECT_GT(checked, 0);
}

using OldSheetTest = PlistTest::PlistFixture;

TEST_F(OldSheetTest, OpensConvertsUpdatesDrawsSavesAndLoadsTheSame) {
    // A full conversion: a parts list that keeps its old note is drawn by that note.
    ENV_set_variable_for_test("KVEL_DO_FULL_QJ2_PLIST_CONVERSION", "1");
    std::istringstream in(Fixture("old_sheet.part"));
    const Tag part = PART_load_from_stream(in);
    UPDATE_do_update();
    ExpectConverted(part);
    const std::string picture = ORLITH_render_sheet_svg(DWG_ask_drawing_by_name(part, "SHEET 1"));

    std::ostringstream saved;
    PART_save_to_stream(part, saved);
    for (const char* old : {"TABNOT_OLD", "TABNOT_XESS", "PLIST_OLD", "RM_RECORD", "RM_NOTE",
                            "pre_qj2", "TABNOT_entity", "PLIST_entry"})
        EXPECT_EQ(saved.str().find(old), std::string::npos) << old;
    PART_unload(part);

    std::istringstream again(saved.str());
    const Tag reloaded = PART_load_from_stream(again);
    ExpectConverted(reloaded);
    EXPECT_EQ(ORLITH_render_sheet_svg(DWG_ask_drawing_by_name(reloaded, "SHEET 1")), picture);
    std::ostringstream resaved;
    PART_save_to_stream(reloaded, resaved);
    EXPECT_EQ(resaved.str(), saved.str());
}

}  // namespace
