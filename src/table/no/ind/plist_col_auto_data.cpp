// Auto data of parts-list columns: "$=" names the row's member, "$~Q" counts the members and
// "$~C" numbers the row.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "orlith/target_name.hpp"
#include "orlith/text_parse.hpp"
#include "peldrin/assembly.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "zentrak/error.hpp"

namespace Orvik {

namespace Error {
inline constexpr int PLIST_ERR_QUANTITY_RANGE = 1175202;
}

namespace {

constexpr int kLatestVersion = 61;

// The search resumes behind the inserted text, so a token inside the replacement is not expanded
// again: "x$=y" with "A$=" gives "xA$=y". The token must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& token, const std::string& by) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

bool Contains(const std::string& text, const char* token) {
    return text.find(token) != std::string::npos;
}

std::string FireAutoDataReason(bool occurrenceName, TABNOT_cell* cell, std::string text) {
    // Listeners may swap the text; whatever they leave behind is freed, also when one raises.
    struct Held {
        TEXT_s* text;
        ~Held() { TEXT_free(text); }
    } held{TEXT_create(text.c_str())};
    PLIST_cell_auto_data_t data{occurrenceName, cell, &held.text};
    PLIST_fire_callback_reason(PLIST_cell_auto_data_reason, &data);
    return TEXT_convert_to_utf8(held.text);
}

// The token rule of "$=" from version 61: attribute references and plain runs name the member;
// a quoted reference is parsed again and names the part occurrence. A quote nested beyond the
// parser's depth is left as it is.
std::string ReplaceMemberTokens(const std::string& text, const std::string& member,
                                const std::string& occurrence, int version, int depth) {
    TEXT_owned_t source(TEXT_create(text.c_str()));
    TC_PARSE_data_p parsed =
        TC_PARSE_init_recursive_search(source.get(), version, depth, /*relaxed=*/true);
    if (!parsed) return text;
    bool replaced = false;
    for (int i = 0; i < static_cast<int>(parsed->tokens.size()); ++i) {
        const TC_PARSE_token_t& token = *parsed->tokens[static_cast<std::size_t>(i)];
        if (!Contains(token.text, "$=")) continue;
        std::string updated;
        switch (token.kind) {
            case TC_TOKEN_ATTRIBUTE:
            case TC_TOKEN_TEXT:
                // At depth 0 the reference stands outside quotes and takes the member's name;
                // inside a quote the depth is at least 1 and the occurrence's name goes in.
                updated = ReplaceAll(token.text, "$=", depth == 0 ? member : occurrence);
                break;
            case TC_TOKEN_QUOTED:
                updated = ReplaceMemberTokens(token.text, member, occurrence, version, depth + 1);
                break;
            default: continue;
        }
        TEXT_owned_t written(TEXT_create(updated.c_str()));
        TC_PARSE_replace_token(parsed.get(), i, written.get());
        replaced = true;
    }
    if (!replaced) return text;
    TEXT_owned_t joined(TC_PARSE_ask_string(parsed.get()));
    return TEXT_convert_to_utf8(joined.get());
}

std::string FormatReal(double value, int places) {
    // Room for the longest result used here: the largest double has 309 digits before the point,
    // and sign, point and 15 places bring it to 326 characters.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string("0");
}

long long AddCount(long long total, long long add) {
    long long sum = 0;
    if (__builtin_add_overflow(total, add, &sum))
        ERROR_raise(__FILE__, __LINE__, Error::PLIST_ERR_QUANTITY_RANGE,
                    "The quantity of a parts-list row is out of range");
    return sum;
}

// Halves round away from zero, so 2.5 becomes 3. The limit lies just under 2^63, about 9.22e18,
// beyond which the conversion to long long is undefined; infinities and NaN are caught by the
// first test.
long long RoundedCount(double value) {
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18)
        ERROR_raise(__FILE__, __LINE__, Error::PLIST_ERR_QUANTITY_RANGE,
                    "The quantity of a parts-list row is out of range");
    return static_cast<long long>(rounded);
}

// Climbs the parent occurrences until it meets the ancestor or runs out. The ancestor itself
// counts as below.
bool IsBelow(Tag member, Tag ancestor) {
    for (Tag up = member; up != NULL_TAG; up = OCC_ask_parent_part_occ(up)) {
        if (up == ancestor) return true;
    }
    return false;
}

}  // namespace

TEXT_s* PLIST_evaluate_col_auto_data(PLIST_col* column, PLIST_row* row, const TEXT_s* text,
                                     bool withReasons) {
    const std::string source = TEXT_convert_to_utf8(text);
    TABNOT_cell* cell = column->ask_cell_of_row(row);
    // A cell of an older version keeps the plain replacement at the end; without a cell the newest
    // rule applies.
    const int version = cell ? cell->ask_algorithm_version() : kLatestVersion;
    // Text without "$=" returns as a copy before listeners are asked, so they hear only of texts
    // that use the name.
    if (!Contains(source, "$=")) return TEXT_create(source.c_str());
    // The key member stands for the whole row. A row without members yields an empty name, so "$="
    // vanishes unless a listener supplies a text.
    const Tag member = row && row->ask_nm_members() > 0 ? row->ask_key_member() : NULL_TAG;
    std::string memberText = member ? PMTEXT_ask_target_name(member, true) : std::string{};
    if (withReasons) memberText = FireAutoDataReason(false, cell, memberText);
    if (version >= kLatestVersion && member != NULL_TAG) {
        std::string occurrence = Annot::ParametricText::GetPartOccName(member);
        if (withReasons) occurrence = FireAutoDataReason(true, cell, occurrence);
        return TEXT_create(ReplaceMemberTokens(source, memberText, occurrence, version, 0).c_str());
    }
    return TEXT_create(ReplaceAll(source, "$=", memberText).c_str());
}

// Whole counts and measured amounts are kept apart, and the amount shows only when the count is
// zero. Counts of 2 and 3 give "5"; amounts of 1.5 and 2.25 in a unit that is not equivalent to
// each give "3.750000". The row must not be null.
std::string PLIST_qty_col::ask_quantity_text(const PLIST_row* row) const {
    long long count = 0;
    double amount = 0.0;
    const Tag below = ask_parent_occ();
    for (const Tag member : row->ask_members()) {
        if (below != NULL_TAG && !IsBelow(member, below)) continue;
        OCC_quantity_t quantity;
        // A member that is no occurrence, or has no readable quantity, counts as one piece.
        if (!OCC_is_part_occurrence_p(member) || !OCC_ask_component_quantity(member, &quantity)) {
            count = AddCount(count, 1);
            continue;
        }
        switch (quantity.kind) {
            case OCC_QUANTITY_COUNT: count = AddCount(count, quantity.count); break;
            // One such member settles the row: what was counted so far is discarded.
            case OCC_QUANTITY_AS_REQUIRED: return "A/R";
            case OCC_QUANTITY_AMOUNT: {
                bool each = false;
                if (OCC_uom_equivalent_to_each(quantity.unit.c_str(), &each) && each)
                    count = AddCount(count, RoundedCount(quantity.amount));
                else
                    amount += quantity.amount;
                break;
            }
            default: count = AddCount(count, 1); break;
        }
    }
    if (count != 0) return std::to_string(count);
    return FormatReal(amount, 6);
}

TEXT_s* PLIST_qty_col::evaluate_auto_data(PLIST_row* row, const TEXT_s* text) {
    std::string result = TEXT_convert_to_utf8(text);
    if (Contains(result, "$~Q")) result = ReplaceAll(result, "$~Q", ask_quantity_text(row));
    if (!Contains(result, "$=")) return TEXT_create(result.c_str());
    TABNOT_cell* cell = ask_cell_of_row(row);
    // This also covers a null row, for which ask_cell_of_row finds no cell; the loop below relies
    // on both.
    if (!cell) return TEXT_create(result.c_str());
    // Each member's value of the text, summed.
    double sum = 0.0;
    for (const Tag member : row->ask_members()) {
        TEXT_owned_t named(
            TEXT_create(ReplaceAll(result, "$=", PMTEXT_ask_target_name(member, false)).c_str()));
        // The cell serves as scratch space: it takes the text for one member, resolves it and
        // evaluates the formula, and release hands the resolved text over to evaluate_formula.
        // Members whose texts evaluate to 10, 20 and 20 give 50.
        cell->replace(named.get());
        TEXT_owned_t resolved(cell->ask_resulting_string("0.15"));
        TEXT_owned_t value(cell->evaluate_formula(resolved.release()));
        sum += TEXT_atof(value.get());
    }
    const TEXT_owned_t empty(TEXT_create(""));
    // Emptied so that the last member's text is not left in the cell.
    cell->replace(empty.get());
    const TEXT_owned_t total(TEXT_create(FormatReal(sum, 15).c_str()));
    return cell->format_text(total.get());
}

TEXT_s* PLIST_qty_col::override_cell_text(const TEXT_s* text, const PLIST_row* row) const {
    const Tag below = ask_parent_occ();
    // A row that holds the column's own parent occurrence is marked "X" in place of a quantity.
    if (below != NULL_TAG && row && row->contains_member(below)) return TEXT_create("X");
    return text ? TEXT_copy(text) : TEXT_create("");
}

}  // namespace Orvik
