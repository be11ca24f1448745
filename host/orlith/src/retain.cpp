#include "orlith/retain.hpp"

#include "orlith/annotation.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

struct State {
    ANN_cfw_t retained{1, 2, 3};
    ANNOT_module_root_t root;
};

State& state() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { state() = State{}; }), true);

}  // namespace

ANN_cfw_t ANN_RETAIN_ask_gbl_cfw(Tag) { return state().retained; }

void ANN_RETAIN_set_gbl_cfw_for_test(const ANN_cfw_t& cfw) { state().retained = cfw; }

const ANNOT_module_root_t* ANNOT_ask_module_root() { return &state().root; }

void ANNOT_set_module_root_for_test(const ANNOT_module_root_t& root) { state().root = root; }

bool ANN_RETAIN_is_object_retained(Tag object) {
    // The registered lineage mirrors the C++ one, so the class test stands for a dynamic cast
    // (which compared type names across the libraries for every annotation of a pass). The
    // class comes from the store's table, so that only the flag's line of the object is read.
    const Orvik::OM::ClassId cls = Orvik::OM::OM_ask_class_of_tag(object);
    if (cls == 0 || !Orvik::OM::IsSubClass(cls, Orvik::ANNOT_annotationClassId)) return false;
    return static_cast<const Orvik::ANNOT_annotation*>(TAG_ask_pointer_of_tag(object))
        ->is_retained();
}
