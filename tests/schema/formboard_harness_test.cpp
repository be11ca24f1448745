// Tables stored under the three harness schemas load as the schemas' stub classes and behave as
// the plain table they were saved from.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "orlith/display.hpp"
#include "table/no/ind/cutsheetrowstub_om.hpp"
#include "table/no/ind/pinlistrowstub_om.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_creation_data.hpp"
#include "table/no/ind/tabnot_list.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om_file.hpp"

using namespace Orvik;

namespace {

// The prefix and a suffix such as "ColStub" together form the full name of a stub class, both when
// the text is rewritten and when loaded objects are checked.
struct StubSchema {
    const char* schema;
    std::string prefix;
    bool headerRowStub;  // the object-attribute schema has none: its header rows are row stubs
};

const StubSchema kStubSchemas[] = {
    {"Orvik::Formboard::CutSheetAnnotationStubs", "Orvik::Formboard::CutSheet", true},
    {"Orvik::Formboard::ObjectAttributeAnnotationStubs", "Orvik::Formboard::ObjectAttribute",
     false},
    {"Orvik::Formboard::PinListAnnotationStubs", "Orvik::Formboard::PinList", true},
};

// The newlines are dropped, so whoever joins the lines again must add them. A newline at the end
// of the text does not produce an extra empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits at white space only; quotation marks stay part of the word and must be stripped by the
// caller.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The saved file with the table, its columns, rows, header rows and cells declared as objects of
// the schema's stubs; the plain classes stay declared, since the attributes name them.
std::string AsStubs(const std::string& file, const StubSchema& stubs) {
    // Works in two passes: the first collects class numbers and header rows, the second copies the
    // lines, adds the stub declarations and rewrites the object lines.
    const std::vector<std::string> lines = Lines(file);
    std::map<std::string, std::string> local;  // plain class name -> its number in the file
    std::size_t classes = 0;
    for (const std::string& line : lines) {
        if (line.rfind("class ", 0) != 0) continue;
        const std::vector<std::string> words = Words(line);
        // Strips the quotes from the name: class 3 "Orvik::TABNOT" gives the entry Orvik::TABNOT
        // -> 3.
        local[words[2].substr(1, words[2].size() - 2)] = words[1];
        ++classes;
    }
    std::set<std::string> headerRows;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = Words(line);
        // Header rows are objects of the plain row class, so only the table's own attribute line
        // tells them apart. The object numbers start at the sixth word; requiring more than four
        // words keeps begin() + 5 within the vector, and a line of exactly five adds nothing.
        if (words.size() > 4 && words[0] == "a" && words[1] == local["Orvik::TABNOT"] &&
            words[2] == "1004")
            headerRows.insert(words.begin() + 5, words.end());
    }
    struct Stub {
        const char* plain;
        const char* suffix;
        int number;
    };
    // "header" is a marker and not a class name, because header rows share their plain class with
    // the other rows. Without a header stub the marker is left out, and header rows fall under the
    // row entry.
    std::vector<Stub> made = {{"Orvik::TABNOT", "TabnotStub", 1000},
                              {"Orvik::TABNOT_col", "ColStub", 2000},
                              {"Orvik::TABNOT_row", "RowStub", 3000},
                              {"Orvik::TABNOT_cell", "CellStub", 5000}};
    if (stubs.headerRowStub) made.push_back({"header", "HeaderRowStub", 4000});
    // Filled when the last class line has been copied. Object lines are looked up as they pass, so
    // the class lines have to come before them in the text.
    std::map<std::string, std::string> stubOf;  // plain class number (or "header") -> stub's
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        const bool next = i + 1 < lines.size();
        if (line.rfind("object ", 0) == 0) {
            const std::vector<std::string> words = Words(line);
            // The second condition lets a header row fall back to its plain class number, and so
            // to the row stub, where the schema has no header stub.
            const bool header = headerRows.count(words[1]) && stubOf.count("header");
            const auto found = stubOf.find(header ? "header" : words[2]);
            // Only the class number changes; the object keeps its own number, so references to it
            // still hold. Objects of classes without a stub are copied unchanged.
            if (found != stubOf.end()) line = "object " + words[1] + " " + found->second;
        }
        out += line + "\n";
        // The new line goes in after the last schema line, which is recognised by the next line
        // being of another kind. The class lines below use the same test.
        if (line.rfind("schema ", 0) == 0 && next && lines[i + 1].rfind("schema ", 0) != 0)
            out += std::string("schema \"") + stubs.schema + "\" 1\n";
        if (line.rfind("class ", 0) == 0 && next && lines[i + 1].rfind("class ", 0) != 0) {
            for (const Stub& stub : made) {
                // The numbering continues after the plain classes: with 12 of them, the first stub
                // gets 13.
                const std::string number = std::to_string(++classes);
                out += "class " + number + " \"" + stubs.prefix + stub.suffix + "\" \"" +
                       stubs.schema + "\" " + std::to_string(stub.number) + "\n";
                stubOf[std::string(stub.plain) == "header" ? "header" : local[stub.plain]] = number;
            }
        }
    }
    return out;
}

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

Tag Loaded(const std::string& text) {
    std::istringstream in(text);
    return PART_load_from_stream(in);
}

// Accepts subclasses too, so the same search finds a plain table and a stub table. Returns null if
// the part has neither.
TABNOT* TableOf(Tag part) {
    for (OM::Object* object : OM::OM_ask_objects_of_part(part))
        if (OM::IsSubClass(object->GetClassId(), TABNOTClassId))
            return static_cast<TABNOT*>(object);
    return nullptr;
}

std::string Listed(const TABNOT* table) {
    // The listing is written to a temporary stream, which is then rewound and read back. The
    // stream is deleted when it is closed.
    std::FILE* file = std::tmpfile();
    TABNOT_list(table, TABNOT_OUTPUT_TEXT_FILE, file, TABNOT_OUTPUT_COMMA_SEPARATED);
    std::string out;
    std::rewind(file);
    // The character is kept as an int, so that EOF stays distinct from every character value.
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    std::fclose(file);
    return out;
}

// What a table shows after an update: its listing and the texts and lines its section draws.
std::string Observed(TABNOT* table) {
    // The table is logged as edited first, so that the update has it to work on after a mere load.
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
    std::string seen = Listed(table);
    // The record of drawn items may already hold earlier ones, so only those added by this render
    // are read: with 40 before and 52 after, items 40 to 51.
    const std::size_t before = ANN_DISP_recorded_for_test().size();
    bool drawn = false;
    table->ask_first_section()->render(nullptr, nullptr, NULL_TAG, false, 0, &drawn);
    const auto& recorded = ANN_DISP_recorded_for_test();
    seen += "drawn " + std::to_string(drawn) + "\n";
    for (std::size_t i = before; i < recorded.size(); ++i) {
        seen += std::to_string(static_cast<int>(recorded[i].kind));
        // Only x and y enter the text; a difference in z would go unnoticed.
        for (const Math::Point3& p : recorded[i].points())
            seen += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        for (const std::string& text : recorded[i].text()) seen += " " + text;
        seen += "\n";
    }
    return seen;
}

}  // namespace

class FormboardHarnessTest : public HostTest {};

TEST_F(FormboardHarnessTest, TablesUnderEachStubSchemaLoadAsStubsAndBehaveAsPlainTables) {
    std::string plainFile;
    {
        const Tag part = PART_create_part("fb", 0);
        CONTEXT_set_work_part(part);
        const Table::TabularNoteData data(5.0, 20.0, 2, 2, {10, 20, 0});
        TABNOT_section_prefs_t prefs{};
        TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
        TABNOT_row* header = table->create_header_row(-1);
        const char* texts[] = {"A", "B", "1", "2"};
        for (int j = 0; j < 2; ++j) {
            const TEXT_owned_t head(TEXT_create(j ? "QTY" : "NAME"));
            header->ask_ith_cell(j)->set_cell_text(head.get());
            for (int i = 0; i < 2; ++i) {
                // The texts are stored row by row: row 1, column 0 takes texts[2], which is "1".
                // The rows therefore read A, B and 1, 2.
                const TEXT_owned_t text(TEXT_create(texts[i * 2 + j]));
                table->ask_ith_row(i)->ask_ith_cell(j)->set_cell_text(text.get());
            }
        }
        CONTEXT_set_work_part(NULL_TAG);
        plainFile = Saved(part);
        PART_unload(part);
    }
    // The reference is taken from a reloaded table and not from the one just built, so that plain
    // and stub tables have gone through the same loading.
    const Tag plainPart = Loaded(plainFile);
    const std::string plain = Observed(TableOf(plainPart));
    // Makes sure that the reference has content; two empty observations would otherwise compare as
    // equal.
    ASSERT_NE(plain.find("A, B"), std::string::npos) << plain;
    PART_unload(plainPart);

    for (const StubSchema& stubs : kStubSchemas) {
        SCOPED_TRACE(stubs.schema);
        const std::string file = AsStubs(plainFile, stubs);
        // Loaded, saved and loaded again: the stub classes are what the file keeps.
        Tag part = Loaded(file);
        // The second load reads what the stub classes themselves saved, and a further save must
        // repeat that text exactly.
        const std::string stored = Saved(part);
        PART_unload(part);
        part = Loaded(stored);
        EXPECT_TRUE(Saved(part) == stored) << "reloads as it was stored";
        TABNOT* table = TableOf(part);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetClassName(), stubs.prefix + "TabnotStub");
        for (int j = 0; j < table->ask_nm_cols(); ++j)
            EXPECT_EQ(table->ask_ith_col(j)->GetClassName(), stubs.prefix + "ColStub");
        const std::string headerClass =
            stubs.prefix + (stubs.headerRowStub ? "HeaderRowStub" : "RowStub");
        ASSERT_EQ(table->ask_nm_header_rows(), 1);
        EXPECT_EQ(table->ask_ith_header_row(0)->GetClassName(), headerClass);
        for (int i = 0; i < table->ask_nm_rows(); ++i) {
            TABNOT_row* row = table->ask_ith_row(i);
            EXPECT_EQ(row->GetClassName(), stubs.prefix + "RowStub");
            for (int j = 0; j < row->ask_nm_cells(); ++j)
                EXPECT_EQ(row->ask_ith_cell(j)->GetClassName(), stubs.prefix + "CellStub");
            // The cast gives null for rows of the other schemas, so this check and the next each
            // apply to one schema's rows only.
            if (auto* cutSheet = dynamic_cast<Formboard::CutSheetRowStub*>(row)) {
                EXPECT_FALSE(cutSheet->IsUserDefinedCutSheetRow());
            }
            if (auto* pinList = dynamic_cast<Formboard::PinListRowStub*>(row)) {
                EXPECT_FALSE(pinList->IsUserDefinedPinListRow());
            }
        }
        // The comparison covers listing, drawn texts and drawn points together, without class
        // names, so stub and plain tables can match.
        EXPECT_EQ(Observed(table), plain);
        PART_unload(part);
    }
}
