/*
 * Holds the session's shared state and the functions that clear it. Other units add a reset
 * function, and ResetSession runs them in the order they were added.
 */
#include "zentrak/session.hpp"

#include <dlfcn.h>

#include <algorithm>

#include "zentrak/error.hpp"

namespace Orvik::Host {
namespace {

// Built on first use, so that static initialisers in other units can register whatever the order
// they run in.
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

void RemoveSessionReset(void (*reset)()) {
    auto& resets = Resets();
    const auto found = std::find(resets.begin(), resets.end(), reset);
    // Drops one entry: a function added twice stays registered once.
    if (found != resets.end()) resets.erase(found);
}

int SessionResetsOutsideLoadedImages() {
    int outside = 0;
    for (auto* reset : Resets()) {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(reset), &info) == 0) ++outside;
    }
    return outside;
}

std::uint64_t& Generation() {
    static std::uint64_t generation = 0;
    return generation;
}

std::uint64_t DefaultsGeneration() { return Generation(); }
void DefaultsChanged() { ++Generation(); }

void ResetSession() {
    // Raised before the resets run, so they already see the new generation.
    DefaultsChanged();
    for (auto* reset : Resets()) reset();
    Recorded() = Recorder{};
    MACH__checking_level = 0;
}

}  // namespace Orvik::Host
