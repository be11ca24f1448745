#pragma once
#include <cstddef>
#include <memory>

// Strings the object manager holds for string attributes, as UTF-8.
struct OM_utf8_string_s;

// A new string holding a copy of the bytes (null: the empty string).
OM_utf8_string_s* OM_create_utf8_string(const char* utf8);
const char* OM_ask_utf8_string(const OM_utf8_string_s* string);
void OM__delete_utf8_string(OM_utf8_string_s* string);
// Strings made and not deleted, so a test can catch a leak.
std::size_t OM_ask_nm_live_utf8_strings();

struct OM_utf8_string_deleter {
    void operator()(OM_utf8_string_s* string) const noexcept { OM__delete_utf8_string(string); }
};
using OM_utf8_string_owned_t = std::unique_ptr<OM_utf8_string_s, OM_utf8_string_deleter>;
