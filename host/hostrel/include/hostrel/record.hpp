#pragma once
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
