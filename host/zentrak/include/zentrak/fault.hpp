#pragma once
// Fault injection: the host can make the Nth call of a chosen service raise a host error, so
// tests can show that a failing host call never leaves the library's data half changed.
#include <cstdint>

namespace Orvik::Host {

enum class Service : int {
    ObjectCreation = 0,
    AttributeSet,
    UpdateLog,
    TextMeasurement,
    SheetCreation,
    ObjectDeletion,
    UpdateRun,       // each object's update within a run of the update service
    Expression,      // answered by a failure status, as the expression services report errors
    SheetNumbering,  // sheet numbers and revisions
    TextAllocation,
    SaveStream,  // each block written to a part file's stream
    LoadStream,  // each block read from a part file's stream
    PostLoad,    // each loaded object's post_load
};
inline constexpr int kServiceCount = 13;

// The error a triggered fault raises.
inline constexpr int HOST_ERR_INJECTED_FAULT = 590001;

// From now on, the nth call (counting from 1) of the service raises; 0 switches it off.
void InjectFault(Service service, std::uint64_t nth);
// Calls of the service since the session started (or the counts were cleared).
std::uint64_t CallCount(Service service);
void ClearCallCounts();
// Each service calls this once per call, before it changes anything.
void FaultPoint(Service service);
// For a service that reports failure by its result: counts the call and tells whether it fails.
bool FaultDue(Service service);

}  // namespace Orvik::Host
