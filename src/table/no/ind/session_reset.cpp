#include "table/no/ind/session_reset.hpp"

#include <vector>

namespace Orvik::Table {
namespace {

// Filled during static initialisation in any order of units, so made on first use.
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

bool AddLibrarySessionReset(void (*reset)()) {
    Resets().push_back(reset);
    return true;
}

void RunLibrarySessionResets() {
    for (auto* reset : Resets()) reset();
}

}  // namespace Orvik::Table
