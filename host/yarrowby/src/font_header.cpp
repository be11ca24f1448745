/*
 * Stores font header bytes by font table and font number until the session reset, answering with
 * an empty vector when none were set.
 */
#include "yarrowby/font_header.hpp"

#include <map>
#include <utility>

#include "zentrak/session.hpp"

namespace {

std::map<std::pair<Tag, int>, std::vector<std::uint8_t>>& Headers() {
    static std::map<std::pair<Tag, int>, std::vector<std::uint8_t>> headers;
    return headers;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Headers().clear(); }), true);

}  // namespace

std::vector<std::uint8_t> ZTFONT_ask_font_header(int font, Tag fontTable) {
    // The key is table first, then font, the reverse of the parameter order; both functions must
    // build it alike.
    const auto found = Headers().find({fontTable, font});
    return found == Headers().end() ? std::vector<std::uint8_t>{} : found->second;
}

void ZTFONT_set_font_header_for_test(int font, Tag fontTable, std::vector<std::uint8_t> header) {
    Headers()[{fontTable, font}] = std::move(header);
}
