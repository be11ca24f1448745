// The upgrades this library offers the host for parts of earlier releases, declared at load.
#include "hostrel/part_upgrade.hpp"
#include "table/no/ind/tabnot_old_upgrades.hpp"

namespace {

struct Declaration {
    Declaration() {
        PART_declare_upgrade("v16", "TABNOT_convert_to_v16", &TABNOT_convert_to_v16);
        PART_declare_upgrade("v17", "TABNOT_convert_to_v17", &TABNOT_convert_to_v17);
        PART_declare_upgrade("v18", "TABNOT_convert_to_v18", &TABNOT_convert_to_v18);
    }
} declaration;

}  // namespace
