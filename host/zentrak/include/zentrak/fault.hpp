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
namespace Detail {
// Read inline: services call in a dozen times for every cell of an update.
struct FaultCounters {
    std::uint64_t calls[kServiceCount];
    std::uint64_t failAt[kServiceCount];
    std::uint64_t faultAt[kServiceCount];
};
extern FaultCounters faultCounters;
[[noreturn]] void RaiseMachineFaultOf(Service service);
[[noreturn]] void RaiseInjectedFault(Service service);
}  // namespace Detail

// For a service that reports failure by its result: counts the call and tells whether it fails.
inline bool FaultDue(Service service) {
    Detail::FaultCounters& counters = Detail::faultCounters;
    const auto at = static_cast<int>(service);
    const std::uint64_t call = ++counters.calls[at];
    if (counters.faultAt[at] == call) [[unlikely]]
        Detail::RaiseMachineFaultOf(service);
    return counters.failAt[at] == call;
}
// Each service calls this once per call, before it changes anything.
inline void FaultPoint(Service service) {
    if (FaultDue(service)) [[unlikely]]
        Detail::RaiseInjectedFault(service);
}

}  // namespace Orvik::Host
