/*
 * Plays the PDM manager from memory: the setters whose names end in for_test load answers into one
 * session-wide State, and the service functions read them back. Hook-ups, file requests and
 * callback switches are also appended to a call log in the order they arrive, while plain queries
 * leave no trace in it. A session reset replaces State as a whole, so answers must be set again
 * after it.
 */
#include "dromick/ztmgr.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

namespace {

struct State {
    std::unordered_map<Tag, Tag> hookup;
    std::unordered_set<Tag> referenceOnly;
    std::vector<ZTMGR_call_t> calls;
    bool plistCallbacksEnabled = true;
    // Three cases are kept apart: no entry means the name decodes to itself, an empty optional
    // means it cannot be decoded, and a string is the decoded name.
    std::unordered_map<std::string, std::optional<std::string>> decoded;
    std::unordered_set<std::string> partSpecs;
};

State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

}  // namespace

void ZTMGR_hookup_NGC_as_member(Orvik::OM::TagMap* rows, Tag occurrencePart) {
    State& state = Get();
    // Recorded before the null check, so a hook-up without a map still shows in the log.
    state.calls.push_back({"hookup", occurrencePart, {}, {}});
    if (!rows) return;
    // The keys are copied first: inserting into the map while walking its entries would move them.
    const auto entries = rows->Entries();
    for (const auto& [row, unused] : entries) {
        const auto found = state.hookup.find(row);
        // A row without a known member is not inserted, so the map keeps the value it had.
        if (found != state.hookup.end()) rows->Insert(row, found->second);
    }
}

bool ZTMGR_ask_reference_only(Tag occurrence) { return Get().referenceOnly.contains(occurrence); }

char* ZTMGR_plist_to_file(Tag plist, const char* fileName, bool, const char* setting) {
    // The bool argument is not recorded. Null strings are logged as empty ones, since a
    // std::string cannot be built from null.
    Get().calls.push_back(
        {"plist_to_file", plist, fileName ? fileName : "", setting ? setting : ""});
    return SM_string_copy(fileName);
}

void ZTMGR_plist_file_comparison(const char* before, const char* after) {
    Get().calls.push_back(
        {"plist_file_comparison", NULL_TAG, before ? before : "", after ? after : ""});
}

void ZTMGR_set_hookup_member_for_test(Tag row, Tag member) { Get().hookup[row] = member; }

void ZTMGR_set_reference_only_for_test(Tag occurrence, bool referenceOnly) {
    if (referenceOnly)
        Get().referenceOnly.insert(occurrence);
    else
        Get().referenceOnly.erase(occurrence);
}

// The reference is to the live log: later calls appear in it and a session reset empties it. Copy
// it to compare before and after.
const std::vector<ZTMGR_call_t>& ZTMGR_ask_calls_for_test() { return Get().calls; }

int ZTMGR_disable_plist_callbacks() {
    Get().plistCallbacksEnabled = false;
    Get().calls.push_back({"disable_plist_callbacks", NULL_TAG, {}, {}});
    return 0;
}
int ZTMGR_enable_plist_callbacks() {
    Get().plistCallbacksEnabled = true;
    Get().calls.push_back({"enable_plist_callbacks", NULL_TAG, {}, {}});
    return 0;
}
bool ZTMGR_ask_plist_callbacks_enabled() { return Get().plistCallbacksEnabled; }

char* ZTMGR_decode_cli_part_file(const char* name) {
    if (!name) return nullptr;
    const auto found = Get().decoded.find(name);
    if (found == Get().decoded.end()) return SM_string_copy(name);
    return found->second ? SM_string_copy(found->second->c_str()) : nullptr;
}

bool ZTMGR_is_ztmanager_part_spec(const char* name) {
    return name && Get().partSpecs.contains(name);
}

void ZTMGR_set_decoded_name_for_test(const char* name, const char* decoded) {
    // Null is stored as an empty optional rather than erased, because erasing would make the name
    // decode to itself.
    Get().decoded[name] = decoded ? std::optional<std::string>(decoded) : std::nullopt;
}

void ZTMGR_set_part_spec_for_test(const char* name) { Get().partSpecs.insert(name); }
