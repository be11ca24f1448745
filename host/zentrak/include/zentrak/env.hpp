#pragma once

// The host's environment: a table of the session, never the process environment, so that a
// run cannot be steered by whatever the machine it runs on has set.

// The variable's value, or null when it is not set. Valid until the variable is set again or
// the session resets.
const char* ENV_translate_variable(const char* name);
// Sets the variable; a null value unsets it.
void ENV_set_variable_for_test(const char* name, const char* value);
