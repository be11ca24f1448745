/*
 * Holds customer defaults in a map from key to a typed entry, emptied on a session reset. Setters
 * go through entryForSet, which prepares the entry for its kind, and readers go through find,
 * which insists on that same kind. Each reader first checks that the kind suits its output type,
 * so a wrong overload raises an error even for a key that is absent.
 */
#include "quimble/defaults.hpp"

#include <string>
#include <unordered_map>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

// One entry serves all kinds, and kind tells which of the value fields counts. The shipped flag
// belongs to the whole key, not to a single length.
struct Entry {
    cdUI_kind kind = CDUI_INTEGER;
    bool shipped = false;
    int integer = 0;
    std::string text;
    double length[CDUI_NM_UNIT_INDICES] = {};
    bool hasLength[CDUI_NM_UNIT_INDICES] = {};
};

std::unordered_map<std::string, Entry>& store() {
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

void resetStore() { store().clear(); }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetStore), true);

bool isIntegerKind(cdUI_kind kind) {
    return kind == CDUI_INTEGER || kind == CDUI_OPTION || kind == CDUI_COLOR;
}

int result(const Entry& entry) { return entry.shipped ? CDUI_FOUND_SHIPPED : CDUI_FOUND; }

// A missing key gives null before kinds are compared. The match is exact: an option read as an
// integer raises an error, though both are stored in the same int.
const Entry* find(const char* key, cdUI_kind kind) {
    key = key ? key : "";
    const auto it = store().find(key);
    if (it == store().end()) return nullptr;
    if (it->second.kind != kind) {
        ERROR_internal(__FILE__, __LINE__, "customer default %s holds kind %d, read as kind %d",
                       key, static_cast<int>(it->second.kind), static_cast<int>(kind));
    }
    return &it->second;
}

void checkUnitIndex(int unitIndex) {
    if (unitIndex < 0 || unitIndex >= CDUI_NM_UNIT_INDICES) {
        ERROR_internal(__FILE__, __LINE__, "customer default unit index %d is not 0, 1 or 2",
                       unitIndex);
    }
}

// Gets or creates the entry and leaves the value to the caller. Setting index 0 as not shipped and
// then index 1 as shipped makes both lengths answer CDUI_FOUND_SHIPPED, since the last call
// decides.
Entry& entryForSet(const char* key, cdUI_kind kind, bool shipped) {
    Orvik::Host::DefaultsChanged();
    Entry& entry = store()[key ? key : ""];
    // A change of kind wipes the old value and the hasLength flags; the same kind keeps them, so
    // lengths can be set one index at a time.
    if (entry.kind != kind) entry = Entry{};
    entry.kind = kind;
    entry.shipped = shipped;
    return entry;
}

}  // namespace

int cdUIgetDefault(const char* key, cdUI_kind kind, int /*unitIndex*/, int* out) {
    if (!isIntegerKind(kind)) {
        ERROR_internal(__FILE__, __LINE__, "customer default %s: kind %d does not read into an int",
                       key ? key : "", static_cast<int>(kind));
    }
    const Entry* entry = find(key, kind);
    if (!entry) return CDUI_ABSENT;
    *out = entry->integer;
    return result(*entry);
}

int cdUIgetDefault(const char* key, cdUI_kind kind, int unitIndex, double* out) {
    if (kind != CDUI_LENGTH) {
        ERROR_internal(__FILE__, __LINE__,
                       "customer default %s: kind %d does not read into a double", key ? key : "",
                       static_cast<int>(kind));
    }
    // Has to precede the array access below, which uses the index directly.
    checkUnitIndex(unitIndex);
    const Entry* entry = find(key, kind);
    if (!entry || !entry->hasLength[unitIndex]) return CDUI_ABSENT;
    *out = entry->length[unitIndex];
    return result(*entry);
}

int cdUIgetDefault(const char* key, cdUI_kind kind, int /*unitIndex*/, std::string* out) {
    if (kind != CDUI_STRING) {
        ERROR_internal(__FILE__, __LINE__,
                       "customer default %s: kind %d does not read into a string", key ? key : "",
                       static_cast<int>(kind));
    }
    const Entry* entry = find(key, kind);
    if (!entry) return CDUI_ABSENT;
    *out = entry->text;
    return result(*entry);
}

void cdUI_set_default_for_test(const char* key, cdUI_kind kind, int value, bool shipped) {
    if (!isIntegerKind(kind)) {
        ERROR_internal(__FILE__, __LINE__, "customer default %s: kind %d is not set from an int",
                       key ? key : "", static_cast<int>(kind));
    }
    entryForSet(key, kind, shipped).integer = value;
}

void cdUI_set_default_for_test(const char* key, const char* value, bool shipped) {
    // A null value still makes the key present.
    entryForSet(key, CDUI_STRING, shipped).text = value ? value : "";
}

void cdUI_set_length_default_for_test(const char* key, int unitIndex, double value, bool shipped) {
    // Checked before entryForSet, so a bad index neither creates an entry nor changes the kind of
    // an existing one.
    checkUnitIndex(unitIndex);
    Entry& entry = entryForSet(key, CDUI_LENGTH, shipped);
    entry.length[unitIndex] = value;
    entry.hasLength[unitIndex] = true;
}
