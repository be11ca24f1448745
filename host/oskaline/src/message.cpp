/*
 * Records each prompt in call order and returns the preset answer, without asking anyone. Calls
 * and answer share one state, so a session reset empties the record and restores -2.
 */
#include "oskaline/message.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    std::vector<MT_message_call_t> calls;
    int answer = -2;
};
State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

}  // namespace

int MT_user_controlled_message(const char* key, int kind, const char* title, const char* text,
                               bool cancelButton, int defaultButton) {
    // Null strings are stored as empty, because building a std::string from a null pointer is
    // undefined.
    Get().calls.push_back(
        {key ? key : "", kind, title ? title : "", text ? text : "", cancelButton, defaultButton});
    return Get().answer;
}

const std::vector<MT_message_call_t>& MT_user_controlled_messages_for_test() { return Get().calls; }

void MT_set_user_controlled_answer_for_test(int answer) { Get().answer = answer; }
