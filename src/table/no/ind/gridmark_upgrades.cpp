// The upgrades this library offers the host for parts of earlier releases, declared at load and
// withdrawn at unload.
#include <array>

#include "hostrel/part_upgrade.hpp"
#include "table/no/ind/plist_old_convert.hpp"
#include "table/no/ind/plist_upgrades.hpp"
#include "table/no/ind/tabnot_old_convert.hpp"
#include "table/no/ind/tabnot_old_upgrades.hpp"

namespace {

struct Offered {
    const char* release;
    const char* name;
    PART_upgrade_t run;
};

// One row per upgrade, and a release may have several: qj2 stands here twice, once for each of two
// functions.
const std::array<Offered, 8> kUpgrades = {{
    {"v16", "TABNOT_convert_to_v16", &TABNOT_convert_to_v16},
    {"v17", "TABNOT_convert_to_v17", &TABNOT_convert_to_v17},
    {"v18", "TABNOT_convert_to_v18", &TABNOT_convert_to_v18},
    {"qj2", "TABNOT_convert_to_qj2", &TABNOT_convert_to_qj2},
    {"qj2", "PLIST_convert_to_qj2", &PLIST_convert_to_qj2},
    {"qj3", "PLIST_convert_to_qj3", &PLIST_convert_to_qj3},
    {"qj4", "PLIST_convert_to_qj4", &PLIST_convert_to_qj4},
    {"qj6", "PLIST_convert_to_qj6", &PLIST_convert_to_qj6},
}};

// The single static object of this type ties the table to the library's lifetime. Constructor and
// destructor walk the same array, so a row added to kUpgrades is both declared and withdrawn with
// no further change.
struct Declaration {
    Declaration() {
        for (const Offered& upgrade : kUpgrades)
            PART_declare_upgrade(upgrade.release, upgrade.name, upgrade.run);
    }
    ~Declaration() {
        // Withdrawal goes by name and function; the release is not passed.
        for (const Offered& upgrade : kUpgrades) PART_withdraw_upgrade(upgrade.name, upgrade.run);
    }
} declaration;

}  // namespace
