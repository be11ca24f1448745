#pragma once
#include <cstdint>

// The host's callback service: named reasons, each with listeners called in the order added.
// Reasons and listeners last until the session resets.

using CALLBACK_function_t = int (*)(int reason, void* data, void* userData);
// Never 0 and never reused within the process, so a handle kept past a reset removes nothing.
using CALLBACK_handle_t = std::uint64_t;

// Reasons are numbered from 1 in the order first registered; a name registered again answers
// its existing number.
int CALLBACK_add_reason(const char* name);
// Null for a number never given out.
const char* CALLBACK_ask_reason_name(int reason);
CALLBACK_handle_t CALLBACK_add_function(int reason, CALLBACK_function_t function, void* userData);
// A handle that names no listener is ignored.
void CALLBACK_remove_function(CALLBACK_handle_t handle);
// Whether a call of the reason now would reach any listener: work done only for listeners to
// see can be left out when none is there.
bool CALLBACK_has_functions(int reason);
// Calls every listener of the reason in the order added, each with the same data, which it may
// change. A listener removed by an earlier one is skipped; one added during the call waits for
// the next call. Answers the first non-zero result of a listener, else 0; a reason without
// listeners, or one never registered, answers 0.
int CALLBACK_call_list(int reason, void* data);
