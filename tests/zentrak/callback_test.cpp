/*
 * Drives the callback registry from end to end: a reason name becomes a number, listeners are
 * added under that number, and calling the list hands one data pointer to them in turn. The small
 * listeners below write what they saw into that data, a string or a count, so a test reads the
 * order and number of calls from a local variable. The registry belongs to the session: after
 * ResetSession a test must register its reasons again before adding listeners, because the old
 * numbers and handles no longer stand for anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"

namespace {

// Each listener appends its user data (a label) to the string passed as data.
int AppendLabel(int, void* data, void* userData) {
    *static_cast<std::string*>(data) += static_cast<const char*>(userData);
    // Zero keeps this listener out of the list's answer, which is the first non-zero result.
    return 0;
}

// Counts the call in the data and answers the int its user data points to.
int CountAndAnswer(int, void* data, void* userData) {
    // The data must point to an int here, so this listener cannot share a list with AppendLabel,
    // which takes it for a string.
    ++*static_cast<int*>(data);
    return *static_cast<const int*>(userData);
}

// The listeners that change the list while it is being called.
struct Edits {
    CALLBACK_handle_t toRemove = 0;
    int reason = 0;
};

// Edits the list from inside its own call, then marks its turn with "e". The user data must point
// to an Edits that stays alive as long as the list may be called.
int RemoveAndAdd(int, void* data, void* userData) {
    auto* edits = static_cast<Edits*>(userData);
    CALLBACK_remove_function(edits->toRemove);
    CALLBACK_add_function(edits->reason, AppendLabel, const_cast<char*>("+"));
    *static_cast<std::string*>(data) += "e";
    return 0;
}

int ResetTheSession(int, void*, void*) {
    Orvik::Host::ResetSession();
    return 0;
}

}  // namespace

// The numbering test expects its first reason to get 1, so each test has to start with no reason
// registered.
class CallbackTest : public BareHostTest {};

TEST_F(CallbackTest, ReasonsAreNumberedFromOneInOrderOfFirstRegistration) {
    EXPECT_EQ(CALLBACK_add_reason("TABNOT_pre_update_reason"), 1);
    EXPECT_EQ(CALLBACK_add_reason("TABNOT_post_update_reason"), 2);
    // A repeated name gives back its old number and uses up no new one, so the next new name gets
    // 3.
    EXPECT_EQ(CALLBACK_add_reason("TABNOT_pre_update_reason"), 1);
    EXPECT_EQ(CALLBACK_add_reason("PLIST_post_create_reason"), 3);
    // One buffer asked again with another name in it: that name's reason.
    char buffer[32] = "TABNOT_post_update_reason";
    EXPECT_EQ(CALLBACK_add_reason(buffer), 2);
    // The address stays the same while the text changes: a lookup that remembered the pointer
    // instead of comparing the text would still answer 2.
    std::strcpy(buffer, "TABNOT_pre_update_reason");
    EXPECT_EQ(CALLBACK_add_reason(buffer), 1);
    EXPECT_STREQ(CALLBACK_ask_reason_name(2), "TABNOT_post_update_reason");
    // Three reasons exist, so 1 to 3 are valid and 0 and 4 lie just outside.
    for (int unknown : {0, -1, 4}) EXPECT_EQ(CALLBACK_ask_reason_name(unknown), nullptr);
    EXPECT_THROW(CALLBACK_add_reason(nullptr), Orvik::Error::Exception);

    Orvik::Host::ResetSession();
    EXPECT_EQ(CALLBACK_ask_reason_name(1), nullptr);
    // This name was number 3 before the reset; getting 1 shows that the numbering starts over.
    EXPECT_EQ(CALLBACK_add_reason("PLIST_post_create_reason"), 1);
}

TEST_F(CallbackTest, ListenersRunInOrderAddedAndSeeEachOthersChanges) {
    const int reason = CALLBACK_add_reason("TABNOT_cell_post_update_reason");
    const int other = CALLBACK_add_reason("TABNOT_add_row_reason");
    CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("a"));
    // An "X" in the result would show that the lists of two reasons are mixed.
    CALLBACK_add_function(other, AppendLabel, const_cast<char*>("X"));
    const CALLBACK_handle_t b = CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("b"));
    CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("c"));

    std::string seen;
    EXPECT_EQ(CALLBACK_call_list(reason, &seen), 0);
    EXPECT_EQ(seen, "abc");

    CALLBACK_remove_function(b);
    // The second removal of the same handle finds nothing and must leave "a" and "c" in place.
    CALLBACK_remove_function(b);
    seen.clear();
    CALLBACK_call_list(reason, &seen);
    EXPECT_EQ(seen, "ac");

    Orvik::Host::ResetSession();
    // Registered again so that the empty result comes from a known reason without listeners, not
    // from an unknown number.
    const int again = CALLBACK_add_reason("TABNOT_cell_post_update_reason");
    seen.clear();
    EXPECT_EQ(CALLBACK_call_list(again, &seen), 0);
    EXPECT_EQ(seen, "");
}

TEST_F(CallbackTest, ListenerIsToldItsReason) {
    // Takes number 1, so the reason under test is 2 and cannot be confused with a fixed 1 or with
    // the initial 0 of the result.
    CALLBACK_add_reason("TABNOT_pre_update_reason");
    const int reason = CALLBACK_add_reason("TABNOT_post_update_reason");
    // The lambda captures nothing, so it converts to the plain function pointer that the registry
    // takes.
    const auto record = [](int told, void* data, void*) {
        *static_cast<int*>(data) = told;
        return 0;
    };
    CALLBACK_add_function(reason, record, nullptr);
    int told = 0;
    CALLBACK_call_list(reason, &told);
    EXPECT_EQ(told, reason);
}

// For the results 0, 7, 9 the answer is 7 and the count is 3: a non-zero result is remembered but
// does not stop the listeners after it. A negative result counts as non-zero, and an empty list
// answers 0.
TEST_F(CallbackTest, AnswersTheFirstNonZeroResultAfterCallingEveryone) {
    struct Case {
        std::vector<int> results;
        int answer;
    };
    const Case cases[] = {{{}, 0}, {{0, 0}, 0}, {{0, 7, 9}, 7}, {{-3, 0, 5}, -3}};
    for (const Case& c : cases) {
        // Without the reset the listeners of the earlier cases would still be in the list and add
        // to the count.
        Orvik::Host::ResetSession();
        const int reason = CALLBACK_add_reason("PLIST_pre_remove_row_reason");
        // Taken by reference because the listener is given the element's address; a copy made by
        // the loop would be gone before the list is called.
        for (const int& result : c.results) {
            CALLBACK_add_function(reason, CountAndAnswer, const_cast<int*>(&result));
        }
        int calls = 0;
        EXPECT_EQ(CALLBACK_call_list(reason, &calls), c.answer);
        EXPECT_EQ(calls, static_cast<int>(c.results.size()));
    }
}

TEST_F(CallbackTest, ListenerMayChangeTheListWhileItIsCalled) {
    const int reason = CALLBACK_add_reason("TABNOT_remove_row_reason");
    Edits edits{0, reason};
    // The registry is given the address of edits, so the handle stored in it by the next statement
    // is there when the listener runs.
    CALLBACK_add_function(reason, RemoveAndAdd, &edits);
    edits.toRemove = CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("x"));
    CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("z"));

    std::string seen;
    CALLBACK_call_list(reason, &seen);
    EXPECT_EQ(seen, "ez");  // x removed before its turn; "+" added for the next call only
    seen.clear();
    // Now toRemove names a listener that is already gone, and a second "+" is added but waits, so
    // just the one from the first call runs.
    CALLBACK_call_list(reason, &seen);
    EXPECT_EQ(seen, "ez+");
}

TEST_F(CallbackTest, ListenerResettingTheSessionEndsTheCall) {
    const int reason = CALLBACK_add_reason("TABNOT_cell_post_log_reason");
    CALLBACK_add_function(reason, ResetTheSession, nullptr);
    CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("late"));
    std::string seen;
    // The call has to notice that its list is gone and stop with 0 instead of going on to "late".
    EXPECT_EQ(CALLBACK_call_list(reason, &seen), 0);
    EXPECT_EQ(seen, "");
}

// If handles started over after a reset, the first one of each session would be equal, and
// removing the stale one would take away "b".
TEST_F(CallbackTest, HandlesStayUniqueAcrossResets) {
    const int reason = CALLBACK_add_reason("TABNOT_add_row_reason");
    const CALLBACK_handle_t stale =
        CALLBACK_add_function(reason, AppendLabel, const_cast<char*>("a"));
    Orvik::Host::ResetSession();
    const int again = CALLBACK_add_reason("TABNOT_add_row_reason");
    const CALLBACK_handle_t fresh =
        CALLBACK_add_function(again, AppendLabel, const_cast<char*>("b"));
    EXPECT_NE(fresh, stale);
    CALLBACK_remove_function(stale);
    std::string seen;
    CALLBACK_call_list(again, &seen);
    EXPECT_EQ(seen, "b");
}

TEST_F(CallbackTest, UnknownReasonsAndMissingFunctions) {
    const int reason = CALLBACK_add_reason("PLIST_delete_reason");
    for (int unknown : {0, -1, reason + 1}) {
        EXPECT_THROW(CALLBACK_add_function(unknown, AppendLabel, nullptr), Orvik::Error::Exception);
        // Null data is enough, since no listener runs that could read it.
        EXPECT_EQ(CALLBACK_call_list(unknown, nullptr), 0);
        EXPECT_FALSE(CALLBACK_has_functions(unknown));
    }
    EXPECT_THROW(CALLBACK_add_function(reason, nullptr, nullptr), Orvik::Error::Exception);
}

TEST_F(CallbackTest, AReasonHasFunctionsWhileAListenerIsAdded) {
    const int reason = CALLBACK_add_reason("TABNOT_pre_update_reason");
    EXPECT_FALSE(CALLBACK_has_functions(reason));
    const CALLBACK_handle_t first = CALLBACK_add_function(reason, AppendLabel, nullptr);
    // The same function with the same user data makes a second entry with its own handle, so
    // removing the first leaves this one.
    const CALLBACK_handle_t second = CALLBACK_add_function(reason, AppendLabel, nullptr);
    CALLBACK_remove_function(first);
    EXPECT_TRUE(CALLBACK_has_functions(reason));
    CALLBACK_remove_function(second);
    EXPECT_FALSE(CALLBACK_has_functions(reason));
}
