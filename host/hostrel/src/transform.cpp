/*
 * Applies transforms to points and keeps two pieces of session state, the global trnsf and the set
 * of grey tags, both cleared at a session reset.
 */
#include "hostrel/transform.hpp"

#include <unordered_set>

#include "zentrak/session.hpp"

ES_transform_t trnsf;

namespace {

std::unordered_set<Tag>& Grey() {
    static std::unordered_set<Tag> grey;
    return grey;
}

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset([] {
                                              Grey().clear();
                                              trnsf = ES_transform_t{};
                                          }),
                                          true);

}  // namespace

// Rotates, then scales, then translates: a turned x of 3 with scale 2 and translation 10 gives 16.
// The turned point is held apart, so out may be the same array as point.
void ES__transform_point(const ES_transform_t& transform, const double point[3], double out[3]) {
    const Orvik::Math::Point3 turned =
        TRIVEX_apply_matrix(transform.rotation, {point[0], point[1], point[2]});
    out[0] = transform.scale * turned.x + transform.translation[0];
    out[1] = transform.scale * turned.y + transform.translation[1];
    out[2] = transform.scale * turned.z + transform.translation[2];
}

bool RM_is_grey(Tag entity) { return Grey().contains(entity); }

void RM_set_grey_for_test(Tag entity, bool grey) {
    if (grey)
        Grey().insert(entity);
    else
        Grey().erase(entity);
}
