#pragma once
// Whether the display system is up: a session without a display (batch runs) draws nothing and
// keeps no work coordinate system of its own.

// True in a new session.
bool DSS_is_display_okay();
void DSS_set_display_okay_for_test(bool okay);
