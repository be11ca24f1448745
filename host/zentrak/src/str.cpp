/*
 * Compares two C strings without regard to ASCII case, giving -1, 0 or 1; null counts as empty and
 * bytes outside A-Z compare unchanged, as unsigned values.
 */
#include "zentrak/str.hpp"

namespace {
unsigned char Fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}
}  // namespace

int STR_compare_i(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const unsigned char x = Fold(*a), y = Fold(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}
