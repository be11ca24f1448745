#pragma once
#include "hostrel/entity.hpp"

// The display data that new entities of one type take in a part: the part's creation display
// data unless a value was set for the type.
RM_display_data_t ES_ask_creation_display_data(Tag part, int type);
void ES_set_creation_display_data_for_test(Tag part, int type, const RM_display_data_t& data);
