#pragma once

// Global lettering of annotations: the current preferences and the customer defaults. In a fresh
// session both are font 1, character size 0.125, aspect ratio 0.6, angle 0, line and character
// space factors 1, colour 1, density 1.
struct ANN_GBL_lettering_t {
    int font = 1;
    double char_size = 0.125;  // character height
    double aspect_ratio = 0.6;
    double text_angle = 0.0;  // radians
    double line_space_factor = 1.0;
    double char_space_factor = 1.0;
    int color = 1;
    int density = 1;  // annotation widths: 1 normal, 2 heavy, 3 thin
};

void ANN_GBL_ask_lettering_preferences(ANN_GBL_lettering_t* lettering);
void ANN_GBL_ask_lettering_customer_defaults(ANN_GBL_lettering_t* lettering);
// The character size of the lettering preferences.
double ANN_GBL_ask_char_size();

void ANN_GBL_set_lettering_preferences_for_test(const ANN_GBL_lettering_t& lettering);
void ANN_GBL_set_lettering_customer_defaults_for_test(const ANN_GBL_lettering_t& lettering);
