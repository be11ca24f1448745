#pragma once
// What every automation operation shares: the fault guard of the exports, the turning of a caught
// error into a status, the checks of the addresses a client hands in, and the hand-over of replay
// functions at load.
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "kandor/interface.hpp"
#include "kandor/journal.hpp"
#include "table/no/ind/journal_unit.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/om.hpp"

// The exported functions keep their names and stay visible outside the library.
#define GRIDMARK_EXPORT __attribute__((visibility("default")))

namespace Orvik::Table::Automation {

// The status of an export whose fault the filter took.
inline constexpr int STATUS_FAULT_TAKEN = 65;

// A caught error as the journalled form's status: converted to a host error unless it is one,
// stamped with the unit's file, the line and level 2; travels on (Rethrow) when the journal
// wants it; otherwise reported (codes above 65), acknowledged with 2 and the call ended with it.
int StatusOfError(std::exception& error, const char* unitFile, int line);

// The fault guard of an export: anything that leaves the operation as an exception meets the
// journal's fault filter; a taken one gives 65, any other travels on. Calls the exception left
// open are closed as aborted.
template <typename F>
int GuardExport(F&& operation) {
    const Orvik::JAM::OpenCallScope openCalls;
    try {
        return operation();
    } catch (const Orvik::Host::MachineFault& fault) {
        if (JAM_wnt_exception(fault.askCode(), &fault.askInformation())) return STATUS_FAULT_TAKEN;
        throw;
    } catch (const std::exception& error) {
        const Orvik::Host::FaultInformation information{Orvik::Host::FAULT_LANGUAGE_EXCEPTION,
                                                        nullptr, error.what()};
        if (JAM_wnt_exception(information.code, &information)) return STATUS_FAULT_TAKEN;
        throw;
    } catch (...) {
        const Orvik::Host::FaultInformation information{Orvik::Host::FAULT_LANGUAGE_EXCEPTION,
                                                        nullptr, "unknown exception"};
        if (JAM_wnt_exception(information.code, &information)) return STATUS_FAULT_TAKEN;
        throw;
    }
}

// A builder handed in must be a live object of its class, a result address must be an address:
// anything else is what reading through it would be, an access violation.
void CheckObject(const void* object, Orvik::OM::ClassId cls);
void CheckAddress(const void* address);

// Stores a text through an object-manager string made from it; nothing changes when making it
// fails.
void StoreText(const TEXT_s* text, const std::function<void(const std::string&)>& store);

// A collection's enumeration: steps *tag to the part's next object of the collection's class.
using EnumerationFunction = int (*)(Tag part, Tag* tag, void* state);

// Hands a class's replay functions to the journal at load and takes them back at unload.
struct ReplayEntry {
    Orvik::JAM::CallKind kind;
    const char* operation;
    Orvik::JAM::ReplayFunction replay;
};
class ReplayRegistrant {
public:
    ReplayRegistrant(const char* className, std::initializer_list<ReplayEntry> entries);
    ~ReplayRegistrant();
    ReplayRegistrant(const ReplayRegistrant&) = delete;
    ReplayRegistrant& operator=(const ReplayRegistrant&) = delete;

private:
    const char* m_className;
};

}  // namespace Orvik::Table::Automation
