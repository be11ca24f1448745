#include "zentrak/session.hpp"

#include "zentrak/error.hpp"

namespace Orvik::Host {
namespace {

std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

Recorder& Recorded() {
    static Recorder recorder;
    return recorder;
}

void AddSessionReset(void (*reset)()) { Resets().push_back(reset); }

std::uint64_t& Generation() {
    static std::uint64_t generation = 0;
    return generation;
}

std::uint64_t DefaultsGeneration() { return Generation(); }
void DefaultsChanged() { ++Generation(); }

void ResetSession() {
    DefaultsChanged();
    for (auto* reset : Resets()) reset();
    Recorded() = Recorder{};
    MACH__checking_level = 0;
}

}  // namespace Orvik::Host
