/*
 * Feeds keyword lists to the reader of the cell defaults and compares the method numbers it stores
 * and the notes it records with the expected ones. Keywords are taken from left to right; an
 * unknown one is noted and skipped, and one past the eighth ends the reading.
 */
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "zentrak/session.hpp"

namespace {

class TableFitMethodDefaultsTest : public HostTest {};

// The note quotes everything from the bad keyword on, so "wrap bad1 bad2" gives one for "bad1
// bad2" and another for "bad2".
std::string Invalid(const char* rest) {
    return std::string("Invalid fit method ") + rest + " specified in customer defaults file";
}

// One such note covers the whole rest: after eight methods, "bogus wrap" is not also reported as
// invalid.
std::string TooMany(const char* rest) {
    return std::string("Max number of fit methods (8) exceeded in customer defaults file.  \"") +
           rest + "\" ignored";
}

const char kAllEight[] =
    "truncate auto_size_column auto_size_row remove_spaces abbreviate wrap auto_size_text "
    "overwrite_border";

TEST_F(TableFitMethodDefaultsTest, KeywordListsGiveMethodsAndNotes) {
    struct Case {
        std::string value;
        std::vector<int> methods;
        std::vector<std::string> notes;
    };
    // A keyword matches by its beginning, so "wrapped" counts as wrap, and repeats are kept.
    const Case cases[] = {
        {"wrap truncate auto_size_row", {3, 8, 6}, {}},
        {"wrap   truncate \t auto_size_row  ", {3, 8, 6}, {}},
        {"  wrap", {3}, {}},
        {"wrapped", {3}, {}},
        {"wrap wrap", {3, 3}, {}},
        {kAllEight, {8, 7, 6, 5, 4, 3, 2, 1}, {}},
        {std::string(kAllEight) + "   ", {8, 7, 6, 5, 4, 3, 2, 1}, {}},
        {"bogus wrap", {3}, {Invalid("bogus wrap")}},
        {"wrap bad1 bad2", {3}, {Invalid("bad1 bad2"), Invalid("bad2")}},
        {"autosize_row", {}, {Invalid("autosize_row")}},
        {std::string(kAllEight) + " wrap", {8, 7, 6, 5, 4, 3, 2, 1}, {TooMany("wrap")}},
        {std::string(kAllEight) + "  bogus wrap",
         {8, 7, 6, 5, 4, 3, 2, 1},
         {TooMany("bogus wrap")}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Also clears the recorded notes, which would otherwise add up over the cases.
        Orvik::Host::ResetSession();
        cdUI_set_default_for_test("Drafting_tabnoteCellFitMethods", c.value.c_str());

        TABNOT_cell_prefs_t prefs;
        TABNOT_cell_ask_customer_defaults(&prefs);
        const std::vector<int> methods(prefs.fit_methods, prefs.fit_methods + prefs.nm_fit_methods);
        EXPECT_EQ(methods, c.methods);
        for (int i = prefs.nm_fit_methods; i < TABNOT_MAX_FIT_METHODS; ++i) {
            EXPECT_EQ(prefs.fit_methods[i], 0) << "unused entry " << i;
        }
        std::vector<std::string> notes;
        for (const auto& note : Orvik::Host::Recorded().notes) notes.push_back(note.text);
        EXPECT_EQ(notes, c.notes);
    }
}

// Unlike the empty string among the cases above, no key is planted here; the leftover count and
// method must still go, without a note.
TEST_F(TableFitMethodDefaultsTest, AbsentKeyGivesNoMethods) {
    TABNOT_cell_prefs_t prefs;
    prefs.nm_fit_methods = 2;
    prefs.fit_methods[0] = 3;
    TABNOT_cell_ask_customer_defaults(&prefs);
    EXPECT_EQ(prefs.nm_fit_methods, 0);
    EXPECT_EQ(prefs.fit_methods[0], 0);
    EXPECT_TRUE(Orvik::Host::Recorded().notes.empty());
}

}  // namespace
