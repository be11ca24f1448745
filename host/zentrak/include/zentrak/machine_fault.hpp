#pragma once
// Machine faults (an access violation, a division by zero) as the host's structured exceptions.
// The stand-in has no signal handlers: a fault is an object thrown by whoever meets it (fault
// injection, or a check that refuses an address before it is read). It deliberately belongs to
// no standard exception family, so a handler for errors never takes it.
#include <cstdint>

#include "zentrak/fault.hpp"

namespace Orvik::Host {

inline constexpr std::uint32_t FAULT_ACCESS_VIOLATION = 0x8001;
inline constexpr std::uint32_t FAULT_DIVIDE_BY_ZERO = 0x8002;
// What a guard's filter is told when a language exception (a host error or another exception)
// leaves the guarded code.
inline constexpr std::uint32_t FAULT_LANGUAGE_EXCEPTION = 0x8100;

// The exception information record a filter is handed.
struct FaultInformation {
    std::uint32_t code = 0;
    const void* address = nullptr;  // the address that faulted, null when none applies
    const char* what = "";          // for language exceptions: the exception's text
};

class MachineFault {
public:
    MachineFault(std::uint32_t code, const void* address)
        : m_info{code, address, "machine fault"} {}
    std::uint32_t askCode() const noexcept { return m_info.code; }
    const FaultInformation& askInformation() const noexcept { return m_info; }

private:
    FaultInformation m_info;
};

// Raises the fault at once.
[[noreturn]] void RaiseMachineFault(std::uint32_t code, const void* address = nullptr);

// From now on, the nth call (counting from 1) of the service raises FAULT_ACCESS_VIOLATION instead
// of doing its work; 0 switches it off. Shares the services' call counts with InjectFault.
void InjectMachineFault(Service service, std::uint64_t nth);

}  // namespace Orvik::Host
