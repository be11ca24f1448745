// Old report-based parts lists become current parts lists: what their records say, the columns,
// header, rows and quantities made of them, and nothing half converted when a report cannot be.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/legacy_note.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/record.hpp"
#include "hostrel/report_record.hpp"
#include "hostrel/user_attributes.hpp"
#include "orlith/stored_note.hpp"
#include "oskaline/rtenv.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_entry.hpp"
#include "table/no/ind/plist_old_convert.hpp"
#include "table/no/ind/plist_pre_qj2.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/env.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;
using namespace Orvik::Table::PartsList::Old;

namespace {

TEST(OldReportValues, FieldFormatTexts) {
    struct Case {
        const char* frmt;
        int just, format, precision;
        const char* prefix;
        const char* suffix;
    };
    const Case cases[] = {
        {"L00I.2d", 1, 3, 0, "", ""},
        {"C02# I.2d pcs", 2, 3, 0, "# ", " pcs"},
        {"R00F.3f.2s kg", 3, 3, 3, "", " kg"},
        {"L00S.0s", 1, 1, 0, "", ""},
        {"L05AB", 1, 1, 0, "AB", ""},  // a prefix longer than the text: what there is
        {"C", 2, 1, 0, "", ""},        // no number, no kind
        {"Lxx", 1, 1, 0, "", ""},      // no digits: no prefix
        {"L00F", 1, 3, 0, "", ""},     // a real without its "."
        {"L00I.", 1, 3, 0, "", ""},    // a "." without the two characters behind it
        {"", 1, 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frmt);
        const FieldFormat parsed = ParseFieldFormat(c.frmt);
        EXPECT_EQ(parsed.horiz_just, c.just);
        EXPECT_EQ(parsed.format, c.format);
        EXPECT_EQ(parsed.precision, c.precision);
        EXPECT_EQ(parsed.prefix, c.prefix);
        EXPECT_EQ(parsed.suffix, c.suffix);
    }
}

TEST(OldReportValues, FitCodesGiveMethodsAndCompression) {
    struct Case {
        std::vector<int> codes;
        bool hasCompression;
        std::vector<int> methods;
        int compression;
    };
    // Code 1 gives method 8, codes 2 and 3 give 1, code 4 gives 2, codes 5 to 7 give 3 to 5, and 9
    // and 0 give nothing. An 8 closes the list if there is room: seven codes end with it as the
    // eighth entry, nine codes are cut at eight without it.
    const Case cases[] = {
        {{}, false, {8}, 0},
        {{1, 2, 3}, false, {8, 1, 1, 8}, 0},
        {{4}, false, {2, 8}, 16},
        {{4}, true, {2, 8}, 8},
        {{5, 6, 7, 9, 0}, false, {3, 4, 5, 8}, 0},
        {{1, 2, 3, 5, 6, 7, 1, 2, 3}, false, {8, 1, 1, 3, 4, 5, 8, 1}, 0},  // stops at eight
        {{1, 2, 3, 5, 6, 7, 1}, false, {8, 1, 1, 3, 4, 5, 8, 8}, 0},
    };
    for (const Case& c : cases) {
        // The last argument is a compression of 8. It shows only with code 4 and when the flag
        // says it is there; code 4 without the flag gives 16.
        const FitList list = FitListOf(c.codes, c.hasCompression, 8);
        EXPECT_EQ(list.methods, c.methods);
        EXPECT_EQ(list.compression, c.compression);
    }
}

TEST(OldReportValues, CompressionPrefixes) {
    // The numbers are the field width and the length of the text. For 16 the factor is their
    // quotient, 10 / 12 = 0.83; for 2, 4 and 8 the same numbers give 0.5, 0.67 and 0.75.
    EXPECT_EQ(CompressionPrefix(2, 10, 12), "<C0.5>");
    EXPECT_EQ(CompressionPrefix(4, 10, 12), "<C0.67>");
    EXPECT_EQ(CompressionPrefix(8, 10, 12), "<C0.75>");
    EXPECT_EQ(CompressionPrefix(16, 10, 12), "<C0.83>");
    EXPECT_EQ(CompressionPrefix(16, 0, 12), "<C1.00>");  // a quotient below 0.01
    EXPECT_EQ(CompressionPrefix(16, 1, 0), "");          // nothing to divide by
    EXPECT_EQ(CompressionPrefix(32, 10, 12), "");
}

// Builds the bytes of a font header with three integers at 4, 8 and 12 and a double at 48;
// everything else stays zero. The default size of 56 just holds the double, as 48 + 8.
std::vector<std::uint8_t> Header(std::int32_t second, std::int32_t third, std::int32_t fourth,
                                 double gapWord, std::size_t size = 56) {
    std::vector<std::uint8_t> bytes(size, 0);
    // A value that does not fit whole is left out, so a smaller size makes a header that ends
    // early instead of writing past the buffer.
    const auto put = [&](std::size_t at, const void* value, std::size_t n) {
        if (at + n <= bytes.size()) std::memcpy(bytes.data() + at, value, n);
    };
    put(4, &second, 4);
    put(8, &third, 4);
    put(12, &fourth, 4);
    put(48, &gapWord, 8);
    return bytes;
}

TEST(OldReportValues, FontHeaderMetrics) {
    // The ratio is 6 / (10 - 2) = 0.75 and the gap 0.5 x 2.0 x 3.0 = 3.0.
    const FontMetrics normal = MetricsOfHeader(Header(10, 6, 2, 0.5), 2.0, 3.0);
    EXPECT_DOUBLE_EQ(normal.width_ratio, 0.75);
    EXPECT_DOUBLE_EQ(normal.gap, 3.0);
    // Here 5 - 5 leaves nothing to divide by, and the ratio falls back to 1.
    EXPECT_DOUBLE_EQ(MetricsOfHeader(Header(5, 6, 5, 0.5), 1.0, 3.0).width_ratio, 1.0);
    // Twelve bytes end before the fourth integer, so both values fall back: the ratio to 1 and the
    // gap to a tenth of the character size, 0.3.
    const FontMetrics shortHeader = MetricsOfHeader(Header(10, 6, 2, 0.5, 12), 2.0, 3.0);
    EXPECT_DOUBLE_EQ(shortHeader.width_ratio, 1.0);
    EXPECT_DOUBLE_EQ(shortHeader.gap, 0.3);
    // Twenty bytes hold the integers but not the double at 48, so the gap alone would have to fall
    // back.
    EXPECT_DOUBLE_EQ(MetricsOfHeader(Header(10, 6, 2, 0.5, 20), 2.0, 3.0).gap, 0.3);
}

// The record calls take a record type, while the RM_RECORD_INDEX constants are indexes; each has
// to go through this first.
int Code(int index) { return RM_record_type_of_index(index); }

// An old report in the assembly part, with its records.
class OldReportTest : public PlistTest::PlistFixture {
protected:
    // Has to run before SetModes, Field and Member, which write to the report and the modes record
    // set here. The scope puts the report into the assembly part.
    Tag MakeReport() {
        const OM::CreationPartScope scope(assembly);
        report = OM_create_object(PLIST_pre_qj2ClassId);
        modes = RM_add_record(report, Code(RM_RECORD_INDEX_REPORT_MODES), RM_RECORD_CLASS_RPMODS);
        // A spacing of 1.0 enters the row height that a note gives, so the expected heights depend
        // on it.
        RM_set_record_real(modes, RPMODS::spcfacAttId, 1.0);
        return report;
    }
    // cgen decides what the callout column shows, smode and stitle the primary sort: its mode and
    // the title of the field to sort by.
    void SetModes(int cgen, int smode = 0, const char* stitle = "") {
        OM_set_int(modes, RPMODS::cgenAttId, cgen);
        OM_set_int(modes, RPMODS::smodeAttId, smode);
        // The text stays owned here after OM_set_text and is freed at the end of the method.
        TEXT_owned_t title(TEXT_create(stitle));
        OM_set_text(modes, RPMODS::stitleAttId, title.get());
    }
    // The order of the calls is the order of the columns. lin1 and lin2 are the two lines of the
    // header text.
    Tag Field(const char* title, int ftype, int cwidth, const char* frmt = "L00S.0s",
              const char* lin1 = "", const char* lin2 = "") {
        const Tag field =
            RM_add_record(report, Code(RM_RECORD_INDEX_REPORT_FIELD), RM_RECORD_CLASS_RPFLDS);
        // Sets the four text attributes in one loop; each pair holds the address of an attribute
        // id and the text for it.
        for (const auto& [id, text] :
             {std::pair{&RPFLDS::atitleAttId, title}, std::pair{&RPFLDS::frmtAttId, frmt},
              std::pair{&RPFLDS::lin1AttId, lin1}, std::pair{&RPFLDS::lin2AttId, lin2}}) {
            TEXT_owned_t owned(TEXT_create(text));
            OM_set_text(field, *id, owned.get());
        }
        OM_set_int(field, RPFLDS::ftypeAttId, ftype);
        OM_set_int(field, RPFLDS::cwidthAttId, cwidth);
        return field;
    }
    // A member record linking the object, with its back reference on the object.
    Tag Member(Tag object, int iqty = -1, double rqty = -1.0, const char* sqty = "", int frozen = 0,
               bool backReference = true) {
        const Tag record =
            RM_add_record(report, Code(RM_RECORD_INDEX_REPORT_MEMBER), RM_RECORD_CLASS_RPMEMB);
        RM_set_record_link(record, object);
        // The defaults -1, -1.0 and "" stand for a quantity that is not given, so a member shows
        // the one of the three that a test sets.
        OM_set_int(record, RPMEMB::iqtyAttId, iqty);
        RM_set_record_real(record, RPMEMB::rqtyAttId, rqty);
        TEXT_owned_t text(TEXT_create(sqty));
        OM_set_text(record, RPMEMB::sqtyAttId, text.get());
        OM_set_int(record, RPMEMB::frozenAttId, frozen);
        // Read after the new record was added, so the count is also its index, starting at 1. The
        // back reference stores this number together with the report.
        const int k = RM_ask_nm_stored_records(report, Code(RM_RECORD_INDEX_REPORT_MEMBER));
        if (backReference)
            rm251(report, Code(RM_RECORD_INDEX_REPORT_MEMBER),
                  Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE), k, 1, object);
        return record;
    }
    // An occurrence whose key field shows its name.
    Tag Named(const char* component) {
        const Tag occ = Occurrence(root, component);
        // The title must match the "PART NAME" of the field, as the column refers to the attribute
        // by that title.
        ES_add_attribute(occ, "PART NAME", {ES_ATTR_TYPE_STRING, 0.0, component});
        return occ;
    }
    // Looks in the assembly part only, where MakeReport puts the report.
    std::vector<PLIST*> PartsLists() const {
        std::vector<PLIST*> lists;
        for (OM::Object* object : OM::OM_ask_objects_of_class(PLISTClassId, assembly))
            lists.push_back(static_cast<PLIST*>(object));
        return lists;
    }
    // Gives null for no parts list and also for more than one, so a test that checks for null has
    // checked the count as well.
    PLIST* ConvertOne() {
        PLIST_convert_to_qj2();
        const std::vector<PLIST*> lists = PartsLists();
        return lists.size() == 1 ? lists[0] : nullptr;
    }
    // The cast relies on the columns of a parts list being PLIST_col objects.
    static std::string DefaultText(const TABNOT_col* column) {
        return static_cast<const PLIST_col*>(column)->ask_default_string();
    }
    static std::string CellText(const TABNOT_cell* cell) {
        TEXT_owned_t text(cell->ask_cell_text());
        // A cell without a text gives "<null>", which keeps it apart from an empty text.
        return text ? TEXT_convert_to_utf8(text.get()) : "<null>";
    }
    Tag report = NULL_TAG;
    Tag modes = NULL_TAG;
};

TEST_F(OldReportTest, FieldsBecomeColumnsWithHeaderTextsAndTheReportGoes) {
    MakeReport();
    SetModes(3);
    Field("CALLOUT", 0, 4, "C00I.2d", "ITEM", "NO.");
    Field("PART NAME", 1, 12, "L00S.0s", "PART");
    Field("QTY", 2, 4, "R00I.2d", "QTY");
    const Tag a = Named("A");
    const Tag b = Named("B");
    Member(a, 3);
    // The integer quantity is not given, the real one is 2.5, and the callout is frozen at 7.
    Member(b, -1, 2.5, "", 7);

    PLIST* plist = ConvertOne();
    ASSERT_NE(plist, nullptr);
    ASSERT_EQ(plist->ask_nm_cols(), 3);
    EXPECT_TRUE(dynamic_cast<PLIST_callout_col*>(plist->ask_ith_col(0)));
    EXPECT_EQ(DefaultText(plist->ask_ith_col(0)), "$~C");  // cgen 3 numbers the rows
    EXPECT_EQ(DefaultText(plist->ask_ith_col(1)), "<W$=@PART NAME>");
    EXPECT_TRUE(dynamic_cast<PLIST_qty_col*>(plist->ask_ith_col(2)));
    EXPECT_EQ(DefaultText(plist->ask_ith_col(2)), "$~Q");
    // The callout column's own sort index served the first update and is lowered after it.
    EXPECT_EQ(plist->ask_ith_col(0)->ask_sort_data().sort_index, 0);

    ASSERT_EQ(plist->ask_nm_header_rows(), 1);
    const TABNOT_row* header = plist->ask_ith_header_row(0);
    // The two header lines are joined by a line break, which stays when the second is empty. In
    // the quantity column an empty second line becomes "<Z1><Z>".
    EXPECT_EQ(CellText(header->ask_ith_cell(0)), "ITEM\nNO.");
    EXPECT_EQ(CellText(header->ask_ith_cell(1)), "PART\n");
    EXPECT_EQ(CellText(header->ask_ith_cell(2)), "QTY\n<Z1><Z>");

    // ask_prefs fills in texts that the caller has to give back through free_prefs, after the last
    // check that reads them.
    PLIST_prefs_s prefs{};
    plist->ask_prefs(&prefs);
    EXPECT_EQ(TEXT_convert_to_utf8(prefs.initial_callout), "1");
    EXPECT_EQ(prefs.grow_direction, 2);
    EXPECT_EQ(prefs.ldr_method, 4);
    EXPECT_TRUE(prefs.sort_on_update);
    EXPECT_FALSE(prefs.auto_update);
    plist->free_prefs(&prefs);

    // Asserted before row 1 is asked for and cast.
    ASSERT_EQ(plist->ask_nm_rows(), 2);
    const auto* second = static_cast<const PLIST_row*>(plist->ask_ith_row(1));
    EXPECT_TRUE(second->is_locked());  // frozen callout 7
    EXPECT_EQ(second->ask_callout_index(), 7);
    EXPECT_EQ(CellText(TABNOT_ask_cell_at_row_col(plist->ask_ith_row(0), plist->ask_ith_col(2))),
              "3");
    // A real quantity is written with six decimals, an integer one without any.
    EXPECT_EQ(CellText(TABNOT_ask_cell_at_row_col(second, plist->ask_ith_col(2))), "2.500000");
    // The report still exists at this point; it is only logged for delete and goes with the next
    // update.
    EXPECT_TRUE(UPDATE_is_entity_logged_for_delete(report));
    // A report without note is the part's layer-0 parts list.
    EXPECT_EQ(ES_ask_entity_layer(plist->GetTag()), 0);
}

TEST_F(OldReportTest, AnEntryMemberGivesAManualRowShowingItsAttributes) {
    MakeReport();
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    Tag entry = NULL_TAG;
    {
        // The entry has to be in the same part as the report; the block ends the scope again.
        const OM::CreationPartScope scope(assembly);
        entry = OM_create_object(PLIST_entryClassId);
    }
    ES_add_attribute(entry, "PART NAME", {ES_ATTR_TYPE_STRING, 0.0, "BOLT"});
    Member(entry, -1, -1.0, "2 m");

    PLIST* plist = ConvertOne();
    ASSERT_NE(plist, nullptr);
    ASSERT_EQ(plist->ask_nm_rows(), 1);
    const auto* row = static_cast<const PLIST_row*>(plist->ask_ith_row(0));
    // An entry is no occurrence, so its row is manual. The cells hold the values themselves,
    // "BOLT" and "2 m", which the row needs because the entry is deleted.
    EXPECT_TRUE(row->is_manual());
    EXPECT_EQ(CellText(TABNOT_ask_cell_at_row_col(row, plist->ask_ith_col(0))), "BOLT");
    EXPECT_EQ(CellText(TABNOT_ask_cell_at_row_col(row, plist->ask_ith_col(1))), "2 m");
    EXPECT_TRUE(UPDATE_is_entity_logged_for_delete(entry));
}

TEST_F(OldReportTest, AReportWithoutFieldsOrMembersIsDeletedWithoutAPartsList) {
    // There is a modes record but no field and no member, so there is nothing to make a parts list
    // of. This is no error, and the report is still cleaned up.
    MakeReport();
    PLIST_convert_to_qj2();
    EXPECT_TRUE(PartsLists().empty());
    EXPECT_TRUE(UPDATE_is_entity_logged_for_delete(report));
}

TEST_F(OldReportTest, WithoutSortFieldRowsFollowTheMemberRecords) {
    MakeReport();
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    const Tag c = Named("C");
    const Tag a = Named("A");
    const Tag b = Named("B");
    // The order b, c, a is neither the order of creation (c, a, b) nor that of the names, so only
    // the member records can give it.
    for (const Tag member : {b, c, a}) Member(member);
    PLIST* plist = ConvertOne();
    ASSERT_NE(plist, nullptr);
    ASSERT_EQ(plist->ask_nm_rows(), 3);
    std::vector<Tag> keys;
    for (int i = 0; i < 3; ++i)
        keys.push_back(static_cast<const PLIST_row*>(plist->ask_ith_row(i))->ask_key_member());
    EXPECT_EQ(keys, (std::vector<Tag>{b, c, a}));
}

TEST_F(OldReportTest, SortFieldsCloseTheirGaps) {
    MakeReport();
    // A primary sort mode with an empty title names no field, so the primary sort drops out.
    SetModes(0, 1, "");
    const Tag extra =
        RM_add_record(report, Code(RM_RECORD_INDEX_REPORT_EXTRA), RM_RECORD_CLASS_RPXTRA);
    // Mode 2 on the second sort field is the descending one and comes out as direction 1.
    OM_set_int(extra, RPXTRA::smod2AttId, 2);
    TEXT_owned_t title(TEXT_create("PART NAME"));
    OM_set_text(extra, RPXTRA::stitl2AttId, title.get());
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    Member(Occurrence(root, "A"));
    PLIST* plist = ConvertOne();
    ASSERT_NE(plist, nullptr);
    // Only a secondary sort field: it ends at index 1, descending.
    EXPECT_EQ(plist->ask_ith_col(0)->ask_sort_data().sort_index, 1);
    EXPECT_EQ(plist->ask_ith_col(0)->ask_sort_data().sort_direction, 1);
}

TEST_F(OldReportTest, AMalformedReportIsRefusedWithNothingConverted) {
    MakeReport();
    Field("PART NAME", 1, 12);
    const Tag a = Occurrence(root, "A");
    Member(a, 1, -1.0, "", 0, false);  // its back reference is made anew by the conversion
    // Both steps are needed: one deletes the modes object, the other takes its entry off the
    // report's list of stored records.
    OM_delete_object(modes);
    RM_remove_last_stored_record(report, Code(RM_RECORD_INDEX_REPORT_MODES));
    int ends = 0;
    try {
        PLIST_convert_to_qj2();
        ADD_FAILURE() << "no error";
    } catch (const Error::Exception& error) {
        EXPECT_EQ(error.askCode(), PLIST_ERR_BAD_OLD_REPORT);
        EXPECT_NE(error.askText().find("no modes record"), std::string::npos);
        // The trace may have several frames, so all are searched for the one the converter has to
        // leave.
        bool stamped = false;
        for (const auto& frame : error.askTrace())
            stamped = stamped || (frame.file == "plist_convert_to_qj2" && frame.line == 473);
        EXPECT_TRUE(stamped);
    }
    (void)ends;
    EXPECT_TRUE(PartsLists().empty());
    // The member was made without a back reference, so a count of 0 shows that the refused
    // conversion left none behind.
    EXPECT_EQ(rm503(a, Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE)), 0);
    EXPECT_FALSE(UPDATE_is_entity_logged_for_delete(report));
}

TEST_F(OldReportTest, ReportRecordsAreStoredInPartFiles) {
    MakeReport();
    SetModes(2, 1, "QTY");
    Field("PART NAME", 1, 12, "L00S.0s", "NAME", "PART");
    Member(Occurrence(root, "A"), 4);
    std::ostringstream out;
    PART_save_to_stream(assembly, out);
    const std::string saved = out.str();
    // After the unload the tags of the report and its records are no longer valid; everything
    // below is found again from the loaded part.
    PART_unload(assembly);
    std::istringstream in(saved);
    const Tag loaded = PART_load_from_stream(in);
    const std::vector<Tag> reports = RM_ask_entities_of_type(loaded, REPRT_ENTITY_TYPE, 1);
    // Loading must leave this report unconverted, since its records are what is checked.
    ASSERT_EQ(reports.size(), 1u);
    const Tag again = reports[0];
    const Tag loadedModes = RM_ask_complex_record(again, RM_RECORD_CLASS_RPMODS, 1, 0);
    ASSERT_NE(loadedModes, NULL_TAG);
    EXPECT_EQ(OM_ask_int(loadedModes, RPMODS::cgenAttId), 2);
    const Tag field = RM_ask_complex_record(again, RM_RECORD_CLASS_RPFLDS, 1, 0);
    ASSERT_NE(field, NULL_TAG);
    TEXT_owned_t lin2(OM_ask_text(field, RPFLDS::lin2AttId));
    EXPECT_EQ(TEXT_convert_to_utf8(lin2.get()), "PART");
    const Tag member = RM_ask_complex_record(again, RM_RECORD_CLASS_RPMEMB, 1, 0);
    EXPECT_EQ(OM_ask_int(member, RPMEMB::iqtyAttId), 4);
    const Tag object = OM_ask_pointer(member, RPMEMB::rplnkAttId);
    Tag back = NULL_TAG;
    int index = 0;
    // Follows the link in the other direction: from the member object, the back reference has to
    // lead to the loaded report with index 1, the number Member stored for the first record.
    EXPECT_TRUE(
        rm506(object, Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE), 1, &back, nullptr, &index));
    EXPECT_EQ(back, again);
    EXPECT_EQ(index, 1);
}

// A report displayed by a note: its sizes, anchor and line display come from the note.
class OldReportWithNoteTest : public OldReportTest {
protected:
    // Needs the report to exist already, because the note is linked to one of its records.
    Tag MakeNoteOfReport() {
        RM_legacy_note_t data;
        data.alignment_position = 9;
        data.has_text_sizes = true;
        // Entry 0 is the character size and entry 2 the aspect; together with the line space they
        // give the expected heights and widths.
        data.text_sizes[0] = 4.0;
        data.text_sizes[2] = 0.5;
        data.line_space = 2.0;
        const OM::CreationPartScope scope(assembly);
        const Tag note = RM_create_legacy_note_for_test(data);
        // This display record ties the note to the report, and the conversion gets from the report
        // to the note through it.
        RM_set_record_link(RM_add_record(report, Code(RM_RECORD_INDEX_REPORT_DISPLAY), 0), note);
        RM_add_record(note, Code(RM_RECORD_INDEX_NOTE_LINE), 0);
        // The fourth and fifth values are the color and font that the parts list has to show
        // later, 5 and 2.
        RM_set_record_values(RM_add_record(note, Code(RM_RECORD_INDEX_NOTE_LINE_DISPLAY), 0),
                             {0, 0, 0, 5, 2, 1});
        return note;
    }
    // Hands the note back through the pointer and the parts list as result, which is null if the
    // conversion did not give exactly one.
    PLIST* ConvertWithNote(Tag* note) {
        MakeReport();
        Field("PART NAME", 1, 10);
        Field("QTY", 2, 4);
        Member(Named("A"), 2);
        *note = MakeNoteOfReport();
        return ConvertOne();
    }
};

TEST_F(OldReportWithNoteTest, TheNoteGivesSizesAnchorAndLinesAndStaysForAPartialConversion) {
    Tag note = NULL_TAG;
    PLIST* plist = ConvertWithNote(&note);
    ASSERT_NE(plist, nullptr);
    PLIST_prefs_s prefs{};
    plist->ask_prefs(&prefs);
    EXPECT_EQ(prefs.section.attach_point, 4);  // anchor 9
    plist->free_prefs(&prefs);
    const RM_display_data_t display = RM_ask_display_data(plist);
    EXPECT_EQ(display.color, 5);
    EXPECT_EQ(display.font, 2);
    // Row height (0.5 x line space x spacing + 1) x character size; header twice that.
    ASSERT_EQ(plist->ask_nm_rows(), 1);
    // (0.5 x 2.0 x 1.0 + 1) x 4.0 = 8.0, and the header has two text lines' worth, 16.0.
    EXPECT_DOUBLE_EQ(plist->ask_ith_row(0)->ask_height(), 8.0);
    EXPECT_DOUBLE_EQ(plist->ask_ith_header_row(0)->ask_height(), 16.0);
    // Width: cwidth x (aspect x cs x width ratio + gap 0.1 cs without font header).
    EXPECT_DOUBLE_EQ(plist->ask_ith_col(0)->ask_width(), 10 * (0.5 * 4.0 + 0.4));
    // The parts list keeps hold of the note, so the note may not be logged for delete along with
    // the report.
    EXPECT_EQ(plist->ask_pre_qj2_plist_note(), note);
    EXPECT_FALSE(UPDATE_is_entity_logged_for_delete(note));
}

TEST_F(OldReportWithNoteTest, AFullConversionDeletesTheNote) {
    // Has to be set before the conversion. With it, the parts list refers to no note and the note
    // goes as well.
    ENV_set_variable_for_test("KVEL_DO_FULL_QJ2_PLIST_CONVERSION", "1");
    Tag note = NULL_TAG;
    PLIST* plist = ConvertWithNote(&note);
    ASSERT_NE(plist, nullptr);
    EXPECT_EQ(plist->ask_pre_qj2_plist_note(), NULL_TAG);
    EXPECT_TRUE(UPDATE_is_entity_logged_for_delete(note));
}

TEST_F(OldReportTest, QuantitiesOfPartOccurrencesReplaceTheAutomaticOneExceptOne) {
    MakeReport();
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    // An integer quantity of 1 is what the automatic text stands for anyway, so this cell keeps
    // "$~Q"; the other two members replace it by their own value.
    Member(Named("A"), 1);
    Member(Named("B"), -1, 2.5);
    Member(Named("C"), -1, -1.0, "2 m");
    PLIST* plist = ConvertOne();
    ASSERT_NE(plist, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < plist->ask_nm_rows(); ++i)
        shown.push_back(
            CellText(TABNOT_ask_cell_at_row_col(plist->ask_ith_row(i), plist->ask_ith_col(1))));
    EXPECT_EQ(shown, (std::vector<std::string>{"$~Q", "2.500000", "2 m"}));
}

TEST_F(OldReportTest, LongValuesAreCompressedByTheFieldWidth) {
    MakeReport();
    Field("PART NAME", 1, 10);
    Field("QTY", 2, 4);
    const Tag fit = RM_add_record(report, Code(RM_RECORD_INDEX_REPORT_FIT), 0);
    // Code 4 asks for compression; with no compression given it is the kind that divides the field
    // width by the length of the text.
    RM_set_record_values(fit, {4});
    const Tag occ = Occurrence(root, "A");
    // Twelve characters against a field width of 10 give 10 / 12 = 0.83, the factor in front of
    // the cell's text.
    ES_add_attribute(occ, "PART NAME", {ES_ATTR_TYPE_STRING, 0.0, "TWELVE CHARS"});
    Member(occ);
    PLIST* plist = ConvertOne();
    ASSERT_NE(plist, nullptr);
    const TABNOT_cell* cell =
        TABNOT_ask_cell_at_row_col(plist->ask_ith_row(0), plist->ask_ith_col(0));
    EXPECT_EQ(CellText(cell), "<C0.83><W$=@PART NAME><C>");
    TABNOT_cell_prefs_t prefs{};
    cell->ask_prefs(&prefs);
    EXPECT_DOUBLE_EQ(prefs.line_space_factor, 1.0);
    EXPECT_EQ(prefs.fit_methods[0], 2);  // auto size text, then truncate
    EXPECT_EQ(prefs.fit_methods[1], 8);
    cell->free_prefs(&prefs);
}

TEST_F(OldReportTest, UnderThePdmManagerACalloutColumnKeepsItsAttribute) {
    // This state outlives the test, so it is put back right after the conversion and before the
    // assertion, which would leave the test early.
    RTENV_set_ztmanager_active_for_test(true);
    MakeReport();
    SetModes(1);
    Field("CALLOUT", 0, 4);
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    Member(Named("A"));
    PLIST* plist = ConvertOne();
    RTENV_set_ztmanager_active_for_test(false);
    ASSERT_NE(plist, nullptr);
    // The column refers to the CALLOUT attribute and does not number the rows with "$~C".
    EXPECT_EQ(DefaultText(plist->ask_ith_col(0)), "<W$=@CALLOUT>");
}

TEST_F(OldReportTest, MembersWithoutRootAreReportedAndDoNotKeepAReportWithoutFields) {
    MakeReport();
    Tag loose = NULL_TAG;
    {
        const Tag other = PART_create_part("LOOSE", PART_UNITS_MM);
        const OM::CreationPartScope scope(other);
        // Made in a part of its own, outside the assembly, so the member leads to no root object.
        loose = OM_create_object(RM_displayable_entityClassId);
    }
    Member(loose);
    EXPECT_FALSE(PLIST_old_report_has_members(report));
    // The question itself writes the message, so the log is read after the first call and before a
    // valid member is added.
    const auto& log = Host::Recorded().log;
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Encountered a member with no valid root object during qj2 plist "
                        "conversion\n"),
              log.end());
    // The member without a root is still there; one valid member is enough to change the answer.
    Member(Named("A"), -1, 2.0);  // a part occurrence with a real quantity counts
    EXPECT_TRUE(PLIST_old_report_has_members(report));
}

TEST_F(OldReportTest, AFailureAnywhereLeavesTheReportAsItWas) {
    MakeReport();
    SetModes(3);
    Field("CALLOUT", 0, 4);
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    const Tag a = Named("A");
    // Without a back reference at the start, the count after a failure has to be 0 again.
    Member(a, 2, -1.0, "", 0, false);  // its back reference is made in the conversion
    // The three members take different ways through the conversion: an integer quantity, a real
    // one with a frozen callout, and an entry with a text.
    Member(Named("B"), -1, 2.5, "", 3);
    Tag entry = NULL_TAG;
    {
        const OM::CreationPartScope scope(assembly);
        entry = OM_create_object(PLIST_entryClassId);
    }
    Member(entry, -1, -1.0, "1 set");
    const std::size_t texts = TEXT_ask_nm_live_texts();
    int failures = 0;
    // Fail at later and later stores until the conversion gets through.
    for (std::uint64_t nth = 1; nth < 5000; nth += 13) {
        Host::ClearCallCounts();
        Host::InjectFault(Host::Service::AttributeSet, nth);
        try {
            PLIST_convert_to_qj2();
            Host::InjectFault(Host::Service::AttributeSet, 0);
            break;
        } catch (const Error::Exception&) {
            // Switched off first, so that the checks below do not run into the fault themselves.
            Host::InjectFault(Host::Service::AttributeSet, 0);
            ++failures;
            // An assertion and not an expectation, because further attempts would start from a
            // part that is already half converted.
            ASSERT_TRUE(PartsLists().empty()) << "fault " << nth;
            EXPECT_FALSE(UPDATE_is_entity_logged_for_delete(report));
            EXPECT_FALSE(UPDATE_is_entity_logged_for_delete(entry));
            EXPECT_EQ(rm503(a, Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE)), 0);
            // All three member records must still be on the report.
            EXPECT_EQ(rm503(report, Code(RM_RECORD_INDEX_REPORT_MEMBER)), 3);
            EXPECT_EQ(TEXT_ask_nm_live_texts(), texts);
        }
    }
    // Makes sure the faults were really met: more than ten failures mean that at least the store
    // numbered 1 + 13 * 10 = 131 was reached.
    EXPECT_GT(failures, 10);
    // Also shows that the loop ended with a conversion that got through and not by running out of
    // numbers.
    EXPECT_EQ(PartsLists().size(), 1u);
}

TEST_F(OldReportTest, AfterTheUpdateNothingOfTheReportIsLeft) {
    MakeReport();
    Field("PART NAME", 1, 12);
    Field("QTY", 2, 4);
    const Tag a = Named("A");
    Member(a, 2);
    ASSERT_NE(ConvertOne(), nullptr);
    // Without the update the old objects would still be there, as the conversion only logs them
    // for delete.
    UPDATE_do_update();
    EXPECT_EQ(rm503(a, Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE)), 0);
    // The list has the helper classes too, the record lists and back references, and not only the
    // report and its records.
    for (const OM::ClassId cls :
         {RM_record_listClassId, RM_recordClassId, RM_back_referenceClassId, RPMODSClassId,
          RPFLDSClassId, RPMEMBClassId, PLIST_pre_qj2ClassId})
        EXPECT_TRUE(OM::OM_ask_objects_of_class(cls, assembly).empty()) << cls;
    EXPECT_EQ(PartsLists().size(), 1u);
}

TEST_F(OldReportTest, RecordsGoWithTheirEntity) {
    MakeReport();
    // The tags of the records are kept because after the delete only a lookup by tag can tell
    // whether the objects still exist.
    const Tag field = Field("PART NAME", 1, 12);
    OM_delete_object(report);
    EXPECT_EQ(TAG_ask_pointer_of_tag(field), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(modes), nullptr);
}

}  // namespace

namespace {

// Binary mode matters here as well: the tests below search the text and cut it at line ends, which
// must be the bytes of the file.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(GRIDMARK_TESTS_DIR "/legacy/parts/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using OldReportFileTest = PlistTest::PlistFixture;

TEST_F(OldReportFileTest, AReportPartLoadsConvertsUpdatesAndSavesAsCurrent) {
    std::istringstream in(Fixture("old_report.part"));
    // The conversion happens during this load; the parts list is looked for right after it, with
    // no further call.
    const Tag loaded = PART_load_from_stream(in);
    std::vector<PLIST*> lists;
    for (OM::Object* object : OM::OM_ask_objects_of_class(PLISTClassId, loaded))
        lists.push_back(static_cast<PLIST*>(object));
    ASSERT_EQ(lists.size(), 1u);
    const PLIST* plist = lists[0];
    ASSERT_EQ(plist->ask_nm_cols(), 3);
    ASSERT_EQ(plist->ask_nm_rows(), 2);
    // Column 2 is the quantity column; the text is owned here and freed once it has been
    // converted.
    const auto qty = [&](int i) {
        TEXT_owned_t text(TABNOT_ask_cell_at_row_col(plist->ask_ith_row(i), plist->ask_ith_col(2))
                              ->ask_cell_text());
        return TEXT_convert_to_utf8(text.get());
    };
    EXPECT_EQ(qty(0), "2");
    EXPECT_EQ(qty(1), "3 m");
    // The note stays for a partial conversion and gives the sizes.
    const Tag note = plist->ask_pre_qj2_plist_note();
    ASSERT_NE(note, NULL_TAG);
    EXPECT_TRUE(ANN_NOTE_is_stored_note(note));
    EXPECT_DOUBLE_EQ(plist->ask_ith_row(0)->ask_height(), 7.5);
    PLIST_prefs_s prefs{};
    plist->ask_prefs(&prefs);
    EXPECT_EQ(TEXT_convert_to_utf8(prefs.initial_callout), "A");
    EXPECT_EQ(prefs.symbol_type, 1);  // ID-symbol mode 7
    plist->free_prefs(&prefs);

    // Has to come before the save, since the old objects are still in the part until then and
    // would be written with it.
    UPDATE_do_update();
    std::ostringstream out;
    PART_save_to_stream(loaded, out);
    const std::string saved = out.str();
    // Searches the saved text itself, so a leftover object or class name of the old kind would
    // show even if nothing refers to it.
    for (const char* old : {"PLIST_OLD", "PLIST_pre_qj2", "PLIST_entry", "RM_RECORD"})
        EXPECT_EQ(saved.find(old), std::string::npos) << old;
    // The converted part goes first, so that the second load reads everything from the saved text.
    PART_unload(loaded);
    std::istringstream again(saved);
    const Tag reloaded = PART_load_from_stream(again);
    const std::vector<OM::Object*> back = OM::OM_ask_objects_of_class(PLISTClassId, reloaded);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(static_cast<PLIST*>(back[0])->ask_nm_rows(), 2);
}

TEST_F(OldReportFileTest, AReportOfANewerSchemaThanAnyMoveIsRefused) {
    std::string text = Fixture("old_report.part");
    const std::string old = "schema \"PLIST\" 1\n";
    // The line must be there before it is replaced: std::string::replace throws for a position of
    // npos, which would hide the reason.
    ASSERT_NE(text.find(old), std::string::npos);
    text.replace(text.find(old), old.size(), "schema \"PLIST\" 18\n");
    std::istringstream in(text);
    EXPECT_THROW(PART_load_from_stream(in), Error::Exception);
    // A refused load may not leave a part that can still be found by its name.
    EXPECT_EQ(PART_find_by_name("old_report"), NULL_TAG);
}

TEST_F(OldReportFileTest, EveryCutOfTheReportPartIsRefused) {
    const std::string text = Fixture("old_report.part");
    const std::size_t before = OM::OM_ask_objects_of_part(NULL_TAG).size();
    // Each cut keeps the line end, so the text always stops after a whole line. The condition
    // leaves out the last line end, where the cut would be the complete file and load.
    for (std::size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
        std::istringstream in(text.substr(0, at + 1));
        EXPECT_THROW(PART_load_from_stream(in), Error::Exception) << "cut after byte " << at;
    }
    // Compared after all the cuts, so objects left over by a single refused load would already
    // make the count differ.
    EXPECT_EQ(OM::OM_ask_objects_of_part(NULL_TAG).size(), before);
}

}  // namespace
