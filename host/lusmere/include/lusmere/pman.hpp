#pragma once
#include <string>

// The host's product-manager defaults: settings the product ships with, each an integer, a
// logical or a string. Built in, in a fresh session:
//   "Drafting_tabnoteLockContents"                    logical false
//   "Drafting_tabnoteLockFormat"                      logical false
//   "Drafting_tabnoteShowLockedDeletedRowsMethod"     integer 1 (strike-through)
//   "Drafting_tabnoteAutoUpdate"                      logical true
//   "Drafting_tabnoteSectionDisplayContinuationNote"  integer 0 (none)
//   "Drafting_tabnoteSectionContinuationNote"         string  "CONTINUED"
//   "Drafting_plistMasterModel"                       integer 0 (not master model)
// The routing bill-of-material keys ("RTE_Bom...") belong to an add-on and are not known until
// set. Asking for a key that is not known raises PMAN_ERR_UNKNOWN_DEFAULT; asking for a known
// key as another kind than it holds is a fault of the caller and raises an internal error.

inline constexpr int PMAN_ERR_UNKNOWN_DEFAULT = 1325001;

bool PMAN_is_known_default(const char* key);
int PMAN_ask_int(const char* key);
bool PMAN_ask_logical(const char* key);
std::string PMAN_ask_string(const char* key);

// Test setters: the key becomes known with this value and kind until the session resets.
void PMAN_set_int_for_test(const char* key, int value);
void PMAN_set_logical_for_test(const char* key, bool value);
void PMAN_set_string_for_test(const char* key, const char* value);
