#pragma once
// The math library's common record of published values.

struct TRIVEX_common_t {
    // The length new drawing objects take when nothing else sizes them, in part units.
    double default_length = 1.0;
};

// Back to its values at start in each new session.
extern TRIVEX_common_t acom;
