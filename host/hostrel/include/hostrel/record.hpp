#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "zentrak/tag.hpp"

// Records of old objects: what the record manager kept of an object in the formats of earlier
// releases, as a list of integer values per object and record type. Records last until the
// session resets.

// The record type that carries an old table's title cell: (row, column), -1 when not set.
inline constexpr int RM_RECORD_OLD_TABLE_TITLE = 16;

// The values of the object's record of that type; empty when it has none.
std::vector<int> RM_ask_record_values(Tag object, int recordType);

// Gives the object a record of that type holding the values (an empty list removes it).
void RM_set_record_values_for_test(Tag object, int recordType, std::vector<int> values);

// The host's table of record-type codes, by index: mostly the index plus one, with a few codes
// the host moved.
inline constexpr int RM_NM_RECORD_TYPES = 1601;
inline constexpr std::array<int, RM_NM_RECORD_TYPES> RM__record_type_codes = [] {
    std::array<int, RM_NM_RECORD_TYPES> codes{};
    for (int i = 0; i < RM_NM_RECORD_TYPES; ++i) codes[static_cast<std::size_t>(i)] = i + 1;
    codes[25] = 41;
    codes[40] = 26;
    return codes;
}();
// How many records of the type the object carries (each value of its record one, and each
// stored record of hostrel/report_record.hpp).
int rm503(Tag object, int recordType);
// With value 1 drops one record of the type from the object (the last stored one first); other
// values change nothing.
void rm311(Tag object, int recordType, int value);
// A host library that keeps the records of a type itself (the drawing library its
// view-dependency records) answers rm503 and rm311 for that type. Registered at load, kept for
// the process; a type has one handler.
struct RM_record_type_handler_t {
    int (*count)(Tag object);
    void (*removeOne)(Tag object);
};
void RM_register_record_type_handler(int recordType, RM_record_type_handler_t handler);

// An entity's display record: its display code and the view-dependent flag (the view-dependency
// display bit). Session state; all 0 for an entity never written.
struct RM_write_display_t {
    int mode = 0;
    int flag = 0;
};
// Writes the display record: the display code and the flag.
void rmwdsp(Tag object, int mode, int flag);
RM_write_display_t RM_ask_display_record(Tag object);
// How many tags the display records hold room for; for diagnostics.
std::size_t RM_ask_nm_display_records_held();

// Record-manager states of an entity: 1 alive, 0 deleted or never made; a test may mark a live
// entity dead (as one whose deletion is pending).
int RM_ask_alive_state(Tag entity);
void RM_set_alive_state_for_test(Tag entity, bool alive);
// Whether the entity is a live one of a displayable class.
bool RM_is_entity_displayable(Tag entity);
