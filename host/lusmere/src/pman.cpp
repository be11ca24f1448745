/*
 * Keeps the product defaults in a process-wide map from key to a value marked with its kind. The
 * ask functions go through one lookup that checks the key and the kind before the value is read;
 * the test setters write to the same map, and a session reset puts the built-in table back.
 */
#include "lusmere/pman.hpp"

#include <string>
#include <unordered_map>
#include <utility>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

enum class Kind { Integer, Logical, String };
// Indexed by Kind, so the order must follow the enumeration.
const char* const kKindNames[] = {"integer", "logical", "string"};

struct Value {
    Kind kind = Kind::Integer;
    int integer = 0;  // also the logical, as 0 or 1
    std::string text;
};

std::unordered_map<std::string, Value> builtIn() {
    return {
        {"Drafting_tabnoteLockContents", {Kind::Logical, 0, {}}},
        {"Drafting_tabnoteLockFormat", {Kind::Logical, 0, {}}},
        {"Drafting_tabnoteShowLockedDeletedRowsMethod", {Kind::Integer, 1, {}}},
        {"Drafting_tabnoteAutoUpdate", {Kind::Logical, 1, {}}},
        {"Drafting_tabnoteSectionDisplayContinuationNote", {Kind::Integer, 0, {}}},
        {"Drafting_tabnoteSectionContinuationNote", {Kind::String, 0, "CONTINUED"}},
        {"Drafting_plistMasterModel", {Kind::Integer, 0, {}}},
    };
}

std::unordered_map<std::string, Value>& values() {
    static std::unordered_map<std::string, Value> v = builtIn();
    return v;
}

// Replaces the whole map, so keys added by the test setters go as well as changed values.
void resetValues() { values() = builtIn(); }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetValues), true);

const Value& lookUp(const char* key, Kind kind) {
    key = key ? key : "";
    const auto it = values().find(key);
    if (it == values().end()) {
        ERROR_raise(__FILE__, __LINE__, PMAN_ERR_UNKNOWN_DEFAULT, "Unknown default %s", key);
    }
    // Kinds are not converted: Drafting_tabnoteAutoUpdate is stored as integer 1, yet PMAN_ask_int
    // on it is an error because its kind is Logical.
    if (it->second.kind != kind) {
        ERROR_internal(__FILE__, __LINE__, "default %s holds a %s, asked for a %s", key,
                       kKindNames[static_cast<int>(it->second.kind)],
                       kKindNames[static_cast<int>(kind)]);
    }
    return it->second;
}

// Replaces the kind along with the value, so a built-in integer key set as a string then answers
// PMAN_ask_string and no longer PMAN_ask_int.
void set(const char* key, Value value) { values()[key ? key : ""] = std::move(value); }

}  // namespace

bool PMAN_is_known_default(const char* key) { return values().count(key ? key : "") != 0; }

int PMAN_ask_int(const char* key) { return lookUp(key, Kind::Integer).integer; }

bool PMAN_ask_logical(const char* key) { return lookUp(key, Kind::Logical).integer != 0; }

std::string PMAN_ask_string(const char* key) { return lookUp(key, Kind::String).text; }

void PMAN_set_int_for_test(const char* key, int value) { set(key, {Kind::Integer, value, {}}); }

void PMAN_set_logical_for_test(const char* key, bool value) {
    set(key, {Kind::Logical, value ? 1 : 0, {}});
}

void PMAN_set_string_for_test(const char* key, const char* value) {
    set(key, {Kind::String, 0, value ? value : ""});
}
