/*
 * Reads an object's attribute by title and returns it as a new text, with numbers rounded to the
 * format's decimals and stripped of trailing zeros.
 */
#include "orlith/pmtext_attr_string.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include "hostrel/user_attributes.hpp"
#include "zentrak/format.hpp"

namespace {

// Only the digits after the first dot count: "%8.3f" gives 3, while "%f", "%.f" or a count above
// 17 gives 6.
int DecimalsOf(const char* format) {
    int decimals = 6;
    if (!format) return decimals;
    const std::string_view text(format);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return decimals;
    const auto [end, error] =
        std::from_chars(text.data() + dot + 1, text.data() + text.size(), decimals);
    (void)end;
    if (error != std::errc() || decimals < 0 || decimals > 17) decimals = 6;
    return decimals;
}

}  // namespace

bool PMTEXT_ask_attr_string(Tag object, const char* title, const char* format, TEXT_s** text) {
    *text = nullptr;
    ES_attribute_value_t value;
    if (!ES_read_att_by_title(object, title, ES_ATTR_TYPE_ANY, &value)) return false;
    std::string shown = value.text;
    if (value.type == ES_ATTR_TYPE_NUMBER) {
        shown = Orvik::Text::FormatC("%.*f", DecimalsOf(format), value.number);
        // Without a dot the zeros are significant, so 100 stays 100, while 2.500 becomes 2.5 and
        // 3.000 becomes 3.
        if (shown.find('.') != std::string::npos) {
            shown.erase(shown.find_last_not_of('0') + 1);
            if (shown.back() == '.') shown.pop_back();
        }
    }
    *text = TEXT_create(shown.c_str());
    return true;
}
