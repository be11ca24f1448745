#pragma once

// The lettering preference of the decimal point: 1 the period (a fresh session), 2 the comma.
inline constexpr int ANN_GBL_DECIMAL_POINT_PERIOD = 1;
inline constexpr int ANN_GBL_DECIMAL_POINT_COMMA = 2;

int ANN_GBL_ask_decimal_point_char();
void ANN_GBL_set_decimal_point_char_for_test(int decimalPoint);
