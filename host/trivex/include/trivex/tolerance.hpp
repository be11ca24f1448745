#pragma once
// The modelling tolerances of the math library.

// Two lengths closer than this are equal; 0.0001 in a new session.
double EQ_ask_length_tolerance();
void EQ_set_length_tolerance_for_test(double tolerance);
