/*
 * Keeps one decimal point setting for the session, which starts as a period and returns to it at
 * every session reset.
 */
#include "orlith/decimal_point.hpp"

#include "zentrak/session.hpp"

namespace {

int& DecimalPoint() {
    static int decimalPoint = ANN_GBL_DECIMAL_POINT_PERIOD;
    return decimalPoint;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { DecimalPoint() = ANN_GBL_DECIMAL_POINT_PERIOD; }), true);

}  // namespace

int ANN_GBL_ask_decimal_point_char() { return DecimalPoint(); }

void ANN_GBL_set_decimal_point_char_for_test(int decimalPoint) { DecimalPoint() = decimalPoint; }
