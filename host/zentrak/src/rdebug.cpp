/*
 * Keeps the debug tokens that callers register and the set of flags that are switched on, together
 * in one heap-held state. Tokens and flags are independent: setting or asking a flag does not look
 * at the registered tokens. A session reset replaces the whole state with an empty one.
 */
#include "zentrak/rdebug.hpp"

#include <unordered_set>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct State {
    std::vector<std::string> tokens;
    std::unordered_set<std::string> tokenSet;
    std::unordered_set<std::string> flagsOn;
};

// Never destroyed: other libraries' static objects may still call in at exit.
State& S() {
    static State& state = *new State;
    return state;
}

void Reset() { S() = State{}; }

const bool kResetRegistered = (Orvik::Host::AddSessionReset(&Reset), true);

}  // namespace

void RDEBUG_register_token(const char* name) {
    if (!name) GM_INTERNAL("RDEBUG_register_token: no token name");
    // The set tells whether the name is new and the vector keeps registration order, so a repeated
    // name is listed once.
    if (S().tokenSet.insert(name).second) S().tokens.emplace_back(name);
}

bool RDEBUG_ask_flag(const char* name) { return name && S().flagsOn.count(name) != 0; }

void RDEBUG_set_flag_for_test(const char* name, bool value) {
    if (!name) GM_INTERNAL("RDEBUG_set_flag_for_test: no flag name");
    if (value) {
        S().flagsOn.insert(name);
    } else {
        S().flagsOn.erase(name);
    }
}

const std::vector<std::string>& RDEBUG_ask_registered_tokens() { return S().tokens; }
