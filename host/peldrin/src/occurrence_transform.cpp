/*
 * Stores a placement per occurrence until the session is reset, and combines placements and scales
 * lengths by them.
 */
#include "peldrin/occurrence_transform.hpp"

#include <cmath>
#include <unordered_map>

#include "peldrin/occurrence.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

std::unordered_map<Tag, ES_transform_t>& Transforms() {
    static std::unordered_map<Tag, ES_transform_t> transforms;
    return transforms;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Transforms().clear(); }), true);

}  // namespace

ES_transform_t OCC_ask_transform_of_occurrence(Tag occurrence) {
    const auto found = Transforms().find(occurrence);
    return found == Transforms().end() ? ES_transform_t{} : found->second;
}

// The result applies first, then second, so the argument order matters. Scales 2 and 3 give 6; the
// first translation is itself a point that second still has to move.
ES_transform_t OCC_compose_transforms(const ES_transform_t& first, const ES_transform_t& second) {
    ES_transform_t composed;
    composed.rotation = TRIVEX_multiply_matrices(second.rotation, first.rotation);
    composed.scale = first.scale * second.scale;
    ES__transform_point(second, first.translation, composed.translation);
    return composed;
}

// The absolute value keeps lengths positive under a negative scale: length 10 at scale -2 gives
// 20.
double OCC_transform_length(Tag occurrence, double length) {
    return length * std::fabs(OCC_ask_transform_of_occurrence(occurrence).scale);
}

void OCC_set_transform_of_occurrence_for_test(Tag occurrence, const ES_transform_t& transform) {
    if (!OCC_is_occurrence(occurrence)) {
        Orvik::OM::ThrowBadObjectError(occurrence, "occurrence");
    }
    Transforms()[occurrence] = transform;
}
