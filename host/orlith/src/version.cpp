/*
 * Maps version -61 to 61, leaves other versions unchanged, and reports negative versions as
 * drosset.
 */
#include "orlith/version.hpp"

int DRAFT_VERSION_ask_qj_base_version(int version) { return version == -61 ? 61 : version; }

bool DRAFT_VERSION_is_drosset_version(int version) { return version < 0; }
