// Cells: preferences, texts and the edit reason, place in the grid, merge-set basics, sort
// comparison, out-of-date state, load hook and validity.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;

namespace {

// Drives a cell through its setters and reads the outcome back from the cell, the grid or what the
// host recorded. CellTest makes one loose cell from valid preferences; CellTextTest adds a
// listener that logs each edit of the text; CellGridTest adds a grid of three rows and three
// columns under a header row. Values go in through set_prefs, which refuses a record it cannot
// hold, or through store_ calls, which let a test plant values for check_validity to find. Texts
// must be freed before TearDown compares the number of live ones.
constexpr double kPi = std::numbers::pi;

// Texts come from TEXT_create or an ask_ call and go back through TEXT_free, not delete. The
// operator is not reached with null, since unique_ptr calls its deleter for non-null pointers
// only.
struct TextFree {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using OwnedText = std::unique_ptr<TEXT_s, TextFree>;

// Takes the text over and frees it, so it suits the results of ask_ calls. A text that a record or
// a callback still owns goes to TEXT_convert_to_utf8 directly; passed here it would be freed
// twice.
std::string Utf8(TEXT_s* text) {
    const OwnedText owned(text);
    return TEXT_convert_to_utf8(owned.get());
}

// A record that frees its texts when it goes.
struct Prefs {
    // Starts as zeros and null texts, so the destructor may run on a record that was not filled.
    TABNOT_cell_prefs_t record{};
    // A copied Prefs would free the same texts a second time; pass the record by address or keep
    // the holder in a unique_ptr.
    ~Prefs() { TABNOT_cell_free_prefs(&record); }
    TABNOT_cell_prefs_t* operator->() { return &record; }
};

// Values every validity check accepts.
void FillValid(TABNOT_cell_prefs_t& prefs) {
    // Fields not named here keep their values. Callers start from zeros, which leaves angle, slant
    // and precision 0, the fit methods empty and the texts null.
    prefs.format = 1;
    prefs.text_font = 1;
    // Exact as a 4-byte real, so a test may compare the stored height with 0.125f.
    prefs.text_height = 0.125;
    prefs.text_aspect_ratio = 1.0;
    prefs.horiz_just = TABNOT_JUST_LEFT;
    prefs.vert_just = TABNOT_JUST_MIDDLE;
    prefs.line_space_factor = 1.0;
    prefs.char_space_factor = 1.0;
    prefs.text_color = TABNOT_COLOR_OF_ENTITY;
    prefs.text_density = TABNOT_WIDTH_OF_ENTITY;
    for (int* line : {prefs.bottom_line_cfw, prefs.right_line_cfw}) {
        line[TABNOT_CFW_COLOR] = TABNOT_COLOR_OF_ENTITY;
        line[TABNOT_CFW_FONT] = TABNOT_FONT_OF_ENTITY;
        line[TABNOT_CFW_WIDTH] = TABNOT_WIDTH_OF_ENTITY;
    }
}

// In the order of recording, with everything recorded so far; a test that checks several cells
// clears the list before each.
std::vector<std::string> CheckTexts() {
    std::vector<std::string> texts;
    for (const auto& message : Host::Recorded().checkMessages) texts.push_back(message.text);
    return texts;
}

std::vector<Tag> Tags(const std::vector<TABNOT_cell*>& cells) {
    std::vector<Tag> tags;
    for (const TABNOT_cell* cell : cells) tags.push_back(cell->GetTag());
    return tags;
}

// Every edit-text reason seen: the cell and its old text as the listener read it.
struct EditLog {
    struct Entry {
        TABNOT_cell* cell;
        // A copy, because the old text need not outlive the call to the listener.
        std::string oldText;
    };
    std::vector<Entry> entries;
    // Static to fit a plain callback pointer. The log arrives as the last argument, the pointer
    // given when the listener was added.
    static int Listen(int, void* data, void* log) {
        const auto* edit = static_cast<TABNOT_cell_edit_text_data_t*>(data);
        static_cast<EditLog*>(log)->entries.push_back(
            {edit->cell, TEXT_convert_to_utf8(edit->old_text)});
        return 0;
    }
};

}  // namespace

// A cell made by its factory in a fully loaded work part; no test may leave a text alive.
class CellTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        // Counted before the cell is made, so a text the factory leaves alive is a leak too.
        liveTexts = TEXT_ask_nm_live_texts();
        part = PART_create_part("cells", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        FillValid(valid.record);
        // 61 is the algorithm version, new enough for the wider set of blanks in compare; the test
        // of the older behaviour makes its own cells of version 50.
        cell = TABNOT_cellFactory::object(part, 61, &valid.record);
    }
    void TearDown() override {
        // The member valid is destroyed after this check, so a text put into it would be counted
        // as leaked.
        EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts) << "texts leaked";
        HostTest::TearDown();
    }
    // In the work part, which a grid built later replaces.
    TABNOT_cell* MakeCell(int algorithmVersion = 61) {
        return TABNOT_cellFactory::object(CONTEXT_ask_work_part(), algorithmVersion, &valid.record);
    }

    std::size_t liveTexts = 0;
    Tag part = NULL_TAG;
    Prefs valid;
    TABNOT_cell* cell = nullptr;
};

// ---- Creation and preferences ------------------------------------------------------------------

TEST_F(CellTest, FactoryMakesAnOccurrencedCellOfTheVersionWithItsPreferences) {
    // Differs from the 61 of the fixture's cell, so a version that is not passed on shows.
    TABNOT_cell* made = MakeCell(50);
    EXPECT_EQ(made->GetOwningPart(), part);
    EXPECT_EQ(made->ask_algorithm_version(), 50);
    EXPECT_TRUE(OCC_is_made_occurrenced(made->GetTag()));
    EXPECT_EQ(made->att_format(), 1);
    EXPECT_EQ(made->att_vert_just(), TABNOT_JUST_MIDDLE);
}

TEST_F(CellTest, PreferencesRoundTripWithRealsReadBackAsTheirNearestFloat) {
    Prefs in;
    FillValid(in.record);
    in->format = 3;
    in->precision = 2;
    in->is_a_formula = true;
    in->zero_display = TABNOT_ZERO_DISPLAY_DASH;
    // Has no exact 4-byte value: it comes back as about 0.1000000015, so the checks below compare
    // with 0.1f widened and not with 0.1.
    in->text_height = 0.1;
    in->text_aspect_ratio = 0.7;
    in->horiz_just = TABNOT_JUST_RIGHT;
    in->vert_just = TABNOT_JUST_BOTTOM;
    in->text_angle = 0.3;
    in->text_slant = 0.2;
    in->is_vertical = true;
    in->strikethru = true;
    in->line_space_factor = 1.1;
    in->char_space_factor = 0.9;
    in->is_hidden = true;
    in->text_color = 42;
    in->text_density = TABNOT_WIDTH_HEAVY;
    in->bottom_line_cfw[TABNOT_CFW_COLOR] = 7;
    in->bottom_line_cfw[TABNOT_CFW_FONT] = TABNOT_FONT_DASHED;
    in->bottom_line_cfw[TABNOT_CFW_WIDTH] = TABNOT_WIDTH_THIN;
    in->right_line_cfw[TABNOT_CFW_COLOR] = 9;
    in->right_line_cfw[TABNOT_CFW_FONT] = TABNOT_FONT_DOTTED;
    in->right_line_cfw[TABNOT_CFW_WIDTH] = TABNOT_WIDTH_NORMAL;
    in->nm_fit_methods = 3;
    in->fit_methods[0] = 3;
    in->fit_methods[1] = 8;
    in->fit_methods[2] = 2;
    // Not plain ASCII and ending in a blank, both of which must survive.
    in->prefix = TEXT_create("Ø ");
    in->suffix = TEXT_create(" mm");
    in->formula_suffix = TEXT_create("+%f");
    in->url = TEXT_create("https://example.invalid/cell");
    in->is_protected = true;

    cell->set_prefs(&in.record);
    Prefs out;
    cell->ask_prefs(&out.record);

    EXPECT_EQ(out->format, 3);
    EXPECT_EQ(out->precision, 2);
    EXPECT_TRUE(out->is_a_formula);
    EXPECT_EQ(out->zero_display, TABNOT_ZERO_DISPLAY_DASH);
    EXPECT_EQ(out->text_font, 1);
    EXPECT_EQ(out->text_height, static_cast<double>(0.1f));
    EXPECT_EQ(out->text_aspect_ratio, static_cast<double>(0.7f));
    EXPECT_EQ(out->horiz_just, TABNOT_JUST_RIGHT);
    EXPECT_EQ(out->vert_just, TABNOT_JUST_BOTTOM);
    EXPECT_EQ(out->text_angle, static_cast<double>(0.3f));
    EXPECT_EQ(out->text_slant, static_cast<double>(0.2f));
    EXPECT_TRUE(out->is_vertical);
    EXPECT_TRUE(out->strikethru);
    EXPECT_EQ(out->line_space_factor, static_cast<double>(1.1f));
    EXPECT_EQ(out->char_space_factor, static_cast<double>(0.9f));
    EXPECT_TRUE(out->is_hidden);
    EXPECT_EQ(out->text_color, 42);
    EXPECT_EQ(out->text_density, TABNOT_WIDTH_HEAVY);
    EXPECT_EQ(std::vector<int>(out->bottom_line_cfw, out->bottom_line_cfw + 3),
              (std::vector<int>{7, TABNOT_FONT_DASHED, TABNOT_WIDTH_THIN}));
    EXPECT_EQ(std::vector<int>(out->right_line_cfw, out->right_line_cfw + 3),
              (std::vector<int>{9, TABNOT_FONT_DOTTED, TABNOT_WIDTH_NORMAL}));
    EXPECT_EQ(out->nm_fit_methods, 3);
    // The array is compared to its full length: slots past the count of three read zero.
    EXPECT_EQ(std::vector<int>(out->fit_methods, out->fit_methods + TABNOT_MAX_FIT_METHODS),
              (std::vector<int>{3, 8, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TEXT_convert_to_utf8(out->prefix), "Ø ");
    EXPECT_EQ(TEXT_convert_to_utf8(out->suffix), " mm");
    EXPECT_EQ(TEXT_convert_to_utf8(out->formula_suffix), "+%f");
    EXPECT_EQ(TEXT_convert_to_utf8(out->url), "https://example.invalid/cell");
    EXPECT_TRUE(out->is_protected);
    EXPECT_TRUE(cell->IsProtected());
    // The record's texts are its own, not the cell's or the input's.
    EXPECT_NE(out->prefix, in->prefix);
    // Unlike the texts of the record, each of these is a text of its own handed to the caller, and
    // Utf8 frees it.
    EXPECT_EQ(Utf8(cell->ask_prefix()), "Ø ");
    EXPECT_EQ(Utf8(cell->ask_suffix()), " mm");
}

// A record the cell holds already stores nothing; one that differs from it in any single field
// must still be stored whole.
TEST_F(CellTest, ARecordDifferingFromTheHeldOneInOneFieldIsStored) {
    using Record = TABNOT_cell_prefs_t;
    // Frees what the field held first, since the prefix already carries a text.
    const auto text = [](TEXT_s*& field, const char* value) {
        TEXT_free(field);
        field = TEXT_create(value);
    };
    const auto utf8 = [](const TEXT_s* field) { return TEXT_convert_to_utf8(field); };
    struct Case {
        const char* field;
        void (*change)(Record&);
        bool (*changed)(const Record&);
    };
    // The new reals are exact in 4 bytes, so they can be compared with ==. Each new value differs
    // from the one held gives, or the second set_prefs would have nothing to store.
    const Case cases[] = {
        {"text_font", [](Record& r) { r.text_font = 2; },
         [](const Record& r) { return r.text_font == 2; }},
        {"text_height", [](Record& r) { r.text_height = 0.25; },
         [](const Record& r) { return r.text_height == 0.25; }},
        {"text_aspect_ratio", [](Record& r) { r.text_aspect_ratio = 0.5; },
         [](const Record& r) { return r.text_aspect_ratio == 0.5; }},
        {"horiz_just", [](Record& r) { r.horiz_just = TABNOT_JUST_RIGHT; },
         [](const Record& r) { return r.horiz_just == TABNOT_JUST_RIGHT; }},
        {"vert_just", [](Record& r) { r.vert_just = TABNOT_JUST_TOP; },
         [](const Record& r) { return r.vert_just == TABNOT_JUST_TOP; }},
        {"text_angle", [](Record& r) { r.text_angle = 0.5; },
         [](const Record& r) { return r.text_angle == 0.5; }},
        {"text_slant", [](Record& r) { r.text_slant = 0.25; },
         [](const Record& r) { return r.text_slant == 0.25; }},
        {"is_vertical", [](Record& r) { r.is_vertical = true; },
         [](const Record& r) { return r.is_vertical; }},
        {"strikethru", [](Record& r) { r.strikethru = true; },
         [](const Record& r) { return r.strikethru; }},
        {"line_space_factor", [](Record& r) { r.line_space_factor = 1.5; },
         [](const Record& r) { return r.line_space_factor == 1.5; }},
        {"char_space_factor", [](Record& r) { r.char_space_factor = 0.5; },
         [](const Record& r) { return r.char_space_factor == 0.5; }},
        {"is_hidden", [](Record& r) { r.is_hidden = true; },
         [](const Record& r) { return r.is_hidden; }},
        {"text_color", [](Record& r) { r.text_color = 5; },
         [](const Record& r) { return r.text_color == 5; }},
        {"text_density", [](Record& r) { r.text_density = TABNOT_WIDTH_HEAVY; },
         [](const Record& r) { return r.text_density == TABNOT_WIDTH_HEAVY; }},
        {"format", [](Record& r) { r.format = 2; }, [](const Record& r) { return r.format == 2; }},
        {"precision", [](Record& r) { r.precision = 3; },
         [](const Record& r) { return r.precision == 3; }},
        {"is_a_formula", [](Record& r) { r.is_a_formula = true; },
         [](const Record& r) { return r.is_a_formula; }},
        {"is_protected", [](Record& r) { r.is_protected = true; },
         [](const Record& r) { return r.is_protected; }},
        {"zero_display", [](Record& r) { r.zero_display = TABNOT_ZERO_DISPLAY_DASH; },
         [](const Record& r) { return r.zero_display == TABNOT_ZERO_DISPLAY_DASH; }},
        {"a fit method", [](Record& r) { r.fit_methods[0] = 3; },
         [](const Record& r) { return r.fit_methods[0] == 3; }},
        {"the number of fit methods",
         [](Record& r) {
             // Count and second method change together: the held record has one method, so the new
             // slot means nothing until the count is 2.
             r.nm_fit_methods = 2;
             r.fit_methods[1] = 8;
         },
         [](const Record& r) { return r.nm_fit_methods == 2 && r.fit_methods[1] == 8; }},
        {"bottom_line_cfw", [](Record& r) { r.bottom_line_cfw[TABNOT_CFW_COLOR] = 7; },
         [](const Record& r) { return r.bottom_line_cfw[TABNOT_CFW_COLOR] == 7; }},
        {"right_line_cfw",
         [](Record& r) { r.right_line_cfw[TABNOT_CFW_WIDTH] = TABNOT_WIDTH_HEAVY; },
         [](const Record& r) { return r.right_line_cfw[TABNOT_CFW_WIDTH] == TABNOT_WIDTH_HEAVY; }},
    };
    const struct {
        const char* field;
        TEXT_s* Record::*member;
    } texts[] = {{"prefix", &Record::prefix},
                 {"suffix", &Record::suffix},
                 {"formula_suffix", &Record::formula_suffix},
                 {"url", &Record::url}};

    // Gives a fresh record for each case, with one fit method and a prefix, so that some changes
    // are measured against filled fields and not just empty ones.
    const auto held = [&] {
        auto record = std::make_unique<Prefs>();
        FillValid(record->record);
        record->record.nm_fit_methods = 1;
        record->record.fit_methods[0] = 2;
        text(record->record.prefix, "a");
        return record;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const auto base = held();
        cell->set_prefs(&base->record);
        c.change(base->record);
        // This second call is the one tested. If the comparison with the held record passed over
        // the changed field, it would take the records for equal and store nothing.
        cell->set_prefs(&base->record);
        Prefs out;
        cell->ask_prefs(&out.record);
        EXPECT_TRUE(c.changed(out.record));
    }
    for (const auto& t : texts) {
        SCOPED_TRACE(t.field);
        const auto base = held();
        cell->set_prefs(&base->record);
        text(base->record.*t.member, "b");
        cell->set_prefs(&base->record);
        Prefs out;
        cell->ask_prefs(&out.record);
        EXPECT_EQ(utf8(out.record.*t.member), "b");
    }
}

TEST_F(CellTest, AnglesAreBroughtIntoZeroToTwoPi) {
    struct Case {
        double angle;
        double expected;
    };
    // -7 lies in the second turn below zero and gains 4π, giving about 5.566; 20 lies in the
    // fourth turn and loses 6π, giving about 1.150. Adding or taking off a single turn would not
    // do.
    const Case cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {-kPi / 2, 3 * kPi / 2},
        {5 * kPi / 2, kPi / 2},
        {2 * kPi, 0.0},
        {-2 * kPi, 0.0},
        {-7.0, 4 * kPi - 7.0},
        {20.0, 20.0 - 6 * kPi},
        {1e6, std::fmod(1e6, 2 * kPi)},
        // Just below 2π (and just below 0) rounds to the 4-byte 2π: that is the angle 0.
        {-1e-9, 0.0},
        {2 * kPi - 1e-9, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Prefs prefs;
        FillValid(prefs.record);
        prefs->text_angle = c.angle;
        cell->set_prefs(&prefs.record);
        const double stored = cell->att_text_angle();
        EXPECT_GE(stored, 0.0);
        // The 4-byte 2π is slightly above the real one, 6.2831855 against 6.2831853, so an angle
        // rounded up to it fails here.
        EXPECT_LT(stored, 2 * kPi);
        EXPECT_FLOAT_EQ(cell->att_text_angle(), static_cast<float>(c.expected));
    }
}

TEST_F(CellTest, AtMostEightFitMethodsAreStored) {
    const int given[10] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2};
    struct Case {
        int count;
        int stored;
    };
    // Counts above eight are cut to eight, and a negative count stands for none.
    const Case cases[] = {{10, 8}, {8, 8}, {3, 3}, {0, 0}, {-2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<int> expected(given, given + c.stored);
        int out[TABNOT_MAX_FIT_METHODS] = {};

        Prefs prefs;
        FillValid(prefs.record);
        prefs->nm_fit_methods = c.count;
        // The record's array has eight slots; a count of 10 claims two more than there are, and
        // these must not be read.
        std::copy_n(given, TABNOT_MAX_FIT_METHODS, prefs->fit_methods);
        cell->set_prefs(&prefs.record);
        EXPECT_EQ(cell->ask_fit_methods(out), c.stored);
        EXPECT_EQ(std::vector<int>(out, out + c.stored), expected);

        // Emptied first, or the second way of setting could pass on the methods that set_prefs
        // left.
        cell->set_fit_methods(0, given);
        cell->set_fit_methods(c.count, given);
        EXPECT_EQ(cell->ask_fit_methods(out), c.stored);
        EXPECT_EQ(std::vector<int>(out, out + c.stored), expected);
    }
}

TEST_F(CellTest, FitMethodOutOfRangeIsReportedButStored) {
    MACH__checking_level = 1;
    const int methods[] = {9};
    cell->set_fit_methods(1, methods);
    Prefs prefs;
    FillValid(prefs.record);
    prefs->nm_fit_methods = 1;
    prefs->fit_methods[0] = 9;
    cell->set_prefs(&prefs.record);

    const auto& assertions = Host::Recorded().assertions;
    // One from each call. The second record holds the same values the cell has by then, and its
    // methods are checked all the same.
    ASSERT_EQ(assertions.size(), 2u);
    EXPECT_NE(
        assertions[0].find(": fit_methods[i] >= 0 && fit_methods[i] <= TABNOT_fit_method_max"),
        std::string::npos);
    EXPECT_NE(assertions[1].find(": prefs->fit_methods[i] >= 0 && "
                                 "prefs->fit_methods[i] <= TABNOT_fit_method_max"),
              std::string::npos);
    EXPECT_EQ(cell->att_fit_methods(), std::vector<std::uint8_t>{9});
}

TEST_F(CellTest, RecordOutOfRangeIsRefusedWithNothingWrittenOrLogged) {
    // A tiny negative height is refused like a large one. NaN is neither below nor above zero, so
    // a test for height < 0 would let it pass.
    for (double height : {-0.5, -1e-30, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(height);
        Prefs bad;
        FillValid(bad.record);
        bad->text_font = 2;  // written first of all: must stay unwritten
        bad->text_height = height;
        bad->nm_fit_methods = 1;
        bad->fit_methods[0] = 4;
        bad->prefix = TEXT_create("x");
        // A logged write would add undo records after the mark, so an unchanged count shows that
        // the refusal came before the first one.
        OM::OM_UNDO_set_mark();
        const std::size_t records = OM::OM_UNDO_ask_nm_records();
        try {
            cell->set_prefs(&bad.record);
            // Reported without leaving the test, so the checks below still tell what was written.
            ADD_FAILURE() << "record accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
        }
        EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records);
        EXPECT_EQ(cell->att_text_font(), 1);
        EXPECT_EQ(cell->att_text_height(), 0.125f);
        EXPECT_TRUE(cell->att_fit_methods().empty());
        EXPECT_EQ(cell->att_prefix(), "");
    }
}

TEST_F(CellTest, ValuesTheAttributesTypeCannotHoldAreRefusedNotWrapped) {
    struct Case {
        const char* name;
        void (*spoil)(TABNOT_cell_prefs_t&);
    };
    // Cut to the width of the attribute, several of these would look valid: in one byte 300
    // becomes 44, 258 becomes 2 and 259 becomes 3, and in two bytes 65537 becomes 1. The range
    // must be tested before the value is narrowed.
    const Case cases[] = {
        {"precision 300", [](TABNOT_cell_prefs_t& p) { p.precision = 300; }},
        {"precision -1", [](TABNOT_cell_prefs_t& p) { p.precision = -1; }},
        {"horizontal justification 258", [](TABNOT_cell_prefs_t& p) { p.horiz_just = 258; }},
        {"vertical justification 256", [](TABNOT_cell_prefs_t& p) { p.vert_just = 256; }},
        {"density 259", [](TABNOT_cell_prefs_t& p) { p.text_density = 259; }},
        {"format 65537", [](TABNOT_cell_prefs_t& p) { p.format = 65537; }},
        {"fit method 257",
         [](TABNOT_cell_prefs_t& p) { p.nm_fit_methods = 1, p.fit_methods[0] = 257; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs bad;
        FillValid(bad.record);
        c.spoil(bad.record);
        try {
            cell->set_prefs(&bad.record);
            ADD_FAILURE() << "record accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
        }
        // These two are still as the cell was made, precision 0 and left justification 1.
        EXPECT_EQ(cell->att_precision(), 0);
        EXPECT_EQ(cell->att_horiz_just(), 1);
    }
    // Inside the type but outside the enumeration: stored, and reported by the check.
    Prefs odd;
    FillValid(odd.record);
    odd->horiz_just = 7;
    cell->set_prefs(&odd.record);
    EXPECT_EQ(cell->att_horiz_just(), 7);
}

TEST_F(CellTest, DisplaySettingsReachTheTextAndBothLines) {
    struct Case {
        const char* what;
        void (*apply)(TABNOT_cell*);
        int color, density, lineColor, lineFont, lineWidth;
    };
    // The values FillValid gives. In the cases they mark what a setter must leave alone.
    constexpr int E = TABNOT_COLOR_OF_ENTITY, F = TABNOT_FONT_OF_ENTITY, W = TABNOT_WIDTH_OF_ENTITY;
    // A colour goes to the text and both lines, and a line width becomes the density of the text
    // too, while a line font stays out of the text. Display data carry all three.
    const Case cases[] = {
        {"colour", [](TABNOT_cell* c) { c->set_color(5); }, 5, W, 5, F, W},
        {"line font", [](TABNOT_cell* c) { c->set_line_font(2); }, E, W, E, 2, W},
        {"line width", [](TABNOT_cell* c) { c->set_line_width(1); }, E, 1, E, F, 1},
        {"display data",
         [](TABNOT_cell* c) {
             c->set_display_data({6, 7, 2, 9, false});
         },
         6, 2, 6, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the valid record, or the settings of one case would show in the next.
        cell->set_prefs(&valid.record);
        c.apply(cell);
        EXPECT_EQ(cell->att_text_color(), c.color);
        EXPECT_EQ(cell->att_text_density(), c.density);
        const std::array<std::int32_t, 3> line{c.lineColor, c.lineFont, c.lineWidth};
        EXPECT_EQ(cell->att_bottom_line_cfw(), line);
        EXPECT_EQ(cell->att_right_line_cfw(), line);
    }
    // The entity's own display data is set too.
    const RM_display_data_t own = RM_ask_display_data(cell);
    EXPECT_EQ(std::vector<int>({own.color, own.font, own.width}), (std::vector<int>{6, 7, 2}));
}

// ---- Texts -------------------------------------------------------------------------------------

class CellTextTest : public CellTest {
protected:
    void SetUp() override {
        CellTest::SetUp();
        // The listener keeps the address of this fixture's log and adds an entry at each notified
        // edit.
        handle = CALLBACK_add_function(TABNOT_ask_callback_reason(TABNOT_cell_edit_text_reason),
                                       &EditLog::Listen, &log);
        // Set without notifying: the log starts empty and the first edit of a test has "old" to
        // report.
        const OwnedText old(TEXT_create("old"));
        cell->set_cell_text_dont_notify(old.get());
    }
    void SetText(const char* text) {
        const OwnedText owned(TEXT_create(text));
        cell->set_cell_text(owned.get());
    }
    EditLog log;
    // Kept so a test can take the recording listener off and put in its own.
    CALLBACK_handle_t handle = 0;
};

TEST_F(CellTextTest, SettingTheTextFiresTheEditReasonOnceWithTheOldText) {
    SetText("new");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].cell, cell);
    EXPECT_EQ(log.entries[0].oldText, "old");
    EXPECT_EQ(Utf8(cell->ask_cell_text()), "new");

    SetText("newer");
    ASSERT_EQ(log.entries.size(), 2u);
    // The old text is taken at each edit; it is not the one from the start.
    EXPECT_EQ(log.entries[1].oldText, "new");
}

TEST_F(CellTextTest, SettingWithoutNotifyingFiresNothing) {
    const OwnedText text(TEXT_create("quiet"));
    cell->set_cell_text_dont_notify(text.get());
    cell->set_cell_text_dont_notify(nullptr);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(Utf8(cell->ask_cell_text()), "");
}

TEST_F(CellTextTest, NoTextIsTheEmptyText) {
    cell->set_cell_text(nullptr);
    // Null is an edit like another: it fires once, with the text it replaces.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].oldText, "old");
    EXPECT_EQ(Utf8(cell->ask_cell_text()), "");
}

TEST_F(CellTextTest, EraseClearsTextAndEvalStringFiringOnce) {
    // Differs from the cell text, so the log shows which of the two is handed on as the old text.
    const OwnedText drawn(TEXT_create("old, drawn"));
    cell->set_eval_string(drawn.get());
    cell->erase();
    // Two texts are cleared, but the reason fires for the cell text alone.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].oldText, "old");
    EXPECT_EQ(Utf8(cell->ask_cell_text()), "");
    EXPECT_EQ(Utf8(cell->ask_eval_string()), "");

    // An empty cell erases the same way.
    cell->erase();
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].oldText, "");
}

TEST_F(CellTextTest, ListenerThatRaisesLeavesTheNewTextAndLeaksNothing) {
    CALLBACK_remove_function(handle);
    CALLBACK_add_function(
        TABNOT_ask_callback_reason(TABNOT_cell_edit_text_reason),
        [](int, void*, void*) -> int { GM_RAISE(Error::ERR_INTERNAL, "listener refuses"); },
        nullptr);
    // The error passes out through set_cell_text. The new text was written before the listener
    // ran, so it stays, and the old text kept for the listener has to be freed while the error
    // passes, which TearDown checks.
    EXPECT_THROW(SetText("new"), Error::Exception);
    EXPECT_EQ(Utf8(cell->ask_cell_text()), "new");
}

// ---- Place in the grid -------------------------------------------------------------------------

class CellGridTest : public CellTest {
protected:
    void SetUp() override {
        CellTest::SetUp();
        // The grid brings its own part, which becomes the work part. The cell of CellTest stays
        // behind, outside the grid, and serves as the loose one.
        grid = BuildGrid({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0}, 1);
    }
    Grid grid;
};

TEST_F(CellGridTest, BodyCellFindsItsRowColumnSectionAndTable) {
    // Row and column differ, so exchanged indices would be noticed.
    TABNOT_cell* body = grid.cell(1, 2);
    EXPECT_EQ(body->ask_row(), grid.rows[1]);
    EXPECT_EQ(body->ask_col(), grid.cols[2]);
    EXPECT_EQ(body->ask_section(), grid.section);
    EXPECT_EQ(body->ask_tabnote(), grid.table);
}

TEST_F(CellGridTest, HeaderCellFindsItsColumnThroughItsPlaceInTheRow) {
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        TABNOT_cell* header = grid.headers[0]->ask_ith_cell(j);
        EXPECT_EQ(header->ask_row(), grid.headers[0]);
        // A column does not list header cells, so the column of one is found by its index in the
        // header row.
        EXPECT_EQ(header->ask_col(), grid.cols[static_cast<std::size_t>(j)]);
        EXPECT_EQ(header->ask_tabnote(), grid.table);
    }
    // A header cell beyond the table's columns has none.
    TABNOT_cell* extra = MakeCell();
    // -1 appends. The header row then has four cells for three columns, and index 3 has no column
    // to match.
    grid.headers[0]->insert_cell(-1, extra);
    EXPECT_EQ(extra->ask_col(), nullptr);
}

TEST_F(CellGridTest, LooseCellAnswersNothing) {
    EXPECT_EQ(cell->ask_row(), nullptr);
    EXPECT_EQ(cell->ask_col(), nullptr);
    EXPECT_EQ(cell->ask_section(), nullptr);
    EXPECT_EQ(cell->ask_tabnote(), nullptr);
    EXPECT_EQ(cell->ask_relative_cell(1, 0), nullptr);
    // Has no table to expand, so it must give up instead of making a column.
    EXPECT_EQ(cell->ask_relative_cell_auto_expand(1, 1), nullptr);
    EXPECT_EQ(cell->ask_relative_cell_in_section(0, 1), nullptr);
}

TEST_F(CellGridTest, RelativeCellsTakeTheColumnOffsetFirst) {
    struct Case {
        int columnOffset, rowOffset;
        int row, col;  // -1: none
    };
    // Counted from cell (1, 1): column offset 1 and row offset -1 lead to row 0, column 2. Taken
    // the other way round they would lead to row 2, column 0, which the next case expects for -1
    // and 1.
    const Case cases[] = {
        {0, 0, 1, 1},  {1, 0, 1, 2},  {0, 1, 2, 1},   {-1, 0, 1, 0},  {0, -1, 0, 1},
        {1, -1, 0, 2}, {-1, 1, 2, 0}, {2, 0, -1, -1}, {0, 2, -1, -1}, {-2, -2, -1, -1},
    };
    TABNOT_cell* middle = grid.cell(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columnOffset << ", " << c.rowOffset);
        TABNOT_cell* expected = c.row < 0 ? nullptr : grid.cell(c.row, c.col);
        EXPECT_EQ(middle->ask_relative_cell(c.columnOffset, c.rowOffset), expected);
        EXPECT_EQ(middle->ask_relative_cell_in_section(c.columnOffset, c.rowOffset), expected);
    }
}

TEST_F(CellGridTest, AutoExpandingNeighbourBeyondTheLastColumnMakesOne) {
    TABNOT_cell* corner = grid.cell(2, 2);
    TABNOT_cell* right = corner->ask_relative_cell_auto_expand(1, 0);
    ASSERT_NE(right, nullptr);
    // One column more than before: an offset of 1 from index 2 needs index 3 and nothing beyond
    // it.
    ASSERT_EQ(grid.table->ask_nm_cols(), 4);
    EXPECT_EQ(right, grid.rows[2]->ask_ith_cell(3));
    EXPECT_EQ(right->ask_col(), grid.table->ask_ith_col(3));
}

TEST_F(CellGridTest, ReplacedCellTakesTheSamePlaceInRowAndColumn) {
    TABNOT_cell* old = grid.cell(1, 2);
    TABNOT_cell* replacement = MakeCell();
    old->replace_cell(replacement);
    EXPECT_EQ(grid.rows[1]->ask_ith_cell(2), replacement);
    // The column knows its cells by row, so the replacement has to take index 1 there, separately
    // from index 2 in the row.
    EXPECT_EQ(grid.cols[2]->ask_ith_cell(1), replacement);
    EXPECT_EQ(old->ask_row(), nullptr);
    EXPECT_EQ(old->ask_col(), nullptr);

    TABNOT_cell* header = grid.headers[0]->ask_ith_cell(1);
    TABNOT_cell* newHeader = MakeCell();
    header->replace_cell(newHeader);
    EXPECT_EQ(grid.headers[0]->ask_ith_cell(1), newHeader);
    // Still the three body cells: replacing a header cell must not add it to the column.
    EXPECT_EQ(grid.cols[1]->ask_nm_cells(), 3);
}

// ---- Merge-set basics --------------------------------------------------------------------------

TEST_F(CellGridTest, MergeChildFindsItsParentAndLeavesWithoutRepair) {
    TABNOT_cell* parent = grid.cell(0, 0);
    TABNOT_cell* a = grid.cell(0, 1);
    TABNOT_cell* b = grid.cell(0, 2);
    TABNOT_cell* c = grid.cell(1, 0);
    // Not a rectangle: the call takes the children as given, and the cells leave the set below
    // without its shape being put right.
    parent->assign_merged_cell_children({a->GetTag(), b->GetTag(), c->GetTag()});

    EXPECT_TRUE(parent->is_merge_parent());
    EXPECT_FALSE(parent->is_merge_child());
    EXPECT_EQ(parent->ask_merge_parent(), nullptr);
    for (TABNOT_cell* child : {a, b, c}) {
        EXPECT_TRUE(child->is_merge_child());
        EXPECT_FALSE(child->is_merge_parent());
        EXPECT_EQ(child->ask_merge_parent(), parent);
    }
    EXPECT_EQ(grid.cell(2, 2)->ask_merge_parent(), nullptr);

    // The parent drops this child and keeps the rest in order.
    b->remove_from_merge_set_no_repair();
    EXPECT_EQ(Tags(parent->ask_merged_cell_children()),
              (std::vector<Tag>{a->GetTag(), c->GetTag()}));
    EXPECT_FALSE(b->is_merge_child());

    // When the parent leaves, the set is gone, and a is no longer a child although nothing was
    // called on it.
    parent->remove_from_merge_set_no_repair();
    EXPECT_FALSE(parent->is_merge_parent());
    EXPECT_FALSE(a->is_merge_child());
}

TEST_F(CellGridTest, DeletedChildLeavesTheMergeSet) {
    TABNOT_cell* parent = grid.cell(0, 0);
    TABNOT_cell* loose = MakeCell();
    TABNOT_cell* kept = MakeCell();
    parent->assign_merged_cell_children({loose->GetTag(), kept->GetTag()});
    // Taken now, since the cell must not be touched after its deletion.
    const Tag gone = loose->GetTag();

    OM_delete_object(gone);

    EXPECT_EQ(Tags(parent->ask_merged_cell_children()), std::vector<Tag>{kept->GetTag()});
    // Stays false if the host has no such record, which the loop alone would let pass.
    bool answered = false;
    for (const auto& deletion : Host::Recorded().referenceDeletions) {
        if (deletion.referrer == parent->GetTag() && deletion.deleted == gone) {
            EXPECT_EQ(deletion.attribute, 6001u);
            EXPECT_EQ(deletion.action, OM::REFERENCE_ACTION_REMOVED);
            answered = true;
        }
    }
    EXPECT_TRUE(answered);
}

// ---- Out-of-date state and load ----------------------------------------------------------------

TEST_F(CellGridTest, ChangedReferencesMarkOnlyAPlainTableOutOfDate) {
    grid.cell(0, 0)->UpdateOutOfDateStatus();
    EXPECT_TRUE(grid.table->att_m_outOfDateFlag());

    const Grid sub = BuildGrid({1.0}, {1.0}, 0, RowColTest::SubTableClassId);
    sub.cell(0, 0)->UpdateOutOfDateStatus();
    EXPECT_FALSE(sub.table->att_m_outOfDateFlag());

    const Grid loading = BuildGrid({1.0}, {1.0});
    // References also change while a part loads; that says nothing about the table being out of
    // date, so it stays unmarked.
    PART_set_fully_loaded(loading.part, false);
    loading.cell(0, 0)->UpdateOutOfDateStatus();
    EXPECT_FALSE(loading.table->att_m_outOfDateFlag());
}

TEST_F(CellTest, CellDrawingAPendingReferenceIsLoggedForUpdateAfterLoad) {
    struct Case {
        const char* evalString;
        bool logged;
    };
    // The "<!REF" control makes the cell wait for an update; "<F2>" is a control too but asks for
    // none.
    for (const Case& c : {Case{"<!REF x>12", true}, Case{"12 <F2>", false}, Case{"", false}}) {
        SCOPED_TRACE(c.evalString);
        // A new cell each time, so a cell logged in one case cannot pass for logged in the next.
        TABNOT_cell* loaded = MakeCell();
        const OwnedText text(TEXT_create(c.evalString));
        loaded->set_eval_string(text.get());
        loaded->post_load();
        EXPECT_EQ(UPDATE_is_object_logged(loaded->GetTag()), c.logged);
    }
}

// ---- Comparison --------------------------------------------------------------------------------

TEST_F(CellTest, ComparisonFollowsTheFormatsNumberAndTextRules) {
    struct Case {
        int format;
        const char* first;
        int otherFormat;
        const char* second;
        int expected;  // the sign
    };
    // Two number formats compare by value, 12 above 9; otherwise the bytes decide, "1" before "9".
    // The leading number counts, so 5-3 is 5 and beats 4. Ten to the 14th has 15 digits and is
    // compared as bytes, ten to the 13th still as a number. Dates use the first number alone: 3
    // Mar equals 3 Jan. In text, a closed "<F2>" is skipped, but the "<" of "a<b" is a character;
    // a wide blank is dropped at the end and kept inside.
    const Case cases[] = {
        // numbers in number formats, text elsewhere
        {3, "12", 3, "9", 1},
        {1, "12", 1, "9", -1},
        {3, "12", 2, "9", -1},
        {10, "-5", 10, "3", -1},
        {3, "5-3", 3, "4", 1},
        {3, "2.5 kg", 3, "10 kg", -1},
        // numbers too close or too long to tell apart compare as bytes
        {3, "1", 3, "1.0000000000001", -1},
        {3, "9.99999999999999", 3, "10", 1},
        {3, "01", 3, "1", -1},
        {3, "100000000000000", 3, "99", -1},
        {3, "10000000000000", 3, "99", 1},
        {3, "1,5", 3, "1,7", -1},
        // leading day numbers of dates
        {14, "10/01", 14, "9/02", 1},
        {21, "9:30", 21, "10:15", -1},
        {14, "3 Mar", 14, "3 Jan", 0},
        // control sequences, "$" pairs and trailing blanks do not count
        {1, "<F2>abc<F1>", 1, "abc", 0},
        {1, "$sa", 1, "a", 0},
        {1, "$$$xa", 1, "a", 0},
        {1, "ab$", 1, "ab", 0},
        {1, "ab   ", 1, "ab", 0},
        {1, "ab <F2>", 1, "ab", 0},
        {1, "a<b", 1, "a", 1},
        {1, "a\u3000", 1, "a", 0},
        {1, "a\u2005\u202E", 1, "a", 0},
        {1, "a\u2003b", 1, "a b", 1},
    };
    // One pair of cells serves the whole table; format and eval string of both are set anew in
    // each case.
    TABNOT_cell* other = MakeCell();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " \"" << c.first << "\" / " << c.otherFormat
                                        << " \"" << c.second << "\"");
        cell->store_format(static_cast<std::int16_t>(c.format));
        other->store_format(static_cast<std::int16_t>(c.otherFormat));
        const OwnedText first(TEXT_create(c.first));
        const OwnedText second(TEXT_create(c.second));
        cell->set_eval_string(first.get());
        other->set_eval_string(second.get());
        const int result = cell->compare(other);
        // Cut down to the sign, as the cases do not lay down the size of the result.
        EXPECT_EQ((result > 0) - (result < 0), c.expected);
        // A sort needs the answer to turn round with the cells, and equal cells to be equal both
        // ways.
        const int reverse = other->compare(cell);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected);
    }
}

TEST_F(CellTest, BeforeVersion51OnlyTheSpaceIsABlank) {
    TABNOT_cell* old = MakeCell(50);
    TABNOT_cell* plain = MakeCell(50);
    // Ends in a wide blank. For version 50 it is a character, so the text is longer than "a" and
    // comes after it; the cases above, with version 61, take the same two texts as equal.
    const OwnedText wide(TEXT_create("a\u3000"));
    const OwnedText spaced(TEXT_create("a  "));
    const OwnedText bare(TEXT_create("a"));
    old->set_eval_string(wide.get());
    plain->set_eval_string(bare.get());
    EXPECT_GT(old->compare(plain), 0);
    old->set_eval_string(spaced.get());
    EXPECT_EQ(old->compare(plain), 0);
    EXPECT_GT(cell->compare(nullptr), 0);
}

// ---- Validity ----------------------------------------------------------------------------------

TEST_F(CellTest, ValidCellReportsNothing) {
    cell->check_validity();
    EXPECT_TRUE(CheckTexts().empty());
}

TEST_F(CellTest, ValidityFindingsAreReportedAsWritten) {
    struct Case {
        const char* what;
        void (*spoil)(TABNOT_cell*);
        std::vector<std::string> messages;
    };
    // The wording is compared exactly, numbers included: -2 is reported in unsigned form, 2^32 - 2
    // = 4294967294. -1 stands for the entity's own value and is accepted for the font of a line.
    const Case cases[] = {
        {"aspect ratio 0",
         [](TABNOT_cell* c) { c->store_text_aspect_ratio(0); },
         {"Text aspect ratio must be greater than zero."}},
        {"horizontal 4",
         [](TABNOT_cell* c) { c->store_horiz_just(4); },
         {"Horizontal justification out of valid range."}},
        {"vertical 0",
         [](TABNOT_cell* c) { c->store_vert_just(0); },
         {"Vertical justification out of valid range."}},
        {"line space",
         [](TABNOT_cell* c) { c->store_line_space_factor(-0.5f); },
         {"Line space factor must be greater than or equal to zero."}},
        {"character space",
         [](TABNOT_cell* c) { c->store_char_space_factor(-0.5f); },
         {"Character space factor must be greater than zero."}},
        {"fit methods",
         [](TABNOT_cell* c) {
             // Two of the three are out of range, and each gives a message of its own; 1 passes in
             // silence.
             const int methods[] = {9, 1, 12};
             c->set_fit_methods(3, methods);
         },
         {"Fit methods outside of valid range.", "Fit methods outside of valid range."}},
        {"font",
         [](TABNOT_cell* c) { c->store_text_font(7); },
         {"Text font(7) outside of valid range."}},
        {"colour 218",
         [](TABNOT_cell* c) { c->store_text_color(218); },
         {"Text color outside of valid range."}},
        {"density 5",
         [](TABNOT_cell* c) { c->store_text_density(5); },
         {"Text density(5) outside of valid range."}},
        {"format 25",
         [](TABNOT_cell* c) { c->store_format(25); },
         {"Format outside of valid range."}},
        {"format 0",
         [](TABNOT_cell* c) { c->store_format(0); },
         {"Format outside of valid range."}},
        {"zero display",
         [](TABNOT_cell* c) { c->store_zero_display(3); },
         {"Zero display outside of valid range."}},
        {"bottom colour",
         [](TABNOT_cell* c) { c->store_bottom_line_cfw(0, 218); },
         {"Bottom line(218) color outside of valid range."}},
        {"bottom font",
         [](TABNOT_cell* c) { c->store_bottom_line_cfw(1, -2); },
         {"Bottom line(4294967294) font outside of valid range."}},
        {"bottom width",
         [](TABNOT_cell* c) { c->store_bottom_line_cfw(2, 4); },
         {"Bottom line width(4) outside of valid range."}},
        {"right colour",
         [](TABNOT_cell* c) { c->store_right_line_cfw(0, -2); },
         {"Right line color(4294967294) outside of valid range."}},
        {"right font",
         [](TABNOT_cell* c) { c->store_right_line_cfw(1, 9); },
         {"Right line font(9) outside of valid range."}},
        {"right width",
         [](TABNOT_cell* c) { c->store_right_line_cfw(2, 4); },
         {"Right line width(4) outside of valid range."}},
        {"bottom font of the entity", [](TABNOT_cell* c) { c->store_bottom_line_cfw(1, -1); }, {}},
        {"null merge children",
         [](TABNOT_cell* c) {
             // Two null children give one message, unlike the fit methods above.
             c->assign_merged_cell_children({NULL_TAG, NULL_TAG});
         },
         {"If merged_cell_children is non-NULL, then each element must be non-NULL."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh valid cell, so a case reports nothing that an earlier one spoiled.
        TABNOT_cell* checked = MakeCell();
        c.spoil(checked);
        // Cleared after spoiling, so what is left comes from check_validity alone.
        Host::Recorded().checkMessages.clear();
        checked->check_validity();
        EXPECT_EQ(CheckTexts(), c.messages);
        for (const auto& message : Host::Recorded().checkMessages) {
            EXPECT_EQ(message.object, checked->GetTag());
            EXPECT_EQ(message.severity, 5);
        }
    }
}

TEST_F(CellTest, NothingIsCheckedWhileThePartLoads) {
    // Format 0 is a finding in a loaded part, as the cases above show, so the silence below is due
    // to the load state.
    cell->store_format(0);
    PART_set_fully_loaded(part, false);
    cell->check_validity();
    EXPECT_TRUE(CheckTexts().empty());
}

TEST_F(CellGridTest, MergeChildOfAnotherSectionIsReportedOncePerChild) {
    TABNOT_cell* parent = grid.cell(0, 0);
    TABNOT_cell* sameSection = grid.cell(0, 1);
    // Made for the table but put into no section, so the section of its cells is not the parent's.
    TABNOT_row* elsewhere = TABNOT_rowFactory::object(grid.table->GetTag(), 1.0);
    TABNOT_cell* outside1 = MakeCell();
    TABNOT_cell* outside2 = MakeCell();
    elsewhere->insert_cell(-1, outside1);
    elsewhere->insert_cell(-1, outside2);
    // Gives the parent values that pass each check, which keeps other findings out of the list.
    parent->set_prefs(&valid.record);
    // One child shares the section and is not reported; each of the other two is, which gives the
    // message twice.
    parent->assign_merged_cell_children(
        {sameSection->GetTag(), outside1->GetTag(), outside2->GetTag()});

    Host::Recorded().checkMessages.clear();
    parent->check_validity();
    const std::string message =
        "Referenced merged cell children cells must belong to the same section as this cell.";
    EXPECT_EQ(CheckTexts(), (std::vector<std::string>{message, message}));
}
