#include "table/no/ind/gridmark_init.hpp"

#include "hostrel/module_roots.hpp"
#include "hostrel/part_hooks.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/TABNOT_SchemaRegistrant.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_module_root.hpp"
#include "table/no/ind/session_reset.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_root.hpp"

namespace {

Orvik::TABNOT_session_root* g_tabnotRoot = nullptr;
Orvik::PLIST_module_root* g_plistRoot = nullptr;

// The roots die with the host's session, like every object.
[[maybe_unused]] const bool reset =
    Orvik::Table::AddLibrarySessionReset([] { g_tabnotRoot = nullptr, g_plistRoot = nullptr; });

// A root of the process: made in no part, kept by the object manager until the host ends.
template <class Root>
void MakeRoot(Root*& reference, Orvik::OM::ClassId cls) {
    const Orvik::OM::CreationPartScope noPart(NULL_TAG);
    reference = static_cast<Root*>(TAG_ask_pointer_of_tag(OM_create_object(cls)));
    OM_create_root_object(reference, nullptr);
}

}  // namespace

extern "C" void GRIDMARK_init_ztufun() {
    Orvik::Table::Schema::RaiseLoadRefusal();
    TABNOT_init_module();
    PLIST_init_module();
    if (!g_tabnotRoot) {
        MakeRoot(g_tabnotRoot, Orvik::TABNOT_session_rootClassId);
        PART_register_tabnot_module_root(g_tabnotRoot);
    }
    if (!g_plistRoot) {
        MakeRoot(g_plistRoot, Orvik::PLIST_module_rootClassId);
        Orvik::Part::RegisterPlistModuleRoot(g_plistRoot);
    }
    // Asked once, as the host expects at start-up; the answer is read where it matters.
    RTENV_ask_ztmanager_active();
}
