// What the host asks of parts-list cells around a hand edit: the two confirmation guards and the
// texts prepared for editing.
#include <string>

#include "orlith/pmtext_resolve.hpp"
#include "oskaline/message.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"

namespace {

// The host's message service answers -2 for going on.
constexpr int kGoOn = -2;

constexpr const char* kOneMember =
    "Warning: The quantity edit you are about to make will only change the parts list.\n"
    "The structure shown in the Strellview and the KVR will remain unchanged.\n"
    "Choose OK to go continue with the edit, choose Cancel to keep the current value.";
constexpr const char* kSeveralMembers =
    "Warning: Manually editing a cell in a quantity column where the row references multiple \n"
    "members can cause incorrect quantities to appear for newly created rows if \n"
    "key fields are changed. The quantity change will only change the parts list.\n"
    "The structure shown in the Strellview and the KVR will remain unchanged.\n"
    "Choose OK to go continue with the edit, choose Cancel to keep the current value.";
constexpr const char* kAttribute =
    "Warning: The attribute edit you are about to make will only change the parts list.\n"
    "No changes will be made to the attribute.\n"
    "Choose OK to go continue with the edit, choose Cancel to keep the current value.";

// The text without "$~C", "$~Q" (either case of the letter) and the angle-bracket tokens that
// hold "$="; an angle-bracket token left open at the end goes too.
std::string StripAutoData(const std::string& text) {
    // A bare "$=" outside angle brackets is dropped as well. For example "a$~Cb<W$=@1>c$=d" comes
    // out as "abcd": three characters are skipped at "$~C", the bracket token goes whole because
    // it holds "$=", and the last "$=" is skipped as two characters.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // The length test comes before the third character is looked at, so a "$~" at the very
        // end, or one followed by another letter, is copied as ordinary text.
        if (text.compare(i, 2, "$~") == 0 && i + 2 < text.size() &&
            (text[i + 2] == 'C' || text[i + 2] == 'c' || text[i + 2] == 'Q' ||
             text[i + 2] == 'q')) {
            i += 3;
            continue;
        }
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close == std::string::npos) break;
            const std::string token = text.substr(i, close - i + 1);
            // A bracket token without "$=" is copied whole and not scanned again, so a "$~C"
            // inside it stays.
            if (token.find("$=") == std::string::npos) out += token;
            i = close + 1;
            continue;
        }
        if (text.compare(i, 2, "$=") == 0) {
            i += 2;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

namespace Orvik::Table::PartsList {

// True lets the edit go on. The user is asked only when the cell lies in a quantity column and its
// row has at least one member; a missing cell or another kind of cell passes unasked.
bool PlistHandleManualPlistQuantities(const TABNOT_cell* cell) {
    const auto* plistCell = dynamic_cast<const PLIST_cell*>(cell);
    if (!plistCell || !dynamic_cast<const PLIST_qty_col*>(plistCell->ask_plist_col())) return true;
    const PLIST_row* row = plistCell->ask_plist_row();
    const int members = row ? row->ask_nm_members() : 0;
    if (members < 1) return true;
    return MT_user_controlled_message("Drafting PartsList Quantity Edit", 1, "Quantity Cell Edit",
                                      members == 1 ? kOneMember : kSeveralMembers, true,
                                      0) == kGoOn;
}

bool PlistEditCellsReferencingAttributes(const TABNOT_cell* cell) {
    const auto* plistCell = dynamic_cast<const PLIST_cell*>(cell);
    if (!plistCell) return true;
    const PLIST_row* row = plistCell->ask_plist_row();
    if (row && row->ask_nm_members() < 1) return true;
    const PLIST_col* column = plistCell->ask_plist_col();
    if (!column || dynamic_cast<const PLIST_qty_col*>(column)) return true;
    // The column's default text decides, not the text now in the cell: a cell typed over by hand
    // still brings up the question when its column refers to an attribute.
    const TEXT_owned_t defaultText(TEXT_create(column->ask_default_string().c_str()));
    if (!PMTEXT_get_attribute_from_string(defaultText.get(), nullptr)) return true;
    return MT_user_controlled_message("Drafting PartsList Attribute Edit", 1, "Attribute Cell Edit",
                                      kAttribute, true, 0) == kGoOn;
}

}  // namespace Orvik::Table::PartsList

// A slot is replaced in place and its old text freed, so pointers taken from the array beforehand
// must not be used afterwards. With a cell, its column evaluates the tokens for the row; without
// one they are stripped.
void PLIST_preprocess_text(TEXT_s** texts, int n, Orvik::TABNOT_cell* cell) {
    if (!texts) return;
    auto* plistCell = dynamic_cast<Orvik::PLIST_cell*>(cell);
    Orvik::PLIST_row* row = plistCell ? plistCell->ask_plist_row() : nullptr;
    Orvik::PLIST_col* column = plistCell ? plistCell->ask_plist_col() : nullptr;
    for (int i = 0; i < n; ++i) {
        TEXT_s* replaced = nullptr;
        if (cell) {
            // A cell that has no parts-list row or column keeps its texts untouched, still held by
            // the array.
            if (!row || !column) continue;
            replaced = column->evaluate_auto_data(row, texts[i]);
        } else {
            replaced = TEXT_create(StripAutoData(TEXT_convert_to_utf8(texts[i])).c_str());
        }
        // The old text is the input of both branches above, so it can be freed only after the new
        // one exists.
        TEXT_free(texts[i]);
        texts[i] = replaced;
    }
}
