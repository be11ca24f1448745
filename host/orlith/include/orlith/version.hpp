#pragma once

// Annotation algorithm versions. The host's other drafting product writes its versions negated;
// its current version -61 stands on the same base as 61.

// The version the algorithms of `version` follow: 61 for -61, else `version` itself.
int DRAFT_VERSION_ask_qj_base_version(int version);
// True for versions written by the other drafting product, that is for negative versions.
bool DRAFT_VERSION_is_drosset_version(int version);
