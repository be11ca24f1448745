// The texts of parts-list ID symbols: computed from the preferences and the row's cells, written
// into the symbols' text blocks.
#include <cctype>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/update.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/id_symbol.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "table/no/ind/tabnot_cell.hpp"

namespace {

// The two upper-case switches, read from the customer defaults once per process.
struct UpperCaseSwitches {
    // These initial values hold when a customer default is absent or is anything but 1.
    bool autoText = false;
    bool partName = true;
};

// The static is filled at the first call, so a default changed later in the session has no effect
// until the next start.
const UpperCaseSwitches& Switches() {
    static const UpperCaseSwitches switches = [] {
        UpperCaseSwitches read;
        int value = 0;
        if (cdUIgetDefault("Drafting_plistForceAutoTextToUpperCase", CDUI_OPTION, 0, &value) !=
                CDUI_ABSENT &&
            value == 1)
            read.autoText = true;
        // Cleared so that the first default's value cannot carry over. This default is worded as a
        // negation: 1 switches partName off.
        value = 0;
        if (cdUIgetDefault("Drafting_plistDontForcePartNameToUpperCase", CDUI_OPTION, 0, &value) !=
                CDUI_ABSENT &&
            value == 1)
            read.partName = false;
        return read;
    }();
    return switches;
}

// "$~C" and "$~Q" replaced in one pass: an inserted cell text that holds a token is not
// expanded again. A token whose column is missing stays.
std::string ReplaceTokens(const std::string& text, const std::string* callout,
                          const std::string* quantity) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The length test guards the read of the third character, so a "$~" at the very end is
        // copied as it stands. "$~C/$~Q" with callout 5 and quantity 2 becomes "5/2"; "$~X" is
        // kept.
        if (text.compare(i, 2, "$~") == 0 && i + 2 < text.size()) {
            const std::string* by = text[i + 2] == 'C'   ? callout
                                    : text[i + 2] == 'Q' ? quantity
                                                         : nullptr;
            if (by) {
                out += *by;
                i += 3;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A missing column or cell gives an empty string. The caller has to tell the two apart itself,
// because only a missing column leaves its token in the text.
std::string EvalString(Orvik::PLIST_col* column, Orvik::PLIST_row* row) {
    Orvik::TABNOT_cell* cell = column ? column->ask_cell_of_row(row) : nullptr;
    if (!cell) return {};
    const TEXT_owned_t shown(cell->ask_eval_string());
    return TEXT_convert_to_utf8(shown.get());
}

// Guards Upper, which works byte by byte and must not touch the bytes of a multi-byte UTF-8
// character.
bool IsAscii(const std::string& text) {
    for (const unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The cast to unsigned char is required: toupper is undefined for negative values other than EOF.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Takes the text pattern from the preferences, puts the row's callout and quantity in for the
// tokens, evaluates the result for the row and brings it down to at most two lines. The caller
// owns the returned text. Null means there is nothing to write, and the update functions below
// then leave the symbol's text alone.
TEXT_s* PLIST_compute_symbol_text(Orvik::PLIST_row* row, bool main) {
    Orvik::PLIST* plist = row ? row->ask_plist() : nullptr;
    if (!plist) return nullptr;
    Orvik::PLIST_col* calloutColumn = nullptr;
    Orvik::PLIST_col* quantityColumn = nullptr;
    // The first column of each kind wins, and the loop stops once both are found.
    for (int i = 0; i < plist->ask_nm_cols() && !(calloutColumn && quantityColumn); ++i) {
        auto* column = dynamic_cast<Orvik::PLIST_col*>(plist->ask_ith_col(i));
        if (!calloutColumn && dynamic_cast<Orvik::PLIST_callout_col*>(column))
            calloutColumn = column;
        if (!quantityColumn && dynamic_cast<Orvik::PLIST_qty_col*>(column)) quantityColumn = column;
    }
    Orvik::Table::PartsList::HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    std::string text;
    if (main) {
        text = TEXT_convert_to_utf8(prefs.record.main_symbol_text);
    } else {
        // The null (or empty) reference text means no reference text at all, suffix included.
        if (!prefs.record.ref_symbol_text || TEXT_is_empty(prefs.record.ref_symbol_text))
            return nullptr;
        // The suffix is joined on before the tokens are replaced, so tokens inside it are expanded
        // too.
        text = TEXT_convert_to_utf8(prefs.record.ref_symbol_text) +
               TEXT_convert_to_utf8(prefs.record.callout_suffix);
    }
    const std::string callout = EvalString(calloutColumn, row);
    const std::string quantity = EvalString(quantityColumn, row);
    // The pointer depends on the column, not on the cell: a row without a cell in an existing
    // column gets the token replaced by nothing.
    text = ReplaceTokens(text, calloutColumn ? &callout : nullptr,
                         quantityColumn ? &quantity : nullptr);
    // The evaluation needs a column to work through and column 0 serves for it; without one the
    // text goes on unevaluated.
    auto* first = dynamic_cast<Orvik::PLIST_col*>(plist->ask_ith_col(0));
    if (first) {
        const TEXT_owned_t given(TEXT_create(text.c_str()));
        const TEXT_owned_t evaluated(
            Orvik::PLIST_evaluate_col_auto_data(first, row, given.get(), true));
        text = TEXT_convert_to_utf8(evaluated.get());
    }
    // Only the first line break is kept, because the store function splits there into an upper and
    // a lower part: "A\nB\nC" becomes "A\nBC".
    if (const std::size_t at = text.find('\n'); at != std::string::npos) {
        std::string rest = text.substr(at + 1);
        std::erase(rest, '\n');
        text = text.substr(0, at + 1) + rest;
    }
    return TEXT_create(text.c_str());
}

TEXT_s* PlistGetPrimarySymbolText(Orvik::PLIST_row* row) {
    return PLIST_compute_symbol_text(row, true);
}

TEXT_s* PlistGetReferenceSymbolText(Orvik::PLIST_row* row) {
    return PLIST_compute_symbol_text(row, false);
}

// The argument is the type of a text block as ANN_TEXT_ask_type gives it, not the symbol_type of
// the preferences.
bool PLIST_is_divided_symbol(int type) {
    return type == 8 || type == 10 || type == 12 || type == 15;
}

// Splits the text into upper and lower parts, has the host format them for the symbol's type and
// version, and replaces the first text block. The symbols of a list on layer 0 are left unchanged.
void PLIST_store_text_in_symbol(Orvik::PLIST_row* row, Tag symbol, const TEXT_s* text) {
    Orvik::PLIST* plist = row ? row->ask_plist() : nullptr;
    if (!plist || ES_ask_entity_layer(plist->GetTag()) == 0) return;
    const ANN_TEXT_block_t block = ANN_TEXT_ask_ith_text_block(symbol, 1);
    const bool divided = PLIST_is_divided_symbol(ANN_TEXT_ask_type(block));
    const std::string whole = TEXT_convert_to_utf8(text);
    std::string upper = whole;
    std::string lower;
    bool hasLower = false;
    int lines = 1;
    // "5\n2" gives upper "5", lower "2" and two lines. A plain "5" on a divided symbol gives a
    // single space as lower part and still two lines, or one line when the text contains "<T". On
    // an undivided symbol it has no lower part and one line.
    if (const std::size_t at = whole.find('\n'); at != std::string::npos) {
        upper = whole.substr(0, at);
        lower = whole.substr(at + 1);
        hasLower = true;
        lines = 2;
    } else if (divided) {
        lower = " ";
        hasLower = true;
        lines = whole.find("<T") != std::string::npos ? 1 : 2;
    }
    const TEXT_owned_t upperText(TEXT_create(upper.c_str()));
    const TEXT_owned_t lowerText(hasLower ? TEXT_create(lower.c_str()) : nullptr);
    Orvik::Annot::IdSymbol& live = Orvik::Annot::ANN_IDSYM_ask_live(symbol);
    std::vector<std::string> formatted;
    const int n =
        ANN_IDSYM_format_id_symbol_text(live.ask_algorithm_version(), live.ask_symbol_type(),
                                        upperText.get(), lowerText.get(), &formatted);
    if (divided) {
        formatted.resize(static_cast<std::size_t>(std::min(n, lines)));
    } else if (n < lines) {
        formatted.resize(static_cast<std::size_t>(lines));
        formatted[1] = lower;
    }
    // The parameters are read before the text is replaced and handed back with it, so the block
    // keeps them.
    const ANN_TEXT_parms_t parms = ANN_TEXT_ask_text_parms(block);
    ANN_TEXT_replace_text(block, formatted, parms);
    const UpperCaseSwitches& switches = Switches();
    // The items are read back from the block, since the case step works on the text as the host
    // now holds it and not on the formatted lines.
    std::vector<std::string> items = ANN_TEXT_ask_text(block, "10.10");
    for (std::string& item : items) {
        if (IsAscii(item) && (switches.autoText || (switches.partName && item == "$PART_NAME")))
            item = Upper(item);
    }
    ANN_TEXT_replace_text(block, items, ANN_TEXT_ask_text_parms(block));
    // This only logs the symbol; the update itself is left to the caller.
    UPDATE_log_object_to_update(symbol);
}

// Does nothing when the list's symbol type is 0. A null text also ends it early, so the symbol
// keeps its text and no callback is fired.
void PLIST_update_one_symbol(Orvik::PLIST_row* row, Tag symbol, bool main) {
    Orvik::PLIST* plist = row ? row->ask_plist() : nullptr;
    if (!plist || plist->att_symbol_type() == 0) return;
    const TEXT_owned_t text(PLIST_compute_symbol_text(row, main));
    if (!text) return;
    PLIST_store_text_in_symbol(row, symbol, text.get());
    Tag reasonSymbol = symbol;
    // Fired after the text is stored, so a callback that reads the symbol finds the new text.
    PLIST_fire_callback_reason(PLIST_callout_update_reason, &reasonSymbol);
}

// The text depends on the row and the kind of symbol, not on the single symbol, so it is computed
// once per kind and stored in all of them.
void PLIST_update_row_symbols(Orvik::PLIST_row* row) {
    Orvik::PLIST* plist = row ? row->ask_plist() : nullptr;
    if (!plist || plist->att_symbol_type() == 0) return;
    for (const bool main : {true, false}) {
        const std::vector<Tag> symbols = row->ask_symbols(main, !main);
        if (symbols.empty()) continue;
        const TEXT_owned_t text(PLIST_compute_symbol_text(row, main));
        // Moves on to the other kind instead of returning: a missing text for one kind must not
        // stop the other.
        if (!text) continue;
        for (const Tag symbol : symbols) PLIST_store_text_in_symbol(row, symbol, text.get());
    }
}

// Gives the first line of the symbol's first text block, so a lower part is not included. The
// caller owns the result, which is null when the object is no ID symbol, has no text block or has
// an empty first line.
TEXT_s* PlistGetObjectText(Tag symbol) {
    if (!Orvik::Annot::ANN_IDSYM_ask(symbol) || ANN_TEXT_ask_text_block_count(symbol) < 1)
        return nullptr;
    const std::vector<std::string> lines =
        ANN_TEXT_ask_text(ANN_TEXT_ask_ith_text_block(symbol, 1), "10.10");
    if (lines.empty() || lines.front().empty()) return nullptr;
    return TEXT_create(lines.front().c_str());
}
