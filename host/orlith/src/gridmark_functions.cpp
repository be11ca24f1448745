/*
 * Keeps at most one set of gridmark functions for the session. Registering copies the caller's
 * structure, registering null clears it, and the query answers null while none is held.
 */
#include "orlith/gridmark_functions.hpp"

#include <optional>

#include "zentrak/session.hpp"

namespace {

std::optional<ANN_REG_gridmark_functions_t>& Registered() {
    static std::optional<ANN_REG_gridmark_functions_t> functions;
    return functions;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { Registered().reset(); }), true);

}  // namespace

void ANN_REG_register_gridmark_functions(const ANN_REG_gridmark_functions_t* functions) {
    if (functions)
        Registered() = *functions;
    else
        Registered().reset();
}

const ANN_REG_gridmark_functions_t* ANN_REG_ask_gridmark_functions() {
    // The pointer leads into the held copy, so it must not be kept across a clearing or a session
    // reset.
    return Registered() ? &*Registered() : nullptr;
}
