// The spreadsheet stand-in and its bridge: formulas, errors that never hang, undo, names.
#include <gtest/gtest.h>

#include "halvex/halvex_tabnot.hpp"
#include "host_fixture.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/user_attributes.hpp"
#include "yarrowby/spreadsheet.hpp"
#include "zentrak/loader.hpp"
#include "zentrak/om.hpp"
#include "zentrak/user_name.hpp"

using namespace Orvik;

namespace {

class SpreadsheetTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("sheets", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        // Creation returns a tag, so the object is reached through the tag's pointer. The name "S"
        // given here is the one UserNamesAreKeptAndUndone expects.
        sheet =
            dynamic_cast<XS_spreadsheet*>(TAG_ask_pointer_of_tag(XS_create_spreadsheet(part, "S")));
    }
    Tag part = NULL_TAG;
    XS_spreadsheet* sheet = nullptr;
};

}  // namespace

TEST_F(SpreadsheetTest, FormulasAndTheirErrors) {
    ASSERT_EQ(EXP_create_system_exp(part, "p1=4", nullptr), EXP_OK);
    ES_add_attribute(part, "MASS", {ES_ATTR_TYPE_NUMBER, 2.5, {}});
    ES_add_attribute(part, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "Steel"});
    // Cells are addressed by sheet, row and column, with sheet and row counted from 1 and column
    // from 0: this is A1, the next is A2.
    sheet->SetCell(1, 1, 0, "3");
    sheet->SetCell(1, 2, 0, "abc");
    struct Case {
        const char* formula;
        const char* shown;
    };
    // With A1 = 3 the first formula gives 3 * 3^2 = 27, as the power binds tighter than the
    // product; p1 = 4 gives 4/8 = 0.5, and MASS 2.5 * 2 = 5. Function names match in either case,
    // since lower-case exprval fails only on the unknown expression name. Text in arithmetic is a
    // value error, not 0.
    const Case cases[] = {
        {"=A1*(2+1)^2", "27"},
        {"=-A1+B1", "-3"},  // an empty cell is 0
        {"=EXPRVAL(\"p1\")/8", "0.5"},
        {"=exprval(\"nothing\")", XS_ERROR_NAME},
        {"=ZTATTR(\"PART\",\"MASS\")*2", "5"},
        {"=ZTATTR(\"\",\"MATERIAL\")", "Steel"},
        {"=A2+1", XS_ERROR_VALUE},
        {"=1/0", XS_ERROR_DIV0},
        {"=C3", XS_ERROR_CYCLE},  // C3 is the cell itself
        {"=(1+2", XS_ERROR_SYNTAX},
        {"=FOO(1)", XS_ERROR_NAME},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // Every case overwrites the same cell, C3, so each result must also be free of the error
        // the case before it left there.
        sheet->SetCell(1, 3, 2, c.formula);
        EXPECT_EQ(sheet->AskCellShown(1, 3, 2), c.shown);
    }
    // A long chain is refused, not followed to the end of the stack.
    for (int row = 1; row <= 2 * XS_MAX_DEPTH; ++row)
        sheet->SetCell(2, row, 0, row == 2 * XS_MAX_DEPTH ? "1" : "=A" + std::to_string(row + 1));
    // Each cell of sheet 2 refers to the one below it and only the last holds a number, so A1
    // would need twice the allowed depth.
    EXPECT_EQ(sheet->AskCellShown(2, 1, 0), XS_ERROR_DEPTH);
    // Sheet 0 and row 0 lie below the first valid index, and both raise rather than show an error
    // text in a cell.
    EXPECT_THROW(sheet->SetCell(0, 1, 0, "1"), Error::Exception);
    EXPECT_THROW(sheet->AskCellShown(1, 0, 0), Error::Exception);
}

TEST_F(SpreadsheetTest, ChangesReachDependantsAndUndoRestoresValues) {
    sheet->SetCell(1, 1, 0, "2");
    sheet->SetCell(1, 1, 1, "=A1*10");
    // Set before the undo mark, so the two decimals must survive the undo: 2 * 10 shows as 20.00
    // both before and after.
    sheet->SetCellFormat(1, 1, 1, 2, 2);
    EXPECT_EQ(sheet->AskCellShown(1, 1, 1), "20.00");
    const int mark = OM::OM_UNDO_set_mark();
    sheet->SetCell(1, 1, 0, "3");
    EXPECT_EQ(sheet->AskCellShown(1, 1, 1), "30.00");
    // Only A1 was written after the mark, yet the dependent B1 must go back to its old value as
    // well.
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(sheet->AskCellShown(1, 1, 1), "20.00");
    // An expression changed outside shows after a recalculation.
    Tag p = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(part, "p=1", &p), EXP_OK);
    sheet->SetCell(1, 1, 2, "=EXPRVAL(\"p\")");
    EXPECT_EQ(sheet->AskCellShown(1, 1, 2), "1");
    dynamic_cast<EXP_expression*>(TAG_ask_pointer_of_tag(p))->Define("p", "6");
    sheet->recalculate();
    EXPECT_EQ(sheet->AskCellShown(1, 1, 2), "6");
}

TEST_F(SpreadsheetTest, UserNamesAreKeptAndUndone) {
    EXPECT_EQ(OM::UserObjectName::Get(sheet->GetTag()), UString("S"));
    const int mark = OM::OM_UNDO_set_mark();
    OM::UserObjectName::Set(sheet->GetTag(), UString("T"));
    // The comparison is with a whole list, so exactly one object may carry the new name.
    EXPECT_EQ(OM::UserObjectName::Find(UString("T")), std::vector<Tag>{sheet->GetTag()});
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(OM::UserObjectName::Get(sheet->GetTag()), UString("S"));
    // Undo must also clear the lookup by name, not just the name stored for the object.
    EXPECT_TRUE(OM::UserObjectName::Find(UString("T")).empty());
    // The null tag has an empty name; asking for it is not an error.
    EXPECT_EQ(OM::UserObjectName::Get(NULL_TAG), UString());
}

TEST_F(SpreadsheetTest, BridgeMirrorsReferencesAndOpensOneAtATime) {
    // The interface is looked up by library and type name, and the static_cast checks nothing at
    // run time, so the type name must belong to the interface it is cast to.
    auto* bridge =
        static_cast<Halvex::IHalvexTabnot*>(System::LibraryCallbackRegistrant::GetInterfaceInternal(
            Halvex::kHalvexLibraryName, Halvex::kHalvexTabnotTypeName));
    ASSERT_NE(bridge, nullptr);
    Tag made = NULL_TAG;
    // A null tag asks for a new spreadsheet, whose tag is written back to the variable.
    EXPECT_TRUE(bridge->Open(&made, 0, 0, 0));
    EXPECT_EQ(OM::UserObjectName::Get(made), UString("TABNOT_SPREADSHEET1"));
    // Opening the spreadsheet that is already open answers false, while asking for a different one
    // meanwhile raises.
    EXPECT_FALSE(bridge->Open(&made, 0, 0, 0));
    Tag other = sheet->GetTag();
    EXPECT_THROW(bridge->Open(&other, 0, 0, 0), Error::Exception);
    struct Case {
        const char* text;
        bool formula;
        const char* content;
    };
    // A reference becomes a formula even with the flag off. In the first, the 2.2 after X is
    // dropped and p1 kept; with nothing before the @, the attribute is read from "PART", otherwise
    // from the named object. Plain text gets a leading "=" only when the flag is set.
    const Case cases[] = {
        {"<X2.2@p1>", false, "=EXPRVAL(\"p1\")"},
        {"<W@MATERIAL>", false, "=ZTATTR(\"PART\",\"MATERIAL\")"},
        {"<Wbolt@LENGTH>", false, "=ZTATTR(\"bolt\",\"LENGTH\")"},
        {"1+2", true, "=1+2"},
        {"1+2", false, "1+2"},
    };
    auto* open = dynamic_cast<XS_spreadsheet*>(TAG_ask_pointer_of_tag(made));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TEXT_s* text = TEXT_create(c.text);
        bridge->Put(1, 1, 0, 1, 0, c.formula, text);
        // The text is freed before the cell is read, so the cell's content must not depend on it.
        TEXT_free(text);
        EXPECT_EQ(open->AskCellContent(1, 1, 0), c.content);
    }
    bridge->Close(true);
    // The same request that raised above succeeds now, because closing released the first
    // spreadsheet.
    EXPECT_TRUE(bridge->Open(&other, 0, 0, 0));
    bridge->Close(false);
    // A deleted spreadsheet does not open.
    OM_delete_object(made);
    EXPECT_THROW(bridge->Open(&made, 0, 0, 0), Error::Exception);
    // A failed open must not leave the deleted spreadsheet recorded as the open one.
    EXPECT_EQ(Halvex::HALVEX_ask_open_spreadsheet(), NULL_TAG);
}
