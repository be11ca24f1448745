#include "zentrak/fault.hpp"

#include <array>

#include "zentrak/error.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Host {
namespace {

struct Counters {
    std::array<std::uint64_t, kServiceCount> calls{};
    std::array<std::uint64_t, kServiceCount> failAt{};
    std::array<std::uint64_t, kServiceCount> faultAt{};
};

Counters& State() {
    static Counters counters;
    return counters;
}

[[maybe_unused]] const bool registered = (AddSessionReset([] { State() = Counters{}; }), true);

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

void ClearCallCounts() { State().calls = {}; }

bool FaultDue(Service service) {
    Counters& state = State();
    const std::uint64_t call = ++state.calls[Index(service)];
    if (state.faultAt[Index(service)] == call) RaiseMachineFault(FAULT_ACCESS_VIOLATION);
    return state.failAt[Index(service)] == call;
}

void FaultPoint(Service service) {
    if (FaultDue(service))
        GM_RAISE(HOST_ERR_INJECTED_FAULT, "injected fault in call %llu of service %d",
                 static_cast<unsigned long long>(CallCount(service)), static_cast<int>(service));
}

}  // namespace Orvik::Host
