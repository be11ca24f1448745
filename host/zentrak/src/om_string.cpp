/*
 * Hands out heap-allocated strings and counts those not yet deleted, so each one created needs a
 * matching delete call.
 */
#include "zentrak/om_string.hpp"

#include <string>

struct OM_utf8_string_s {
    std::string bytes;
};

namespace {
std::size_t liveStrings = 0;
}  // namespace

OM_utf8_string_s* OM_create_utf8_string(const char* utf8) {
    auto* made = new OM_utf8_string_s{utf8 ? utf8 : ""};
    ++liveStrings;
    return made;
}

// The returned pointer is good only until the string is deleted.
const char* OM_ask_utf8_string(const OM_utf8_string_s* string) {
    return string ? string->bytes.c_str() : "";
}

void OM__delete_utf8_string(OM_utf8_string_s* string) {
    if (!string) return;
    --liveStrings;
    delete string;
}

std::size_t OM_ask_nm_live_utf8_strings() { return liveStrings; }
