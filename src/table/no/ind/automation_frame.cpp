/*
 * Carries out the shared duties of the automation operations: turning a caught error into a
 * status, raising an access fault for a bad address, storing texts and registering replay
 * functions.
 */
#include "table/no/ind/automation_frame.hpp"

#include <optional>

#include "zentrak/error.hpp"
#include "zentrak/om_string.hpp"

namespace Orvik::Table::Automation {
// Must be called from inside the handler, because the conversion reads the exception being
// handled.
int StatusOfError(std::exception& error, const char* unitFile, int line) {
    auto* host = dynamic_cast<Orvik::Error::Exception*>(&error);
    // Keeps a converted error alive to the end of the function; host then points into it.
    std::optional<Orvik::Error::Severe> converted;
    if (!host) host = &converted.emplace(Orvik::Error::Severe::Convert(std::current_exception()));
    host->addLocation(unitFile, line, 2);
    const int code = host->askCode();
    if (JAM_had_exception(code)) host->Rethrow();
    if (code > STATUS_FAULT_TAKEN) host->Report();
    host->Acknowledge(2);
    JAM_end_call(code);
    return code;
}

void CheckObject(const void* object, Orvik::OM::ClassId cls) {
    // Liveness is tested first: the class may be read just from a live object.
    if (!OM_is_live_object(object) ||
        !Orvik::OM::IsSubClass(static_cast<const Orvik::OM::Object*>(object)->GetClassId(), cls))
        Orvik::Host::RaiseMachineFault(Orvik::Host::FAULT_ACCESS_VIOLATION, object);
}

void CheckAddress(const void* address) {
    if (!address) Orvik::Host::RaiseMachineFault(Orvik::Host::FAULT_ACCESS_VIOLATION, address);
}

void StoreText(const TEXT_s* text, const std::function<void(const std::string&)>& store) {
    // Owns the string until store has returned, so store must copy what it wants to keep.
    const OM_utf8_string_owned_t made(OM_create_utf8_string(TEXT_convert_to_utf8(text).c_str()));
    store(OM_ask_utf8_string(made.get()));
}

ReplayRegistrant::ReplayRegistrant(const char* className,
                                   std::initializer_list<ReplayEntry> entries)
    : m_className(className) {
    for (const ReplayEntry& entry : entries)
        Orvik::JAM::RegisterReplayFunction(className, entry.kind, entry.operation, entry.replay);
}

// The name is kept as a pointer, so the string must outlive the registrant.
ReplayRegistrant::~ReplayRegistrant() { Orvik::JAM::UnregisterReplayFunctions(m_className); }

}  // namespace Orvik::Table::Automation
