/*
 * Keeps for each service a count of calls and the call numbers planned for an injected fault or a
 * machine fault, and throws such faults when asked. Everything sits in one set of counters,
 * indexed by the service's enum value, which a session reset puts back to its initial state, plans
 * included.
 */
#include "zentrak/fault.hpp"

#include <algorithm>
#include <iterator>

#include "zentrak/error.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Host {

Detail::FaultCounters Detail::faultCounters{};

namespace {

Detail::FaultCounters& State() { return Detail::faultCounters; }

[[maybe_unused]] const bool registered =
    (AddSessionReset([] { State() = Detail::FaultCounters{}; }), true);

std::size_t Index(Service service) { return static_cast<std::size_t>(service); }

}  // namespace

void InjectFault(Service service, std::uint64_t nth) { State().failAt[Index(service)] = nth; }

std::uint64_t CallCount(Service service) { return State().calls[Index(service)]; }

void InjectMachineFault(Service service, std::uint64_t nth) {
    State().faultAt[Index(service)] = nth;
}

void RaiseMachineFault(std::uint32_t code, const void* address) {
    throw MachineFault(code, address);
}

// Only the counts go back to zero; the planned call numbers stay as set.
void ClearCallCounts() { std::fill(std::begin(State().calls), std::end(State().calls), 0); }

void Detail::RaiseMachineFaultOf(Service) { RaiseMachineFault(FAULT_ACCESS_VIOLATION); }

void Detail::RaiseInjectedFault(Service service) {
    GM_RAISE(HOST_ERR_INJECTED_FAULT, "injected fault in call %llu of service %d",
             static_cast<unsigned long long>(CallCount(service)), static_cast<int>(service));
}

}  // namespace Orvik::Host
