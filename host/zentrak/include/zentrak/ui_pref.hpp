#pragma once

// The host's user-interface preference data, handed through opaquely.
struct UI_PREF__data_t;
