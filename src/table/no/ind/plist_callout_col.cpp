// Callout numbering: the alphabet of the initial callout, values of callout texts, bijective
// letters, and the pass that numbers the rows around locked and hand-typed callouts.
#include "table/no/ind/plist_callout_col.hpp"

#include <cctype>
#include <limits>

#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"

namespace Orvik {

namespace Table::PartsList {

namespace {

// Longest numeral read from the end of a callout; anything before it counts as prefix. "1234567"
// gives prefix "12" and value 34567. The limit also keeps the sums in parse far from overflow.
constexpr std::size_t kMaxNumeral = 5;
// A numeral longer than this (only with one or two letters left to number with) is shown in
// digits instead: a callout stays readable and its text stays small.
constexpr long long kMaxLetters = 64;

}  // namespace

// The last character of the initial callout decides between letters and digits, and the case of
// the letters. "A-07" numbers in digits with prefix "A-" and initial value 7; the leading zero is
// not kept, so the first callout reads "A-7".
CalloutNumbering CalloutNumbering::FromPrefs(const std::string& initial, const std::string& skip) {
    CalloutNumbering numbering;
    if (initial.empty()) return numbering;
    const unsigned char last = static_cast<unsigned char>(initial.back());
    if (std::isalpha(last)) {
        numbering.letters = true;
        const char first = std::isupper(last) ? 'A' : 'a';
        for (char c = first; c < first + 26; ++c) {
            // Skipped letters are compared character by character, in either case.
            bool skipped = false;
            for (const char s : skip)
                skipped |= std::toupper(static_cast<unsigned char>(s)) ==
                           std::toupper(static_cast<unsigned char>(c));
            if (skipped)
                numbering.skipped_letters += c;
            else
                numbering.alphabet += c;
        }
    } else {
        numbering.alphabet = "0123456789";
    }
    int prefixLength = 0;
    numbering.initial_value = numbering.parse(initial, &prefixLength);
    numbering.prefix_length = prefixLength;
    numbering.prefix = initial.substr(0, static_cast<std::size_t>(prefixLength));
    return numbering;
}

// Reads the numeral backwards from the end of the text. The result is -1 when the text does not
// end in a character of the alphabet, and the prefix length is then the whole text.
long long CalloutNumbering::parse(const std::string& text, int* prefixLength) const {
    if (prefixLength) *prefixLength = static_cast<int>(text.size());
    if (text.empty()) return -1;
    const long long base = static_cast<long long>(alphabet.size());
    if (base == 0) return -1;
    long long value = 0;
    long long power = 1;
    long long runningSum = 0;  // of the powers below the numeral's length, for bijective letters
    std::size_t used = 0;
    for (std::size_t i = text.size(); i-- > 0 && used < kMaxNumeral;) {
        const std::size_t digit = alphabet.find(text[i]);
        // A skipped letter or one of the other case also ends the numeral: with "I" skipped, "AIB"
        // is prefix "AI" and value 1.
        if (digit == std::string::npos) break;
        value += static_cast<long long>(digit) * power;
        // Longer letter numerals start after all shorter ones, so each further letter adds the
        // count of numerals one letter shorter. With 26 letters Z is 25, AA is 26 and AB is 27.
        if (letters && used > 0) runningSum += power;
        power *= base;
        ++used;
        if (prefixLength) *prefixLength = static_cast<int>(i);
    }
    if (used == 0) return -1;
    return value + runningSum;
}

// Turns an index into the numeral without its prefix; for letter numerals within the length parse
// reads, it is the inverse of parse. An unnumbered row, index -1, shows "-".
std::string CalloutNumbering::format(long long index) const {
    if (index < 0) return "-";
    if (alphabet.empty() || !letters) return std::to_string(index);
    const long long base = static_cast<long long>(alphabet.size());
    // n letters show the indices from the (n-1)-th running sum on: find n, then write the rest
    // in the base with n digits.
    long long below = 0;  // running sum of base^1 .. base^(n-1)
    long long power = base;
    long long n = 1;
    // With 26 letters, index 28 passes the 26 single letters, leaving n = 2 and a rest of 2, which
    // is written "AC". Index 702 passes 26 and 676 and becomes "AAA".
    while (index - below >= power) {
        below += power;
        ++n;
        // The division tests for overflow before the multiplication can happen. With a single
        // letter power stays 1 and n grows with every index: 63 still shows 64 letters, 64 is
        // shown in digits.
        if (n > kMaxLetters || power > std::numeric_limits<long long>::max() / base)
            return std::to_string(index);
        power *= base;
    }
    long long rest = index - below;
    // Filled with the zero letter beforehand, so the loop can stop once the rest is 0 and the
    // leading places are still right.
    std::string out(static_cast<std::size_t>(n), alphabet[0]);
    for (long long k = n; k-- > 0 && rest > 0;) {
        out[static_cast<std::size_t>(k)] = alphabet[static_cast<std::size_t>(rest % base)];
        rest /= base;
    }
    return out;
}

}  // namespace Table::PartsList

namespace {

using Table::PartsList::CalloutNumbering;

// The record's texts must be freed here; the numbering keeps its own strings and outlives them.
CalloutNumbering NumberingOf(const PLIST* plist) {
    PLIST_prefs_s prefs{};
    plist->ask_prefs(&prefs);
    CalloutNumbering numbering = CalloutNumbering::FromPrefs(
        TEXT_convert_to_utf8(prefs.initial_callout), TEXT_convert_to_utf8(prefs.letters_to_skip));
    PLIST_free_prefs(&prefs);
    return numbering;
}

std::string CellText(const TABNOT_cell* cell) {
    if (!cell) return {};
    TEXT_owned_t text(cell->ask_cell_text());
    return TEXT_convert_to_utf8(text.get());
}

bool HasCalloutToken(const std::string& text) { return text.find("$~C") != std::string::npos; }

}  // namespace

// Puts the row's callout in place of each token first, then has the remaining automatic text
// evaluated. Without a row the index is -1 and the callout is the prefix followed by "-".
TEXT_s* PLIST_callout_col::evaluate_auto_data(PLIST_row* row, const TEXT_s* text) {
    std::string result = TEXT_convert_to_utf8(text);
    if (HasCalloutToken(result)) {
        const PLIST* plist = ask_plist();
        const CalloutNumbering numbering = plist ? NumberingOf(plist) : CalloutNumbering{};
        const std::string callout =
            numbering.prefix + numbering.format(row ? row->ask_callout_index() : -1);
        // The search goes on behind the inserted callout, so a prefix that itself contains the
        // token cannot make the loop endless.
        for (std::size_t at = result.find("$~C"); at != std::string::npos;
             at = result.find("$~C", at + callout.size()))
            result.replace(at, 3, callout);
    }
    TEXT_owned_t replaced(TEXT_create(result.c_str()));
    return PLIST_evaluate_col_auto_data(this, row, replaced.get(), true);
}

// Goes through the rows in table order with next as the number to give out. Locked rows keep a
// number they have, rows with the token are numbered, and hand-typed callouts only push next
// beyond their own value.
void PLIST_callout_col::initialize_callout_sequence() {
    PLIST* plist = ask_plist();
    if (!plist) return;
    PLIST_prefs_s prefs{};
    plist->ask_prefs(&prefs);
    const int increment = prefs.callout_increment;
    PLIST_free_prefs(&prefs);
    const CalloutNumbering numbering = NumberingOf(plist);
    if (numbering.alphabet.empty()) return;

    const std::vector<PLIST_row*> rows = plist->ask_plist_rows();
    long long next = numbering.initial_value;
    // The next locked row after the current one, found by one forward scan over the pass.
    std::size_t nextLocked = 0;
    auto advanceLocked = [&](std::size_t from) {
        nextLocked = from;
        while (nextLocked < rows.size() && !rows[nextLocked]->is_locked()) ++nextLocked;
    };
    advanceLocked(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PLIST_row* row = rows[i];
        const std::string text = CellText(ask_cell_of_row(row));
        if (row->is_locked()) {
            // A locked row that has no number yet takes one now and keeps it in later passes.
            if (row->ask_callout_index() == -1) {
                row->set_callout_index(static_cast<int>(next));
                next += increment;
            }
            // A row showing the token or nothing counts by its index, a typed callout by the
            // number in its text.
            const long long number = HasCalloutToken(text) || text.empty()
                                         ? row->ask_callout_index()
                                         : numbering.parse(text, nullptr);
            // With next at 5 and an increment of 1, a locked 7 moves next to 8, while a locked 3
            // leaves it at 5.
            if (number >= next) next = number + increment;
            continue;
        }
        if (HasCalloutToken(text)) {
            // A blanked row uses up no number, and its index is left alone.
            if (row->is_row_blanked()) continue;
            if (nextLocked <= i) advanceLocked(i + 1);
            // Only the nearest locked row below is looked at, and one without a number reserves
            // nothing. If it holds 5 and next is 5, the rows before it wait; passing it moves next
            // to 6 and numbering resumes.
            const bool reserved = nextLocked < rows.size() &&
                                  rows[nextLocked]->ask_callout_index() != -1 &&
                                  rows[nextLocked]->ask_callout_index() <= next;
            if (reserved) {
                // A later locked row holds this number: the row waits unnumbered.
                row->set_callout_index(-1);
            } else {
                // Checked before the cast, since next is wider than the stored index.
                if (next > std::numeric_limits<int>::max())
                    ERROR_raise(__FILE__, __LINE__, 1175203,
                                "Callout numbers of the parts list are out of range");
                row->set_callout_index(static_cast<int>(next));
                next += increment;
            }
            continue;
        }
        // The prefix is ignored here: a typed "B12" with next at 10 and an increment of 1 makes
        // next 13 in digit numbering. Text without a numeral gives -1 and changes nothing.
        const long long own = numbering.parse(text, nullptr);
        if (own >= 0 && own >= next) next = own + increment;
    }
    // The cells are updated only after the whole pass, when every row has its final index.
    for (int i = 0; i < ask_nm_cells(); ++i) {
        TABNOT_cell* cell = ask_ith_cell(i);
        cell->init_update();
        cell->do_update(true);
    }
}

}  // namespace Orvik
