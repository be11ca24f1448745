#pragma once
#include <string>
#include <vector>

// The host's debug tokens and flags. Flags are off unless a test turns them on; registering a
// token turns nothing on. Both last until the session resets.

void RDEBUG_register_token(const char* name);
bool RDEBUG_ask_flag(const char* name);
void RDEBUG_set_flag_for_test(const char* name, bool value);
// In the order first registered, each once.
const std::vector<std::string>& RDEBUG_ask_registered_tokens();
