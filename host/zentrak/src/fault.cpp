#include "zentrak/fault.hpp"

#include <array>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Host {
namespace {

struct Counters {
    std::array<std::uint64_t, kServiceCount> calls{};
    std::array<std::uint64_t, kServiceCount> failAt{};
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

void ClearCallCounts() { State().calls = {}; }

void FaultPoint(Service service) {
    Counters& state = State();
    const std::uint64_t call = ++state.calls[Index(service)];
    if (state.failAt[Index(service)] == call)
        GM_RAISE(HOST_ERR_INJECTED_FAULT, "injected fault in call %llu of service %d",
                 static_cast<unsigned long long>(call), static_cast<int>(service));
}

}  // namespace Orvik::Host
