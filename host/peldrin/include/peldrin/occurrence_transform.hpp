#pragma once
#include "hostrel/transform.hpp"
#include "zentrak/tag.hpp"

// Where an occurrence stands relative to its prototype. An occurrence without a transform of its
// own, and any tag that is not an occurrence, stands where its prototype does (the identity).

ES_transform_t OCC_ask_transform_of_occurrence(Tag occurrence);
// The placement that applies first, then second.
ES_transform_t OCC_compose_transforms(const ES_transform_t& first, const ES_transform_t& second);
// A length of the prototype as it shows in the occurrence: times the transform's scale.
double OCC_transform_length(Tag occurrence, double length);

// The occurrence must be one (OCC_make_occurrence_for_test), else the bad-object error.
void OCC_set_transform_of_occurrence_for_test(Tag occurrence, const ES_transform_t& transform);
