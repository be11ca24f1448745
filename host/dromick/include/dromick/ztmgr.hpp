#pragma once
// The PDM manager's services for parts lists. The stand-in writes no files: it records what it
// was asked, and answers what a test told it.
#include <string>
#include <vector>

#include "zentrak/tag.hpp"
#include "zentrak/tag_map.hpp"

// Maps each key row of the map to the member the PDM manager keeps for it (the value stays 0
// for a row it does not know). The occurrence part is the assembly the members belong to.
void ZTMGR_hookup_NGC_as_member(Orvik::OM::TagMap* rows, Tag occurrencePart);
// Whether the PDM manager holds the occurrence as reference only (its subtree is not listed).
bool ZTMGR_ask_reference_only(Tag occurrence);
// Writes the parts list to the named file and answers the name it used (SM_alloc, the caller
// frees it).
char* ZTMGR_plist_to_file(Tag plist, const char* fileName, bool withRows, const char* setting);
void ZTMGR_plist_file_comparison(const char* before, const char* after);

// The PDM manager's parts-list callbacks, on in a new session; each switch is recorded and
// answers 0.
int ZTMGR_disable_plist_callbacks();
int ZTMGR_enable_plist_callbacks();
bool ZTMGR_ask_plist_callbacks_enabled();

// The file name a command-line part name stands for (SM_alloc, the caller frees it); null for a
// name the manager cannot decode. A name a test did not map decodes to itself.
char* ZTMGR_decode_cli_part_file(const char* name);
// Whether the name is a managed part name ("@DB/..." as a test maps it).
bool ZTMGR_is_ztmanager_part_spec(const char* name);
// A decoded name for the name; null: the name cannot be decoded.
void ZTMGR_set_decoded_name_for_test(const char* name, const char* decoded);
void ZTMGR_set_part_spec_for_test(const char* name);

// What the hook-up maps a row to.
void ZTMGR_set_hookup_member_for_test(Tag row, Tag member);
void ZTMGR_set_reference_only_for_test(Tag occurrence, bool referenceOnly);
struct ZTMGR_call_t {
    std::string
        operation;  // "hookup", "plist_to_file", "plist_file_comparison", "..._plist_callbacks"
    Tag object = NULL_TAG;  // the parts list, or the occurrence part of a hook-up
    std::string first;      // file name, or the before file
    std::string second;     // the after file, or the setting
};
const std::vector<ZTMGR_call_t>& ZTMGR_ask_calls_for_test();
