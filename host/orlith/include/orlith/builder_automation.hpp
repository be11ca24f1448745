#pragma once
// The host's own journalled automation of builders: "Builder" commits and destroys any builder,
// "Annotations.OriginBuilder" sets where an annotation goes. Each answers the automation status
// (0, or the code of the error or refusal) and is replayed from a journal like the library's.
#include <cstdint>

#include "orlith/glue_builder.hpp"
#include "zentrak/tag.hpp"

extern "C" {
// Validates and commits the builder; *committed is the object made or edited (0 for none).
int XJA_BUILDER_commit(Orvik::JAX_BUILDER* builder, Tag* committed);
// Deletes the builder with its sub-builders.
int XJA_BUILDER_destroy(Orvik::JAX_BUILDER* builder);
int XJA_ORIGIN_BUILDER_set_origin_location(Orvik::Annot::OriginBuilder* builder, double x, double y,
                                           double z);
}
