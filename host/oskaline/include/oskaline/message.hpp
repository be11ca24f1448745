#pragma once
// The host's message service: prompts the user may answer or suppress by their key.
#include <string>
#include <vector>

// Asks the user with the prompt under the key (the key remembers a "don't ask again" choice) and
// answers the button pressed: -2 for OK (go on), -3 for Cancel. The stand-in records each call
// and answers what a test set, -2 unless set.
int MT_user_controlled_message(const char* key, int kind, const char* title, const char* text,
                               bool cancelButton, int defaultButton);

struct MT_message_call_t {
    std::string key;
    int kind = 0;
    std::string title;
    std::string text;
    bool cancel_button = false;
    int default_button = 0;
};
const std::vector<MT_message_call_t>& MT_user_controlled_messages_for_test();
void MT_set_user_controlled_answer_for_test(int answer);
