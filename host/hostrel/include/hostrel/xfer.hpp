#pragma once
#include <vector>

#include "zentrak/tag.hpp"

// Transfers of objects between parts. An object that another one being transferred depends on
// is prepared so that it goes along.
void XFER_prepare_dependent(Tag object);
// The objects prepared so far, in order.
const std::vector<Tag>& XFER_prepared_for_test();
