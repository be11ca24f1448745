/*
 * Holds one process-wide pair of lettering settings, the preferences and the customer defaults,
 * and hands out copies of them. The two are independent, so setting one leaves the other as it
 * was, and a session reset puts both back to their initial values.
 */
#include "orlith/lettering.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    ANN_GBL_lettering_t preferences;
    ANN_GBL_lettering_t customerDefaults;
};

State& state() {
    static State s;
    return s;
}

// Assigning a fresh State replaces the contents in place, so references returned by state() stay
// valid.
void resetState() { state() = State{}; }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetState), true);

}  // namespace

void ANN_GBL_ask_lettering_preferences(ANN_GBL_lettering_t* lettering) {
    *lettering = state().preferences;
}

double ANN_GBL_ask_char_size() { return state().preferences.char_size; }

void ANN_GBL_ask_lettering_customer_defaults(ANN_GBL_lettering_t* lettering) {
    *lettering = state().customerDefaults;
}

void ANN_GBL_set_lettering_preferences_for_test(const ANN_GBL_lettering_t& lettering) {
    state().preferences = lettering;
}

void ANN_GBL_set_lettering_customer_defaults_for_test(const ANN_GBL_lettering_t& lettering) {
    Orvik::Host::DefaultsChanged();
    state().customerDefaults = lettering;
}
