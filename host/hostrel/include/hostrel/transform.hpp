#pragma once
#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

// A placement of the record manager: a point p goes to scale x rotation x p + translation.
struct ES_transform_t {
    TRIVEX_matrix_t rotation = TRIVEX_identity_matrix();
    double translation[3] = {0.0, 0.0, 0.0};
    double scale = 1.0;
};

// The host's global transform record: the placement the running move or copy applies. Object
// transfers leave it at the identity, so a caller that transfers in the middle of a move keeps
// its own copy around the transfer.
extern ES_transform_t trnsf;

// In and out may be the same array.
void ES__transform_point(const ES_transform_t& transform, const double point[3], double out[3]);

// Whether the entity is drawn greyed out (a reference shown in an assembly, say). Nothing is
// grey in a fresh session.
bool RM_is_grey(Tag entity);
void RM_set_grey_for_test(Tag entity, bool grey);
