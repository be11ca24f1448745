// ID-symbol creation and callout objects.
#include "orlith/callout.hpp"

#include <cstddef>

#include "hostrel/part.hpp"
#include "orlith/id_symbol.hpp"
#include "orlith/lettering.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// Constant initialisation puts these in place before any dynamic initialiser runs, so the
// registration object below can pass their addresses and no later initialiser resets them.
constinit OM::ClassId CALLOUTClassId = 0;
constinit OM::AttributeId CALLOUT::annotationAttId{};
constinit OM::AttributeId CALLOUT::pointAttId{};
constinit OM::AttributeId CALLOUT::assocOriginAttId{};

namespace {

// Session-wide record of the symbol creations asked for, with the mode that tells the creation
// function to create, answer nothing or raise.
struct CreateState {
    std::vector<ANN_CREATE_id_symbol_call_t> calls;
    int mode = ANN_CREATE_CREATES;
};
CreateState& createState() {
    static CreateState s;
    return s;
}
// The comma expression exists only to run the registration during static initialisation; a reset
// then drops the recorded calls and returns the mode to creating.
[[maybe_unused]] const bool reset =
    (Host::AddSessionReset([] { createState() = CreateState{}; }), true);

const OM::ClassAttributeStruct* CalloutAttributes() {
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&CALLOUTClassId, &CALLOUT::annotationAttId, "annotation", 2701,
                          offsetof(CALLOUT, m_annotation), OM::TypeWord(OM::TYPE_REFERENCE)),
        OM::HostAttribute(&CALLOUTClassId, &CALLOUT::pointAttId, "point", 2702,
                          offsetof(CALLOUT, m_point), OM::TypeWord(OM::TYPE_REAL8, 3)),
        OM::HostAttribute(&CALLOUTClassId, &CALLOUT::assocOriginAttId, "assoc_origin", 2703,
                          offsetof(CALLOUT, m_assocOrigin), OM::TypeWord(OM::TYPE_REFERENCE)),
    };
    return table;
}
// The attribute count of 3 must equal the number of entries in the table.
const OM::HostClassRegistrations registration{OM::RegisterHostClass<CALLOUT>(
    "Orvik::CALLOUT", CALLOUTClassId, 2700, "Orvik::RM_displayable_entity", "Orvik::ANNOT", 3,
    CalloutAttributes())};

}  // namespace

CALLOUT* CALLOUTFactory::object(Tag annotation, const double point[3]) {
    // A tag without an object and a tag of the wrong kind raise different errors, so the pointer
    // is tested before the cast.
    OM::Object* target = TAG_ask_pointer_of_tag(annotation);
    if (!target) OM::ThrowDeletedTagError(annotation, "Orvik::ANNOT_annotation");
    if (!dynamic_cast<ANNOT_annotation*>(target))
        OM::ThrowBadObjectError(annotation, "Orvik::ANNOT_annotation");
    const OM::RollbackScope rollback;
    // The callout is created in the part that owns the annotation, which need not be the work
    // part.
    const OM::CreationPartScope scope(target->GetOwningPart());
    auto* callout = static_cast<CALLOUT*>(TAG_ask_pointer_of_tag(OM_create_object(CALLOUTClassId)));
    init_displayable_entity(callout, annotation);
    // This stored reference is what later lets the lookup by annotation find the callout among the
    // objects referring to it.
    OM::SetReferencedObject(callout, CALLOUT::annotationAttId, callout->m_annotation, annotation);
    OM::Store::Value(callout, CALLOUT::pointAttId, callout->m_point,
                     std::array<double, 3>{point[0], point[1], point[2]});
    return callout;
}

void CALLOUT::set_associative_origin(Tag parent) {
    OM::SetReferencedObject(this, assocOriginAttId, m_assocOrigin, parent);
}

}  // namespace Orvik

#pragma GCC diagnostic pop

Tag CALLOUT_ask_callout_of_annotation(Tag annotation) {
    if (annotation == NULL_TAG) return NULL_TAG;
    for (const Tag referrer : OM_ask_referencing_top_objects(annotation, Orvik::CALLOUTClassId)) {
        const auto* callout = dynamic_cast<const Orvik::CALLOUT*>(TAG_ask_pointer_of_tag(referrer));
        // A callout can also refer to a tag through its associative origin, so being a referrer is
        // not enough: its annotation must be the one asked about.
        if (callout && callout->ask_annotation() == annotation) return referrer;
    }
    return NULL_TAG;
}

Tag ANN_CREATE_id_symbol(int symbolType, int leaderType, const TEXT_s* upper, const TEXT_s* lower,
                         const double origin[3], int mode1, int mode2,
                         const ANN_LEADER_terminator_t& terminator, const double point[3]) {
    using namespace Orvik;
    auto& state = createState();
    ANN_CREATE_id_symbol_call_t call{symbolType,
                                     leaderType,
                                     TEXT_convert_to_utf8(upper),
                                     TEXT_convert_to_utf8(lower),
                                     {origin[0], origin[1], origin[2]},
                                     mode1,
                                     mode2,
                                     terminator,
                                     {point[0], point[1], point[2]},
                                     NULL_TAG};
    // Recorded before the mode and the type are looked at, so calls that raise or answer nothing
    // are in the list too, with a null answer.
    state.calls.push_back(call);
    if (state.mode == ANN_CREATE_RAISES)
        GM_RAISE(Error::ERR_SEVERE, "the ID symbol could not be created");
    // The class is 0 for a type outside 1 to 11, and the function then answers a null tag without
    // creating anything.
    const OM::ClassId cls = Annot::ANN_IDSYM_class_of_type(symbolType);
    if (state.mode == ANN_CREATE_ANSWERS_NONE || cls == 0) return NULL_TAG;

    const OM::RollbackScope rollback;
    const OM::CreationPartScope scope(CONTEXT_ask_work_part());
    auto* symbol = static_cast<Annot::IdSymbol*>(TAG_ask_pointer_of_tag(OM_create_object(cls)));
    init_displayable_entity(symbol, NULL_TAG);
    symbol->init_symbol(symbolType);
    symbol->set_origin({origin[0], origin[1], origin[2]});
    ANN_GBL_lettering_t lettering;
    ANN_GBL_ask_lettering_preferences(&lettering);
    // The size follows the lettering preference: a character size of 3.5 gives a symbol of size
    // 14.
    symbol->set_size(4 * lettering.char_size);
    std::vector<std::string> lines{TEXT_convert_to_utf8(upper)};
    // The lower text is kept only for divided types, whose drawing puts the second line in the
    // lower half; for other types it is recorded in the call but not stored in the symbol.
    if (lower && ANN_IDSYM_is_divided_type(symbolType))
        lines.push_back(TEXT_convert_to_utf8(lower));
    symbol->add_text_block(ANN_IDSYM_text_component_type(symbolType), lines, lettering.char_size);
    Annot::LeaderDefinition leader;
    leader.SetTerminatorObject(terminator.object);
    leader.SetTerminatorView(terminator.view);
    leader.SetTerminatorPoint({point[0], point[1], point[2]});
    leader.SetLeaderType(leaderType);
    // AddLeader also enters the terminator object in the symbol's associated geometry, so it needs
    // the definition filled in beforehand.
    symbol->AddLeader(leader);
    // Relies on the last entry still being the one pushed above.
    state.calls.back().answer = symbol->GetTag();
    return symbol->GetTag();
}

// Hands out the live list, so a held reference sees later calls and is emptied by a session reset.
const std::vector<ANN_CREATE_id_symbol_call_t>& ANN_CREATE_id_symbol_calls_for_test() {
    return Orvik::createState().calls;
}

void ANN_CREATE_set_id_symbol_mode_for_test(int mode) { Orvik::createState().mode = mode; }
