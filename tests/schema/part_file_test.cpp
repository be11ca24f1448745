// Part files: every stored attribute comes back, and a bad file loads nothing.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "comma_locale.hpp"
#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/test_classes.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_context.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/om_file.hpp"

using namespace Orvik;

namespace {

// A rules context of the tests' own, so that a table's optional context link has an object of
// its class to name.
class StoredContext : public Table::Context {
public:
    using Table::Context::Context;
};
// The zero is set by constant initialization, before the registration object below is constructed,
// so an id given during registration is not overwritten. SetUp passes this id to OM_create_object,
// long after static initialization has ended.
ClassId StoredContextClassId = 0;
struct StoredContextRegistration {
    // Builds the object in storage the caller supplies and allocates nothing itself. Null storage
    // gives null back, because placement new on a null pointer would be undefined.
    static OM::Object* Create(void* memory, int value, void* pointer) {
        return memory ? new (memory) StoredContext(value, pointer) : nullptr;
    }
    // The size is that of the derived class, so a field added to StoredContext is counted without
    // a change here. Create needs at least this many bytes.
    static std::uint64_t Size(void*) { return sizeof(StoredContext); }
    // Runs during static initialization, so the class is known before the first test body starts.
    // The parent is named by its string, which has to match the real C++ base class.
    OM::ClassRegistrant* registrant = new OM::ClassRegistrant(
        "PartFileTest::StoredContext", 0, nullptr, StoredContextClassId, 1000, 0, 0, nullptr,
        "Orvik::Table::Context", "PartFileTest", 0, nullptr, 1, &Create, &Size, nullptr, nullptr);
    // The registrant is owned by this object and goes back through Destroy when static objects are
    // torn down, after the tests have run.
    ~StoredContextRegistration() { OM::ClassRegistrant::Destroy(registrant); }
} storedContextRegistration;

// Saves into memory, so the tests can compare whole files byte by byte and edit them as text.
std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

// An exception of the loader passes straight through. The tests of bad files depend on that and
// catch it themselves.
Tag Loaded(const std::string& text) {
    std::istringstream in(text);
    return PART_load_from_stream(in);
}

// Raw control characters other than the line ends would let a stored text break the lines.
std::string RawControlCharacters(const std::string& file) {
    // Collects the decimal codes of the offending bytes, each followed by a space, so a failed
    // comparison with the empty string shows what was found: a raw tab gives "9 ".
    std::string found;
    // The bytes are taken as unsigned char because, where char is signed, a UTF-8 byte such as
    // 0xC3 would be negative and count as smaller than 0x20.
    for (const unsigned char c : file)
        if ((c < 0x20 && c != '\n') || c == 0x7F) found += std::to_string(c) + " ";
    return found;
}

// Compares reals by representation instead of by value, so 0 and -0 differ and no rounding
// tolerance slips in. The memcpy reads the bits without breaking the aliasing rules.
std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Gives the tests a part "rt" in units 0 that holds one table of two body rows and three columns,
// filled with values that are hard to store. The patterns of the bad-file cases match the text
// saved from exactly this table, so a change to SetUp can stop a pattern from matching.
class PartFileTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("rt", 0);
        // Objects made with OM_create_object go into the work part. It has to be set before the
        // context below is made, or that object would not be saved with the table that refers to
        // it.
        CONTEXT_set_work_part(part);
        // 0.1 has no finite binary form, so a writer that rounded it to a few decimal digits would
        // not give the same double back.
        const Table::TabularNoteData data(0.1, 25.0, 2, 3, {10, 20, 0});
        TABNOT_section_prefs_t prefs{};
        prefs.attach_point = 1;
        prefs.overflow_direction = 2;
        table = TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
        // Mixes characters beyond ASCII with a quote, a backslash, a tab and DEL, so one attribute
        // exercises both the UTF-8 path and the escapes.
        table->SetContinuationNoteString(
            UString("Fortsetzung \u2013 Blatt 2 \u2713 \"quoted\" \\ tab\t del\x7F"));
        table->SetLdrMethod(3);
        // A third fills the whole mantissa of a 4-byte real (0x3EAAAAAB), so a lost digit shows up
        // in the bit comparison after the reload.
        table->ask_ith_row(0)->set_height(1.0 / 3.0);
        table->SetContext(OM_create_object(StoredContextClassId));  // an optional link, present
        TABNOT_cell* cell = table->ask_ith_row(1)->ask_ith_cell(2);
        // The values are deliberately not sorted, so a change of order is noticed. The case "too
        // many fit methods" looks for them in the file as count 3 followed by 3 8 1 and has to
        // change along with them.
        const int methods[] = {3, 8, 1};
        cell->set_fit_methods(3, methods);
        // The literal is split in two because a hex escape takes every hex digit that follows:
        // "\x9Fe" would be read as one escape that swallows the letter e.
        TEXT_s* text = TEXT_create(
            "Gr\xC3\xB6\xC3\x9F"
            "e <X@width> \x01");
        cell->set_cell_text_dont_notify(text);
        // The text made by TEXT_create belongs to this function and is released here, once the
        // cell has been given it.
        TEXT_free(text);
        // Without a work part, objects that a test creates later do not end up in "rt". Tests that
        // want them there set the work part again.
        CONTEXT_set_work_part(NULL_TAG);
    }
    Tag part = NULL_TAG;
    // Points into the part and must not be used after PART_unload(part). What a test needs from
    // the table is read before that.
    TABNOT* table = nullptr;
};

// Saves, unloads, loads and saves again, then compares the two texts. An attribute that the writer
// leaves out would be absent from both texts and pass, so the values are also read back from the
// loaded objects one by one.
TEST_F(PartFileTest, SaveLoadSaveGivesTheSameFile) {
    const std::string first = Saved(part);
    EXPECT_EQ(RawControlCharacters(first), "") << "attribute strings are escaped";
    const float height = table->ask_ith_row(0)->att_height();
    // The file carries the same part name, so the first part has to go before the load can bring
    // "rt" back.
    PART_unload(part);
    EXPECT_EQ(PART_find_by_name("rt"), NULL_TAG);

    const Tag reloaded = Loaded(first);
    EXPECT_EQ(Saved(reloaded), first);
    EXPECT_EQ(PART_ask_units(reloaded), 0);

    TABNOT* back = nullptr;
    // The table is looked up by its exact class, so the test does not depend on the tag it gets in
    // the new session state or on the order of the list.
    for (OM::Object* object : OM::OM_ask_objects_of_part(reloaded))
        if (OM::IsExactClass(object, TABNOTClassId)) back = static_cast<TABNOT*>(object);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLdrMethod(), 3);
    EXPECT_EQ(Bits(back->ask_ith_row(0)->att_height()), Bits(height)) << "4-byte reals exact";
    EXPECT_EQ(back->GetContinuationNoteString(),
              UString("Fortsetzung \u2013 Blatt 2 \u2713 \"quoted\" \\ tab\t del\x7F"));
    EXPECT_NE(dynamic_cast<StoredContext*>(TAG_ask_pointer_of_tag(back->GetContext())), nullptr)
        << "optional link present";
    EXPECT_FALSE(back->ask_first_section() == nullptr);
    // Row 1, cell 2 is the cell that SetUp gave the fit methods and the text.
    TABNOT_cell* cell = back->ask_ith_row(1)->ask_ith_cell(2);
    EXPECT_EQ(cell->att_fit_methods(), (std::vector<std::uint8_t>{3, 8, 1}));
    // A cell is listed by its row and by its column. Comparing pointers shows that the load joined
    // both lists to one object instead of making two equal ones.
    EXPECT_EQ(cell, back->ask_ith_col(2)->ask_ith_cell(1)) << "the shared cell stays shared";
    // The two referrers are the row and the column that list the cell.
    EXPECT_EQ(OM::OM_ask_referrers(cell->GetTag()).size(), 2u) << "the reverse index is rebuilt";

    back->RemoveContext();  // absent optional link
    // With the link removed, the file has to express "no context", and the load has to accept that
    // as well as a present link.
    const std::string without = Saved(reloaded);
    PART_unload(reloaded);
    EXPECT_FALSE(Loaded(without) == NULL_TAG);
}

// Makes one edit to a good file for each case, loads the result and checks four things: the error
// code, the message with its position, that the part name is free, and that no object made by the
// load is alive. The cases share one session, so a refusal that left something behind would also
// disturb the ones after it.
TEST_F(PartFileTest, BadFilesAreRefusedAndLeaveTheSessionAsItWas) {
    const std::string good = Saved(part);
    PART_unload(part);
    // To add a case, write a pattern that matches the file saved from SetUp's table. Attribute
    // lines read "a", class number, attribute id, type word, count, values. The words SECTION,
    // TABLE and ROW0 in a pattern or replacement are filled in by Named below, so they cannot be
    // used there as plain text.
    const struct {
        const char* what;
        // An ECMAScript regular expression. A leading \n ties the match to the start of a line,
        // and [\s\S] stands for any character because the dot does not match a line end.
        const char* pattern;
        // $1 puts back the first captured group. A digit must not follow it directly, since "$12"
        // can be read as group 12; hence the space or letter after it in the cases.
        const char* replacement;
        const char* message;
    } cases[] = {
        {"truncated", "\nobject 5 [\\s\\S]*", "\nobject 5 1\n", "ends inside an object"},
        {"no end", "end-objects\n", "", "ends before end-objects"},
        {"schema newer", "(schema \"Orvik::TABNOT\") 12", "$1 13", "is newer than 12"},
        {"unknown class", "\"Orvik::TABNOT_row\" \"Orvik::TABNOT\" 4000",
         "\"Orvik::TABNOT_row\" \"Orvik::TABNOT\" 4500", "no class 4500"},
        {"wrong class name", "\"Orvik::TABNOT_row\" \"Orvik::TABNOT\" 4000",
         "\"Orvik::TABNOT_rox\" \"Orvik::TABNOT\" 4000", "not Orvik::TABNOT_rox"},
        {"unknown attribute", "(\nobject 2 (\\d+)\n)", "$1a $2 999999 00000003 1 5\n",
         "no such attribute"},
        {"attribute of another class", "(\nobject 2 (\\d+)\n)", "$1a 999 1 00000003 1 5\n",
         "class 999 is not declared"},
        {"duplicate tag", "\nobject 2 ", "\nobject 1 ", "given twice"},
        {"dangling tag", "(a \\d+ 1001 FFFF0004 1) \\d+", "$1 9999", "names no object of the file"},
        {"wrong class", "(a \\d+ 1002 FFFF0004 2) \\d+", "$1 1", "not a Orvik::TABNOT_row"},
        {"type mismatch", "(a \\d+ 4002) 00000005", "$1 00000006",
         "does not match the registered type"},
        {"count mismatch", "(a \\d+ 4004 00030003) 3 (-?\\d+) (-?\\d+) (-?\\d+)", "$1 2 $2 $3",
         "does not match the registered count"},
        {"count disagrees with the values", "(a \\d+ 4002 00000005) 1 (\\S+)", "$1 2 $2",
         "the count does not match the values"},
        {"byte of 256", "(a \\d+ 1007 00000007 1) \\d+", "$1 256", "\"256\" does not fit the type"},
        {"too many fit methods", "(a \\d+ 6016 FFFF0007) 3 3 8 1", "$1 9 3 8 1 1 1 1 1 1 1",
         "more than 8 elements"},
        {"logical 2", "(a \\d+ 1010 00000000 1) 0", "$1 2", "a logical is 0 or 1"},
        {"out of range", "(a \\d+ 1021 00000007 1) 3", "$1 5", "out of the registered range"},
        {"invalid UTF-8", "(a \\d+ 1024 00000010 1) \"", "$1 \"\xFF", "not valid UTF-8"},
        {"a NUL escape in a string", "(a \\d+ 1024 00000010 1) \"", "$1 \"\\x00",
         "a NUL in a string"},
        {"bad escape", "(a \\d+ 1024 00000010 1) \"", "$1 \"\\q", "an unknown escape"},
        {"short hex escape", "(a \\d+ 1024 00000010 1) \"", "$1 \"\\x4\"", "a bad \\x escape"},
        // Structure of the lines: strict and the same everywhere.
        {"CR line end inside", "\nend\n", "\nend\r\n", "a CR in the line"},
        {"CR line end at the header", "^gridmark-part 1\n", "gridmark-part 1\r\n",
         "line 1: a CR in the line"},
        {"tab before a real", "(a \\d+ 4002 00000005 1) ", "$1 \t", "a control byte \\x09"},
        // A line of numbers or plain strings that reads as the writer writes it up to a bad
        // byte or a repeat.
        {"CR after the last number", "(a \\d+ 1007 00000007 1 \\d+)\n", "$1\r\n",
         "a CR in the line"},
        {"control byte after the last real", "(a \\d+ 4002 00000005 1 \\S+)\n", "$1\x01\n",
         "a control byte \\x01"},
        {"space after the last number", "(a \\d+ 1007 00000007 1 \\d+)\n", "$1 \n",
         "a space at the end of the line"},
        {"a line of numbers given twice", "(a \\d+ 1007 00000007 1 \\d+\n)", "$1$1",
         "the attribute is given twice"},
        {"CR after a string", "(a \\d+ 6004 00000010 1 \"\")\n", "$1\r\n", "a CR in the line"},
        {"DEL in a string", "(a \\d+ 6004 00000010 1 \")\"", "$1\x7F\"", "a control byte \\x7F"},
        {"space after the last string", "(a \\d+ 6004 00000010 1 \"\")\n", "$1 \n",
         "a space at the end of the line"},
        {"text after a string", "(a \\d+ 6004 00000010 1 \"\")\n", "$1x\n", "text after a string"},
        {"a line of strings given twice", "(a \\d+ 6004 00000010 1 \"\"\n)", "$1$1",
         "the attribute is given twice"},
        {"a number where a string belongs", "(a \\d+ 6004 00000010 1) \"\"", "$1 5",
         "a number where a string belongs"},
        {"strings beyond the count", "(a \\d+ 6004 00000010 1) \"\"", "$1 \"\" \"\"",
         "the count does not match the values"},
        {"two spaces", "\nobject 2 ", "\nobject  2 ", "separated by one space"},
        {"space at the line end", "\nend-objects\n", "\nend-objects \n",
         "a space at the end of the line"},
        {"bytes after end-objects", "end-objects\n", "end-objects\nx\n", "text after end-objects"},
        {"no last line end", "end-objects\n", "end-objects", "the last line has no line end"},
        {"empty line", "\nend\n", "\nend\n\n", "an empty line"},
        {"type word short", "(a \\d+ 4002) 00000005", "$1 5", "does not match the registered type"},
        {"type word lower case", "(a \\d+ 1002) FFFF0004", "$1 ffff0004",
         "does not match the registered type"},
        {"leading zero", "\nobject 2 ", "\nobject 02 ", "\"02\" is not a number"},
        {"plus sign", "\nobject 2 ", "\nobject +2 ", "\"+2\" is not a number"},
        {"objects out of order", "\nobject 2 ", "\nobject 3 ", "numbered 1, 2, ... in order"},
        {"classes out of order", "\nclass 2 ", "\nclass 3 ", "numbered 1, 2, ... in order"},
        {"schema after the classes", "(\nclass 1 [^\n]*)", "$1\nschema \"X\" 1",
         "a schema line after the classes"},
        {"count beyond the line", "(a \\d+ 1001 FFFF0004) 1", "$1 99999999",
         "the count does not match the values"},
        {"long word", "\nobject 2 ",
         "\nobject 2222222222222222222222222222222222222222222222222222222222222222222 ",
         "a word longer than 64 bytes"},
        {"infinity", "(a \\d+ 4002 00000005 1) \\S+", "$1 inf", "\"inf\" is not a real"},
        {"NaN", "(a \\d+ 4002 00000005 1) \\S+", "$1 nan", "\"nan\" is not a real"},
        {"real overflow", "(a \\d+ 4002 00000005 1) \\S+", "$1 0x1p+99999", "is not a real"},
        {"real with a decimal point", "(a \\d+ 4002 00000005 1) \\S+", "$1 0.5", "is not a real"},
        // The grid: what breaks it or would crash the first update.
        {"null item", "(a \\d+ 3001 FFFF0004 3) \\d+", "$1 0", "item 0 is not a cell"},
        {"item is the table", "(a \\d+ 3001 FFFF0004 3) \\d+", "$1 TABLE", "item 0 is not a cell"},
        {"row listed twice", "(a \\d+ 1002 FFFF0004 2) (\\d+) \\d+", "$1 $2 $2",
         "row 1 is listed twice"},
        {"null row", "(a \\d+ 1002 FFFF0004 2) (\\d+) \\d+", "$1 $2 0", "row 1 is not a row"},
        {"row and column disagree", "(a \\d+ 3001 FFFF0004 3) (\\d+) (\\d+)", "$1 $3 $2",
         "disagree on their cell"},
        {"row index far out", "(a \\d+ 3002 00000003 1) 0", "$1 1000000", "has index 1000000"},
        {"body row also a header row", "(a \\d+ 1004 FFFF0004) 0", "$1 1 ROW0",
         "is listed twice or is also a body row"},
        {"self-merge", "(\nobject (\\d+) \\d+\n(?:a [^\n]*\n)*?a \\d+ 6001 FFFF0004) 0", "$1 1 $2",
         "a cell is its own merge child"},
        // Classes that never have objects, and a part inside a part.
        {"abstract base", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\nschema \"Orvik::TABNOT\" 12\n"
         "class 1 \"Orvik::TABNOT_array\" \"Orvik::TABNOT\" 3000\nobject 1 1\nend\nend-objects\n",
         "line 6, object 1: class Orvik::TABNOT_array cannot be created"},
        {"abstract parts-list column", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\nschema \"Orvik::PLIST\" 17\n"
         "class 1 \"Orvik::PLIST_col\" \"Orvik::PLIST\" 3000\nobject 1 1\nend\nend-objects\n",
         "line 6, object 1: class Orvik::PLIST_col cannot be created"},
        {"abstract client object", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\nschema \"Orvik::TABNOT_OLD\" 1\n"
         "class 1 \"Orvik::TABNOT_client_object\" \"Orvik::TABNOT_OLD\" 3000\nobject 1 1\nend\n"
         "end-objects\n",
         "line 6, object 1: class Orvik::TABNOT_client_object cannot be created"},
        {"abstract rules context", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\nschema \"Orvik::Table::Context\" 1\n"
         "class 1 \"Orvik::Table::Context\" \"Orvik::Table::Context\" 10000\nobject 1 1\nend\n"
         "end-objects\n",
         "line 6, object 1: class Orvik::Table::Context cannot be created"},
        {"transient session root", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\nschema \"Orvik::TABNOT\" 12\n"
         "class 1 \"Orvik::TABNOT_session_root\" \"Orvik::TABNOT\" 2147483654\nobject 1 1\nend\n"
         "end-objects\n",
         "line 5: class Orvik::TABNOT_session_root is transient"},
        {"transient object-value token", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\n"
         "schema \"Orvik::Table::PartsList::ObjectValueToken\" 0\n"
         "class 1 \"Orvik::Table::PartsList::ObjectValueToken\" "
         "\"Orvik::Table::PartsList::ObjectValueToken\" 2147483648\nobject 1 1\nend\nend-objects\n",
         "line 5: class Orvik::Table::PartsList::ObjectValueToken is transient"},
        {"a part inside the part", "[\\s\\S]*",
         "gridmark-part 1\npart \"rt\" 0\ngridmark-objects 1\nschema \"Orvik::RM\" 1\n"
         "class 1 \"Orvik::PART\" \"Orvik::RM\" 4000\nobject 1 1\nend\nend-objects\n",
         "line 6, object 1: class Orvik::PART cannot be created"},
        // The part line.
        {"part name not closed", "part \"rt\" 0", "part \"rt 0", "not closed"},
        {"NUL in the part name", "part \"rt\"", "part \"r\\x00t\"",
         "line 2: a NUL in the part name"},
        {"part name not UTF-8", "part \"rt\"", "part \"r\\xC3t\"",
         "line 2: the part name is not valid UTF-8"},
        {"control byte in the part name", "part \"rt\"", "part \"r\x01t\"",
         "line 2: a control byte \\x01"},
        {"part line with more", "part \"rt\" 0", "part \"rt\" 0 v16 0", "line 2: the part line is"},
        {"unknown release", "part \"rt\" 0", "part \"rt\" 0 v14", "line 2: \"v14\" is no release"},
        {"stored transient", "(\nobject \\d+ SECTION\n)", "$1a SECTION 2147483648 00000009 1 0\n",
         "transient attribute"},
        {"not a real", "(a \\d+ 4002 00000005 1) \\S+", "$1 abc", "is not a real"},
        {"not a float", "(a \\d+ 4002 00000005 1) \\S+", "$1 0x1.0000000000001p+0",
         "not a 4-byte real"},
        {"string unclosed", "(a \\d+ 1024 00000010 1 \"[^\n]*)\"\n", "$1\n", "not closed"},
        {"bad part line", "part \"rt\" 0", "part \"rt\" 7", "part units are 0 or 1"},
        {"bad escape in the part name", "part \"rt\" 0", "part \"r\\xZ1\" 0", "a bad \\x escape"},
    };
    // The file's number of the section class, for the cases that need a section object.
    std::smatch section;
    // Class numbers are assigned within a file, so they are read from the good file instead of
    // being written into the cases. The closing quote in the pattern keeps longer class names from
    // matching.
    ASSERT_TRUE(
        std::regex_search(good, section, std::regex("class (\\d+) \"Orvik::TABNOT_section\"")));
    // The file's tags of the table and of its first body row, for the structural cases.
    std::smatch tableClass, table, rows;
    ASSERT_TRUE(std::regex_search(good, tableClass, std::regex("class (\\d+) \"Orvik::TABNOT\" ")));
    // An object line holds the tag and then the class number. The line end in the pattern stops
    // class 1 from matching class 12. From here on, table is the match and hides the fixture's
    // pointer of that name, which is no longer usable after the unload.
    ASSERT_TRUE(std::regex_search(good, table,
                                  std::regex("\nobject (\\d+) " + tableClass[1].str() + "\n")));
    // Captures the first value after the count, which is the tag of body row 0. The matches hold
    // iterators into good, so that string must stay unchanged while they are used.
    ASSERT_TRUE(std::regex_search(good, rows, std::regex("a \\d+ 1002 FFFF0004 \\d+ (\\d+)")));
    // Replaces each placeholder wherever it occurs. If body row 0 had tag 7, "$1 1 ROW0" would
    // become "$1 1 7". The inner loop searches from the start again after each replacement and
    // ends because the values are digits and cannot contain a placeholder.
    const auto Named = [&](std::string text) {
        const std::pair<const char*, std::string> names[] = {
            {"SECTION", section[1]}, {"TABLE", table[1]}, {"ROW0", rows[1]}};
        for (const auto& [name, value] : names)
            for (std::size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, std::strlen(name), value);
        return text;
    };
    // A throwaway object shows where the tag counter stands. Tags count upwards and a deleted one
    // is not handed out again, so the next tag is this one plus one.
    const Tag probeBefore = OM_create_object(TABNOT_rowClassId);
    OM_delete_object(probeBefore);
    Tag expectedNext = probeBefore + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first match is changed. For the cases that replace the whole file this is
        // essential: [\s\S]* matches again, empty, at the end of the text, and the replacement
        // would be written twice.
        const std::string bad =
            std::regex_replace(good, std::regex(Named(c.pattern)), Named(c.replacement),
                               std::regex_constants::format_first_only);
        // A pattern that matches nothing would load the good file and report a misleading failure.
        // The assertion ends the whole test, so cases after it are not run.
        ASSERT_NE(bad, good) << "the case does not change the file";
        try {
            Loaded(bad);
            ADD_FAILURE() << "loaded";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), OM::OM_ERR_BAD_FILE);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            // Searching backwards from position 0 can only match at the very start, so this checks
            // that the message begins with its line.
            EXPECT_EQ(std::string(error.what()).rfind("line ", 0), 0u) << error.what();
        }
        EXPECT_EQ(PART_find_by_name("rt"), NULL_TAG);
        // A refusal while reading takes no tag; one after the objects were made leaves none alive.
        const Tag probe = OM_create_object(TABNOT_rowClassId);
        // With probeBefore 50, expectedNext is 51. If a refused load took 51 to 60, the probe gets
        // 61 and those ten tags are checked. If the load took none, the probe is 51 and the loop
        // does not run.
        for (Tag taken = expectedNext; taken < probe; ++taken)
            EXPECT_EQ(TAG_ask_pointer_of_tag(taken), nullptr) << "tag " << taken << " stays alive";
        OM_delete_object(probe);
        // The probe used up a tag of its own, so the range for the next case starts behind it.
        expectedNext = probe + 1;
    }
    // After all the refusals the same session must still accept the unedited file under the same
    // part name.
    EXPECT_NE(Loaded(good), NULL_TAG) << "the good file still loads";
}

// Enough cells that the numbers of the file fill more than one block of the reader's pools.
TEST_F(PartFileTest, ALargePartLoadsBackTheSame) {
    const Tag large = PART_create_part("large", 0);
    CONTEXT_set_work_part(large);
    // 40 rows by 30 columns make 1200 cells, against six in the fixture's table.
    const Table::TabularNoteData data(0.1, 25.0, 40, 30, {10, 20, 0});
    TABNOT_section_prefs_t prefs{};
    prefs.attach_point = 1;
    prefs.overflow_direction = 2;
    TABNOTFactory::FromDataAndPreferences(large, &data, &prefs);
    CONTEXT_set_work_part(NULL_TAG);
    const std::string first = Saved(large);
    PART_unload(large);
    EXPECT_EQ(Saved(Loaded(first)), first);
}

TEST_F(PartFileTest, ControlCharactersOfThePartNameAreEscaped) {
    std::string name = "p";
    // Starts at 1 because a NUL would end the C string handed to PART_create_part.
    for (char c = 1; c < 0x20; ++c) name += c;
    // Adds DEL, a quote, and a backslash followed by q. Written raw, that last pair would read as
    // \q, which the loader refuses as an unknown escape, so the backslash itself has to be
    // escaped.
    name += "\x7F\"\\q";
    const Tag named = PART_create_part(name.c_str(), 1);
    const std::string file = Saved(named);
    // Line ends are not reported by this check, so a raw newline from the name would pass here.
    // The comparison of the names after the load covers it.
    EXPECT_EQ(RawControlCharacters(file), "");
    PART_unload(named);
    const Tag back = Loaded(file);
    EXPECT_EQ(PART_ask_name(back), name);
    // The fixture's part uses units 0, so with this one both accepted values make the round trip.
    EXPECT_EQ(PART_ask_units(back), 1);
}

// The old schema "TABNOT" moves its version-2 cells out of the way; the same names at any other
// version are the current classes.
TEST_F(PartFileTest, AClassMoveAppliesOnlyToTheSchemaVersionItNames) {
    // The class moves belong to the module, so it is initialised before a load relies on them.
    TABNOT_init_module();
    // Renames the schema on its own line and at the end of the class lines. In the line of class
    // Orvik::TABNOT itself, the class name is followed by a quote and not by digits, so it keeps
    // its name and only its schema changes.
    std::string old = std::regex_replace(Saved(part), std::regex("\"Orvik::TABNOT\" (\\d+)\n"),
                                         "\"TABNOT\" $1\n");
    old = std::regex_replace(old, std::regex("\"Orvik::TABNOT_cell\""), "\"TABNOT_cell\"");
    // The two assertions make sure that both renamings took effect; otherwise the loads below
    // would test the current names and prove nothing.
    ASSERT_NE(old.find("schema \"TABNOT\" 12\n"), std::string::npos);
    ASSERT_NE(old.find("\"TABNOT_cell\" \"TABNOT\" 6000"), std::string::npos);
    PART_unload(part);
    // The number of current cells loaded, -1 when the file is refused.
    const auto CurrentCells = [&](int version) {
        // Changes the version on the schema line alone. The class lines stay the same, so any
        // difference in the result comes from the version.
        const std::string file =
            std::regex_replace(old, std::regex("schema \"TABNOT\" 12\n"),
                               "schema \"TABNOT\" " + std::to_string(version) + "\n");
        Tag loaded = NULL_TAG;
        try {
            loaded = Loaded(file);
        } catch (const Error::Exception&) {
            return -1;
        }
        int cells = 0;
        for (OM::Object* object : OM::OM_ask_objects_of_part(loaded))
            cells += OM::IsExactClass(object, TABNOT_cellClassId);
        // Frees the part name for the next version that is tried.
        PART_unload(loaded);
        return cells;
    };
    // Two rows of three columns give six cells, all of the current class.
    for (int version : {12, 3, 1}) EXPECT_EQ(CurrentCells(version), 6) << version;
    // Accepts both outcomes that are right for version 2: -1 when the file is refused, or 0 when
    // it loads without a single current cell.
    EXPECT_LE(CurrentCells(2), 0) << "version 2 holds the old cells";
}

namespace {

// Live objects of the whole session.
std::size_t LiveObjects() {
    // The new object's tag is an upper bound for the tags in use. It is deleted before the count
    // and so is not included. A call uses up one tag but leaves the number of live objects as it
    // was.
    const Tag next = OM_create_object(TABNOT_rowClassId);
    OM_delete_object(next);
    std::size_t live = 0;
    for (Tag tag = 1; tag < next; ++tag) live += TAG_ask_pointer_of_tag(tag) != nullptr;
    return live;
}

}  // namespace

// A failure after the objects are made takes back the part and every object of the file, and
// names the object and its class.
TEST_F(PartFileTest, AFailingPostLoadLeavesNothing) {
    CONTEXT_set_work_part(part);
    // Created while the work part is set, so the probe is saved in the file and its hook runs when
    // the file is loaded.
    OM_create_object(HostrelTest::ProbeClassId);
    CONTEXT_set_work_part(NULL_TAG);
    const std::string good = Saved(part);
    PART_unload(part);
    // Counted after the unload, so it is the state that a refused load has to return to.
    const std::size_t before = LiveObjects();
    // The hook is static and affects every probe loaded from here on. It is cleared before the
    // final load, which would otherwise be refused too.
    HostrelTest::Probe::onPostLoad = [](HostrelTest::Probe&) {
        GM_RAISE(590777, "the probe refuses");
    };
    for (const bool underMark : {false, true}) {
        SCOPED_TRACE(underMark ? "under a mark" : "without a mark");
        // The second pass repeats the refused load with an undo mark set. The mark is not undone
        // here: the failed load has to clean up by itself in both passes.
        if (underMark) OM::OM_UNDO_set_mark();
        try {
            Loaded(good);
            ADD_FAILURE() << "loaded";
        } catch (const Error::Exception& error) {
            // The hook raises 590777, but the caller sees the code for a bad file. The text of the
            // hook's error survives inside the message, behind the line, the object and the class.
            EXPECT_EQ(error.askCode(), OM::OM_ERR_BAD_FILE);
            EXPECT_TRUE(std::regex_search(
                error.what(), std::regex("^line \\d+, object \\d+: class HostrelTest::Probe: "
                                         ".*the probe refuses")))
                << error.what();
        }
        EXPECT_EQ(PART_find_by_name("rt"), NULL_TAG);
        EXPECT_EQ(LiveObjects(), before);
    }
    HostrelTest::Probe::onPostLoad = nullptr;
    EXPECT_NE(Loaded(good), NULL_TAG);
}

// A load is one undoable step: undo to a mark set before it takes the part and all of it away.
TEST_F(PartFileTest, UndoPastALoadTakesTheWholePartBack) {
    const std::string good = Saved(part);
    PART_unload(part);
    // Taken before the mark is set, so the object that LiveObjects creates and deletes for this
    // count lies outside the undone step.
    const std::size_t before = LiveObjects();
    const int mark = OM::OM_UNDO_set_mark();
    const Tag loaded = Loaded(good);
    EXPECT_GT(LiveObjects(), before);
    OM::OM_UNDO_undo_to_mark(mark);
    // Checks the part's own tag; the count below covers the objects that came with it.
    EXPECT_EQ(TAG_ask_pointer_of_tag(loaded), nullptr);
    EXPECT_EQ(PART_find_by_name("rt"), NULL_TAG);
    EXPECT_EQ(LiveObjects(), before);
    EXPECT_NE(Loaded(good), NULL_TAG) << "the name is free again";
}

// A loaded part's reverse index is the one its objects' references give, taken object by object
// in tag order: the same entries in the same order (the first referrer of a class is the
// earliest), and the same count per referrer class. Forty holders of one probe give it a list
// long enough to keep positions.
TEST_F(PartFileTest, ALoadIndexesEveryReferenceInTagOrder) {
    CONTEXT_set_work_part(part);
    const Tag probe = OM_create_object(HostrelTest::ProbeClassId);
    // Every eighth holder, i = 0, 8, 16, 24 and 32, points at the table and the other 35 at the
    // probe. The index therefore has to deal with one long list and with a target that has
    // referrers of several classes.
    for (int i = 0; i < 40; ++i)
        static_cast<HostrelTest::Holder*>(
            TAG_ask_pointer_of_tag(OM_create_object(HostrelTest::HolderClassId)))
            ->set_target(i % 8 ? probe : table->GetTag());
    CONTEXT_set_work_part(NULL_TAG);
    const std::string file = Saved(part);
    PART_unload(part);
    const Tag back = Loaded(file);

    std::vector<OM::Object*> objects = OM::OM_ask_objects_of_part(back);
    // The expected lists are built by walking the objects, so the objects must be in tag order
    // first. The order in which the part returns them is not relied on.
    std::sort(objects.begin(), objects.end(),
              [](const OM::Object* a, const OM::Object* b) { return a->GetTag() < b->GetTag(); });
    // Built from the forward references alone, independently of the index under test. Null
    // references are skipped, and an object that refers to a target twice is entered twice.
    std::map<Tag, std::vector<Tag>> expected;
    for (const OM::Object* object : objects)
        for (const Tag target : OM::OM_ask_references(object))
            if (target) expected[target].push_back(object->GetTag());
    std::size_t longest = 0;
    for (const OM::Object* object : objects) {
        const Tag target = object->GetTag();
        SCOPED_TRACE(std::string(object->GetClassName()) + " " + std::to_string(target));
        const std::span<const Tag> entries = OM::OM_ask_referrer_entries(target);
        // For an object without referrers, expected[target] creates an empty list, so the index
        // has to be empty there as well.
        EXPECT_EQ(std::vector<Tag>(entries.begin(), entries.end()), expected[target]);
        // Counts entries and not distinct referrers, in line with the lists: a referrer entered
        // twice adds two.
        std::map<ClassId, std::size_t> perClass;
        for (const Tag referrer : expected[target])
            ++perClass[TAG_ask_pointer_of_tag(referrer)->GetClassId()];
        for (const auto& [cls, count] : perClass)
            EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(target, cls), count);
        longest = std::max(longest, entries.size());
    }
    // The 35 holders of the probe guarantee this length. The check fails if the setup ever stops
    // producing the long list that the test is about.
    EXPECT_GE(longest, 35u);
}

// Every form of a real the reader accepts gives the value from_chars gives it: the writer's own
// forms, and the neighbours a hand-written file may hold (subnormals, extremes, upper case,
// other leading digits, more digits than a double holds).
TEST_F(PartFileTest, RealsReadAsFromCharsReadsThem) {
    const std::string good = Saved(part);
    PART_unload(part);
    // A group fills one attribute of nine doubles, so it needs exactly nine forms; a missing one
    // would be a null pointer. One case shows the rounding: 0x1.00000000000008p+0 lies halfway
    // between 1 and the next double, and the tie goes to the even neighbour, 1.
    const char* const forms[][9] = {
        {"0x1.8p+3", "-0x1.8p+3", "0x1p+0", "0x0p+0", "-0x0p+0", "0x1.fffffffffffffp+1000",
         "0x1p-1000", "0x1.0000000000001p-1", "0x1.ABCp+2"},
        {"0x0.8p-1022", "0x1p-1074", "0x1.fffffffffffffp+1023", "0x1p-1022", "0x10p+0", "0x1.8p3",
         "0x0.000p+7", "0x1.00000000000008p+0", "0x1.0000000000001P+0"},
    };
    for (const auto& group : forms) {
        std::string values;
        for (const char* form : group) values += std::string(" ") + form;
        // Replaces the nine stored values in one go. The new text begins with a space, which also
        // separates it from the count put back by $1.
        const std::string file =
            std::regex_replace(good, std::regex("(a \\d+ 2006 00090006 9)( \\S+){9}"),
                               "$1" + values, std::regex_constants::format_first_only);
        ASSERT_NE(file, good);
        const Tag back = Loaded(file);
        std::smatch written;
        const std::string again = Saved(back);
        // The dot stops at the line end, so the group holds just the nine values as the writer
        // wrote them.
        ASSERT_TRUE(std::regex_search(again, written, std::regex("a \\d+ 2006 00090006 9(.*)")));
        std::istringstream words(written[1].str());
        for (const char* form : group) {
            SCOPED_TRACE(form);
            const std::string_view text(form);
            const bool negative = text[0] == '-';
            double expected = 0;
            // from_chars does not accept a 0x prefix in hex format, so it is cut off together with
            // a minus sign before it. "-0x1.8p+3" becomes "1.8p+3", which is 12, and the sign is
            // put back afterwards.
            const auto digits = text.substr(negative ? 3 : 2);
            std::from_chars(digits.data(), digits.data() + digits.size(), expected,
                            std::chars_format::hex);
            if (negative) expected = -expected;
            char buffer[40];
            // Rebuilds the writer's form from the expected value. The 40 bytes are ample, as the
            // longest hex form of a double, such as 1.fffffffffffffp+1023, has 21 characters.
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::abs(expected),
                                           std::chars_format::hex);
            std::string word;
            words >> word;
            // signbit is used because -0 is not smaller than 0. With a plain comparison, "-0x0p+0"
            // would be expected without its sign.
            EXPECT_EQ(word, (std::signbit(expected) ? "-0x" : "0x") + std::string(buffer, end.ptr));
        }
        // The next group loads a file with the same part name, so this part has to be gone.
        PART_unload(back);
    }
}

// A number longer than its type holds is refused naming it, in every place a number stands.
TEST_F(PartFileTest, NumbersTooLongForTheirPlaceAreRefusedNamingThem) {
    const std::string good = Saved(part);
    PART_unload(part);
    // Two kinds of refusal are told apart. The numbers of twenty digits exceed even 64 bits, whose
    // largest value is 18446744073709551615, and are "not a number". 2147483648 is a readable
    // number but one more than a 32-bit signed integer holds, so it "does not fit the type".
    const struct {
        const char* what;
        const char* pattern;
        const char* replacement;
        const char* message;
    } cases[] = {
        {"count", "(a \\d+ 4001 00000003) 1", "$1 77777777777777777777",
         "\"77777777777777777777\" is not a number"},
        {"integer", "(a \\d+ 4001 00000003 1) \\S+", "$1 -88888888888888888888",
         "\"-88888888888888888888\" is not a number"},
        {"ten digits", "(a \\d+ 4001 00000003 1) \\S+", "$1 2147483648",
         "\"2147483648\" does not fit the type"},
        {"reference", "(a \\d+ 1001 FFFF0004 1) \\d+", "$1 99999999999999999999",
         "\"99999999999999999999\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = std::regex_replace(good, std::regex(c.pattern), c.replacement,
                                                   std::regex_constants::format_first_only);
        ASSERT_NE(bad, good);
        try {
            Loaded(bad);
            ADD_FAILURE() << "loaded";
        } catch (const Error::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(PART_find_by_name("rt"), NULL_TAG);
    }
}

// Texts the writer used to save raw, so that its own reader refused them, now come back as they
// were.
TEST_F(PartFileTest, AnyStoredTextComesBack) {
    // Four kinds of difficult text: a byte that never occurs in UTF-8, the encoded surrogate
    // U+D800, a three-byte sequence cut off after two bytes, and two raw control characters.
    const char* const texts[] = {"bad \xFF byte", "lone \xED\xA0\x80 surrogate", "cut \xE2\x82",
                                 "del \x7F ctl \x1B"};
    // Cell texts may hold invalid UTF-8, but part names may not: the loader refuses such a name,
    // so creating the part has to fail already.
    EXPECT_THROW(PART_create_part("bad \xFF", 1), Error::Exception)
        << "a part name its file could not give back";
    const Tag named = PART_create_part("line\nbreak \"q\" \x01 \\", 1);
    CONTEXT_set_work_part(named);
    // One row of four columns, one cell for each text.
    const Table::TabularNoteData data(0.1, 25.0, 1, 4, {10, 20, 0});
    TABNOT_section_prefs_t prefs{};
    prefs.attach_point = 1;
    TABNOT* note = TABNOTFactory::FromDataAndPreferences(named, &data, &prefs);
    CONTEXT_set_work_part(NULL_TAG);
    for (int i = 0; i < 4; ++i) {
        TEXT_s* text = TEXT_create(texts[i]);
        note->ask_ith_row(0)->ask_ith_cell(i)->set_cell_text_dont_notify(text);
        TEXT_free(text);
    }
    const std::string first = Saved(named);
    EXPECT_EQ(first.find('\n' + std::string("break")), std::string::npos)
        << "the name's line break is escaped";
    PART_unload(named);
    const Tag back = Loaded(first);
    EXPECT_EQ(PART_ask_name(back), "line\nbreak \"q\" \x01 \\");
    // The cell texts are compared through the second save: a byte changed by the load would make
    // the two files differ.
    EXPECT_EQ(Saved(back), first);
}

// A part saved under the C locale loads and saves the same bytes under a comma locale, and back.
TEST_F(PartFileTest, ACommaLocaleReadsAndWritesTheSameFile) {
    const std::string first = Saved(part);
    PART_unload(part);
    // Declared outside the block so that the comparison happens after the comma locale's scope has
    // ended.
    std::string again;
    {
        const CommaLocale locale;
        SKIP_WITHOUT_COMMA_LOCALE(locale);
        // Load and save both run inside the scope, and string streams take the global C++ locale
        // when they are constructed. A decimal comma in a real such as 0x1.8p+3 would change the
        // file or make it unreadable.
        const Tag back = Loaded(first);
        again = Saved(back);
        PART_unload(back);
    }
    EXPECT_EQ(again, first);
    // The other direction: the text written under the comma locale is read after its scope has
    // ended.
    EXPECT_EQ(Saved(Loaded(again)), first);
}

// The fuzzers start from the committed corpus: every seed must load (a seed written before a
// class gained attributes saves more than it holds, and then saves that again the same), or the
// fuzzers spend their time on files the loader refuses at once.
TEST(PartFileCorpus, EverySeedLoadsAndSavesBackTheSame) {
    std::size_t seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(GRIDMARK_SOURCE_DIR "/fuzz/corpus")) {
        SCOPED_TRACE(entry.path().filename().string());
        // This test has no fixture, so it resets the session itself. Seeds may share a part name
        // and must not meet each other's objects.
        Orvik::Host::ResetSession();
        // Seeds of earlier releases load through the modules' class moves and upgrades.
        TABNOT_init_module();
        PLIST_init_module();
        // Binary mode keeps line ends as they are stored, which matters because the loader refuses
        // a CR.
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them this would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        Tag part = NULL_TAG;
        // If the load throws, part stays null, the failure is recorded under the seed's name and
        // the loop goes on to the next seed.
        EXPECT_NO_THROW(part = Loaded(text));
        if (part != NULL_TAG) {
            const std::string saved = Saved(part);
            PART_unload(part);
            EXPECT_EQ(Saved(Loaded(saved)), saved);
        }
        ++seeds;
    }
    // An empty directory would otherwise let the test pass without loading anything.
    EXPECT_GE(seeds, 3u);
    Orvik::Host::ResetSession();
}

// A section's shadow of the header holding one of the body's cells loaded, and the first update
// rebuilt the shadow and took that cell out of its column: the save was then refused by this load.
TEST(PartFileCorpus, ACellListedByTwoRowsIsRefused) {
    std::ifstream file(GRIDMARK_SOURCE_DIR "/fuzz/corpus/demo_table.part", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // Body cell 24 (column 4, row 0) put in place of a header row's or a section row's cell.
    const struct {
        // A complete items line of the seed, matched as literal text: class number 9, attribute
        // 3001, its type word, count 5 and five tags. If the seed is ever regenerated, these lines
        // have to be adapted.
        const char* items;
        // Tag 24 takes the third place, counted from 0 as item 2, which is the number the message
        // names. The count stays 5, so the line itself is well formed and the refusal has to come
        // from the check of the grid.
        const char* changed;
        const char* message;
    } cases[] = {
        {"a 9 3001 FFFF0004 5 47 48 49 50 51\n", "a 9 3001 FFFF0004 5 47 48 24 50 51\n",
         "section 0 row 0: item 2 is listed twice"},
        {"a 9 3001 FFFF0004 5 29 30 31 32 33\n", "a 9 3001 FFFF0004 5 29 30 24 32 33\n",
         "header row 0: item 2 is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Gives each case a new session; the module is initialised after the reset, in the same
        // order as for the corpus seeds.
        Orvik::Host::ResetSession();
        TABNOT_init_module();
        std::string text = seed;
        const std::size_t at = text.find(c.items);
        // Also catches a seed file that could not be opened: the text would be empty and the line
        // would not be found.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.items), c.changed);
        try {
            Loaded(text);
            ADD_FAILURE() << "the file loaded";
        } catch (const Orvik::Error::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    Orvik::Host::ResetSession();
}
