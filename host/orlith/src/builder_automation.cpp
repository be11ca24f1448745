/*
 * Wraps builder commit, builder destroy and the setting of an origin builder's location as
 * journaled calls. An entry first checks its builder, then opens a JAM call with the class, the
 * name, the replay function and the arguments, and then lets Run do the work and close the call
 * with the resulting status. The replay functions go the other way: they unpack a recorded call
 * and pass it to the same entry, so a replayed call meets the same checks as a direct one. A
 * static object registers them at load and removes them at unload.
 */
#include "orlith/builder_automation.hpp"

#include <exception>

#include "kandor/classes.hpp"
#include "kandor/journal.hpp"
#include "zentrak/error.hpp"
#include "zentrak/machine_fault.hpp"

namespace {

JAM_class_t BuilderClass() { return JAM_lookup_or_create_class("Builder"); }
JAM_class_t OriginClass() { return JAM_lookup_or_create_class("Annotations.OriginBuilder"); }

// A builder handed in must be a live one; anything else is what reading it would be.
template <typename T>
T* Live(T* builder) {
    // Liveness is tested first because the class test reads the class id out of the object itself.
    if (!OM_is_live_object(static_cast<const void*>(builder)) ||
        !Orvik::OM::IsSubClass(
            static_cast<const Orvik::OM::Object*>(static_cast<const void*>(builder))->GetClassId(),
            Orvik::JAX_BASE_BUILDERClassId))
        Orvik::Host::RaiseMachineFault(Orvik::Host::FAULT_ACCESS_VIOLATION, builder);
    return builder;
}

// Runs the operation of an open call; a host error ends the call with its code.
template <typename F>
int Run(F&& operation) {
    int status = 0;
    try {
        status = operation();
    } catch (const Orvik::Error::Exception& error) {
        // The code travels on as an ordinary status, so the call is still closed below and the
        // caller gets a return value instead of the exception.
        status = error.askCode();
    }
    JAM_end_call(status);
    return status;
}

int ReplayCommit(Orvik::JAM::Call* call) {
    // The recorded tag slot 0 stands in for the caller's output pointer, so the committed tag
    // lands in the call's results.
    call->SetStatus(XJA_BUILDER_commit(static_cast<Orvik::JAX_BUILDER*>(call->ObjectPointer()),
                                       call->ResultTag(0)));
    return call->status;
}

int ReplayDestroy(Orvik::JAM::Call* call) {
    call->SetStatus(XJA_BUILDER_destroy(static_cast<Orvik::JAX_BUILDER*>(call->ObjectPointer())));
    return call->status;
}

int ReplayLocation(Orvik::JAM::Call* call) {
    call->SetStatus(XJA_ORIGIN_BUILDER_set_origin_location(
        static_cast<Orvik::Annot::OriginBuilder*>(call->ObjectPointer()), call->InDouble(0),
        call->InDouble(1), call->InDouble(2)));
    return call->status;
}

struct Replays {
    // Class and member names here must match those the entries give when they open their calls.
    Replays() {
        using Orvik::JAM::CallKind;
        Orvik::JAM::RegisterReplayFunction("Builder", CallKind::Method, "Commit", &ReplayCommit);
        Orvik::JAM::RegisterReplayFunction("Builder", CallKind::Method, "Destroy", &ReplayDestroy);
        Orvik::JAM::RegisterReplayFunction("Annotations.OriginBuilder", CallKind::Set,
                                           "OriginLocation", &ReplayLocation);
    }
    ~Replays() {
        Orvik::JAM::UnregisterReplayFunctions("Builder");
        Orvik::JAM::UnregisterReplayFunctions("Annotations.OriginBuilder");
    }
} replays;

}  // namespace

int XJA_BUILDER_commit(Orvik::JAX_BUILDER* builder, Tag* committed) {
    Live(builder);
    // Both pointer checks come before the call is opened, so a bad argument leaves no open call
    // behind.
    if (!committed) Orvik::Host::RaiseMachineFault(Orvik::Host::FAULT_ACCESS_VIOLATION);
    *committed = NULL_TAG;
    JAM_start_call(BuilderClass(), "Commit", &ReplayCommit);
    JAM_this_ptr(builder);
    JAM_result_tag(JAM_lookup_or_create_class("TaggedObject"), committed, "committed");
    JAM_end_of_arguments();
    return Run([&] { return Orvik::JAX_BUILDER_commit(OM_ask_object_tag(builder), committed); });
}

int XJA_BUILDER_destroy(Orvik::JAX_BUILDER* builder) {
    Live(builder);
    JAM_start_call(BuilderClass(), "Destroy", &ReplayDestroy);
    JAM_this_ptr(builder);
    JAM_end_of_arguments();
    return Run([&] {
        // This operation yields no status of its own, so reaching the next line counts as 0; a
        // host error thrown here replaces it in Run.
        Orvik::JAX_BUILDER_destroy(OM_ask_object_tag(builder));
        return 0;
    });
}

int XJA_ORIGIN_BUILDER_set_origin_location(Orvik::Annot::OriginBuilder* builder, double x, double y,
                                           double z) {
    Live(builder);
    JAM_start_property_call(OriginClass(), 2, "OriginLocation", &ReplayLocation);
    JAM_this_ptr(builder);
    // The three inputs are declared in the order x, y, z, which ReplayLocation relies on when it
    // reads doubles 0, 1 and 2.
    JAM_in_double(&x, "x", 0);
    JAM_in_double(&y, "y", 0);
    JAM_in_double(&z, "z", 0);
    JAM_end_of_arguments();
    return Run([&] {
        builder->SetOriginLocation({x, y, z});
        return 0;
    });
}
