#pragma once
#include <string>

// The host's customer defaults: named site and user settings, each of one kind.
//
// cdUIgetDefault(key, kind, unitIndex, out) reads one key into `out` and answers:
//   CDUI_FOUND (1)          the key is set in the customer's defaults;
//   CDUI_FOUND_SHIPPED (-1) the key holds the value shipped with the host;
//   CDUI_ABSENT (0)         no such key; `out` is left untouched.
// Integer, option and colour keys read into an int, lengths into a double, strings into a
// std::string. A length holds one value per unit index (0, 1, 2) and the caller names the index
// it wants; an index without a value counts as absent. The unit index is ignored for other kinds.
// Reading a key as another kind than it holds, through the wrong overload, or with a unit index
// outside 0..2 is a fault of the caller and raises an internal error.
enum cdUI_kind : int {
    CDUI_INTEGER = 0,
    CDUI_LENGTH = 1,
    CDUI_OPTION = 2,  // the index of the chosen value among the key's named options
    CDUI_STRING = 9,
    CDUI_COLOR = 10,  // a colour number
};

inline constexpr int CDUI_FOUND = 1;
inline constexpr int CDUI_FOUND_SHIPPED = -1;
inline constexpr int CDUI_ABSENT = 0;
inline constexpr int CDUI_NM_UNIT_INDICES = 3;

int cdUIgetDefault(const char* key, cdUI_kind kind, int unitIndex, int* out);
int cdUIgetDefault(const char* key, cdUI_kind kind, int unitIndex, double* out);
int cdUIgetDefault(const char* key, cdUI_kind kind, int unitIndex, std::string* out);

// Test setters: the store is empty in a fresh session. `shipped` makes the key answer
// CDUI_FOUND_SHIPPED. Setting a key again replaces it (for a length, keeps the other indices
// unless the kind changed).
void cdUI_set_default_for_test(const char* key, cdUI_kind kind, int value, bool shipped = false);
void cdUI_set_default_for_test(const char* key, const char* value, bool shipped = false);
void cdUI_set_length_default_for_test(const char* key, int unitIndex, double value,
                                      bool shipped = false);
