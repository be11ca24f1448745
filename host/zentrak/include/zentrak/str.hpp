#pragma once

// Comparison of plain strings without regard to case: ASCII letters fold, other bytes compare as
// they stand. Negative, zero or positive as `a` sorts before, with or after `b`; a null string is
// the empty string.
int STR_compare_i(const char* a, const char* b);

// Orders strings as STR_compare_i does, for maps keyed by names of any case.
struct STR_less_i {
    bool operator()(const char* a, const char* b) const { return STR_compare_i(a, b) < 0; }
};
