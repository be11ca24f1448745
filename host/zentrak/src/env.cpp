/*
 * Answers variable lookups from a process-wide table that ENV_set_variable_for_test fills and a
 * session reset empties; the real process environment is not consulted.
 */
#include "zentrak/env.hpp"

#include <string>
#include <unordered_map>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

// Never destroyed: other libraries' static objects may still call in at exit.
std::unordered_map<std::string, std::string>& Variables() {
    static auto& variables = *new std::unordered_map<std::string, std::string>;
    return variables;
}

void Reset() { Variables().clear(); }

const bool kResetRegistered = (Orvik::Host::AddSessionReset(&Reset), true);

}  // namespace

// The answer points into the table's own string, so it holds only until that variable is set again
// or removed, or the session is reset.
const char* ENV_translate_variable(const char* name) {
    if (!name) return nullptr;
    const auto found = Variables().find(name);
    return found == Variables().end() ? nullptr : found->second.c_str();
}

void ENV_set_variable_for_test(const char* name, const char* value) {
    if (!name) GM_INTERNAL("ENV_set_variable_for_test: no variable name");
    if (value) {
        Variables()[name] = value;
    } else {
        Variables().erase(name);
    }
}
