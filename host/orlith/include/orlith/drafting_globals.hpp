#pragma once
// Drafting settings of the session that every annotation's lettering reads.

// The frame size of symbols.
double ANN_GBL_ask_frame_size();
// Whether arrowheads are drawn filled, and the distance their fill lines stand apart.
bool ANN_GBL_ask_fill_fp_arrowheads();
double ANN_GBL_ask_fp_arrow_fill_dist();

// The global drafting block "dimswa": the part of it a text-box computation reads. Callers set
// the fields before measuring; their meaning is the measuring algorithm's.
struct ANN_GBL_dimswa_t {
    double box_offset[2] = {0.0, 0.0};
    double box_scale[2] = {0.0, 0.0};
};
ANN_GBL_dimswa_t& ANN_GBL_ask_dimswa();

struct ANN_GBL_drafting_globals_t {
    double frame_size = 0.0;
    bool fill_arrowheads = false;
    double arrow_fill_distance = 0.0;
};
void ANN_GBL_set_drafting_globals_for_test(const ANN_GBL_drafting_globals_t& globals);
