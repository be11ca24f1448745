// Parts-list cells: the text as given, evaluated for the row's member through the column; name
// lookups try the row's member first; key and callout cells rebuild their parts list.
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/session_reset.hpp"

#include <algorithm>
#include <cctype>

#include "hostrel/update.hpp"
#include "orlith/object_value_token.hpp"
#include "orlith/plist_notice.hpp"
#include "orlith/target_name.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_object_value_token.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_root.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

namespace {

// One list serves all parts-list cells. Being a local static, it is built on first use and so does
// not depend on the order in which files are initialised.
std::vector<Tag>& Candidates() {
    static std::vector<Tag> candidates;
    return candidates;
}
[[maybe_unused]] const bool reset =
    Orvik::Table::AddLibrarySessionReset([] { Candidates().clear(); });

// The cast to unsigned char matters because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can have. Case is folded byte by byte, so a multi-byte character is not
// treated as a unit.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Holds the parts-list update flag for the length of a scope and clears it even when an exception
// leaves that scope. Copying is barred because a copy's end would clear the flag early.
struct PlistUpdateNotice {
    PlistUpdateNotice() { PLIST__set_in_plist_update(true); }
    ~PlistUpdateNotice() { PLIST__set_in_plist_update(false); }
    PlistUpdateNotice(const PlistUpdateNotice&) = delete;
    PlistUpdateNotice& operator=(const PlistUpdateNotice&) = delete;
};

}  // namespace

void PLIST_cell::init_object(Tag owner, int version, const TABNOT_cell_prefs_t* prefs) {
    init_cell_entity(owner, version);
    set_prefs(prefs);
}

// Gives null when the cell has no row or its row is not one of a parts list; callers must test for
// it. The same goes for ask_plist_col.
PLIST_row* PLIST_cell::ask_plist_row() const { return dynamic_cast<PLIST_row*>(ask_row()); }

PLIST_col* PLIST_cell::ask_plist_col() const { return dynamic_cast<PLIST_col*>(ask_col()); }

TEXT_s* PLIST_cell::ask_cell_text() const { return TEXT_create(cell_text.c_str()); }

// Two texts are kept: cell_text as given, tokens included, and the shown text that replace sets.
// do_update later puts the evaluated text in the second.
void PLIST_cell::set_cell_text_dont_notify(const TEXT_s* text) {
    store_cell_text(TEXT_convert_to_utf8(text));
    // Until the cell updates for its row, it shows what it was given.
    replace(text);
}

// The table cell's text is owned here. It is handed on as it is when row or column is missing;
// otherwise the column makes the answer from it and it is freed on return.
TEXT_s* PLIST_cell::ask_eval_string() const {
    TEXT_owned_t text(TABNOT_cell::ask_eval_string());
    const PLIST_row* row = ask_plist_row();
    const PLIST_col* col = ask_plist_col();
    if (!row || !col) return text.release();
    return col->override_cell_text(text.get(), row);
}

// A cell in a key column answers 256 without asking the table cell's own test.
int PLIST_cell::test_merge_child_validity(const TABNOT_cell* parent) const {
    if (const PLIST_col* col = ask_plist_col(); col && col->is_key_column()) return 256;
    return TABNOT_cell::test_merge_child_validity(parent);
}

Tag PLIST_cell::GetNamedObjectFromPmtextAttrLinks(const std::string& name) const {
    const PLIST_row* row = ask_plist_row();
    if (name.empty() || !row) return NULL_TAG;
    const std::string wanted = Lower(name);
    // A match needs a live object in the cell's own part whose target name equals the wanted one,
    // case ignored.
    auto matches = [&](Tag member) {
        const OM::Object* object = TAG_ask_pointer_of_tag(member);
        return object && object->GetOwningPart() == GetOwningPart() &&
               Lower(PMTEXT_ask_target_name(member, true)) == wanted;
    };
    // The member that the running update works for is tried first, but only if this row contains
    // it, since it may belong to another row.
    const Tag current = PLIST_row_ask_current_member();
    if (current != NULL_TAG && row->contains_member(current) && matches(current)) return current;
    for (const Tag member : row->ask_members()) {
        if (matches(member)) return member;
    }
    return NULL_TAG;
}

// Looks in three places in turn: the row's members, the suggested candidates, then the part
// search. An empty name skips the first two.
Tag PLIST_cell::GetNamedObject(const std::string& name) const {
    if (const Tag linked = GetNamedObjectFromPmtextAttrLinks(name); linked != NULL_TAG)
        return linked;
    if (name.empty()) return GetNamedObjectFromPartSearch(name);
    const std::string wanted = Lower(name);
    for (const Tag candidate : Candidates()) {
        const OM::Object* object = TAG_ask_pointer_of_tag(candidate);
        if (object && object->GetOwningPart() == GetOwningPart() &&
            Lower(PMTEXT_ask_target_name(candidate, true)) == wanted)
            return candidate;
    }
    // Once no candidate fits, the list is emptied, so later lookups go from the members straight
    // to the part search until new candidates are set.
    Table::PartsList::ClearSuggestedCandidates();
    return GetNamedObjectFromPartSearch(name);
}

std::unique_ptr<TC_PARSE_token_t> PLIST_cell::CreateToken(
    const char* source, std::unique_ptr<TC_PARSE_token_t> token) const {
    if (!Annot::Parser::IsObjectValueToken(token.get()))
        return TABNOT_cell::CreateToken(source, std::move(token));
    // The factory works on the token by reference, so the token returned below is the one passed
    // in. A null source is read as empty text.
    const auto* made =
        Table::PartsList::ObjectValueTokenFactory::object(*this, *token, source ? source : "");
    // The parse keeps the token as the object left it; the transient object has done its part.
    OM_delete_object(made->GetTag());
    return token;
}

int PLIST_cell::ask_update_flags() const {
    // Integer application data on the cell leaves the decision to the table cell; without it the
    // parts list's auto_update preference decides.
    if (UPDATE_ask_int_app_data_count(GetTag()) > 0) return TABNOT_cell::ask_update_flags();
    const auto* plist = dynamic_cast<const PLIST*>(ask_tabnote());
    if (!plist) return 0;
    PLIST_prefs_s prefs{};
    plist->ask_prefs(&prefs);
    // The value is copied before the preferences are freed.
    const bool automatic = prefs.auto_update;
    PLIST_free_prefs(&prefs);
    return automatic ? 0x10000000 : 0;
}

OM::UpdateResult PLIST_cell::update() {
    const PLIST_col* col = ask_plist_col();
    if (!ask_row() || !col) return 0;
    const int flags = ask_update_flags();
    TABNOT* table = ask_tabnote();
    TABNOT_section* section = ask_section();
    const PlistUpdateNotice notice;
    // What stands in a key or callout cell bears on the whole parts list, so the table is logged
    // as well, before the cell itself updates.
    if (table && (col->is_key_column() || dynamic_cast<const PLIST_callout_col*>(col)))
        TABNOT_log(table, flags | 0xD5F);
    const int result = TABNOT_cell::update();
    if (section) UPDATE_log_object_to_update(section->GetTag());
    return result;
}

OM::UpdateResult PLIST_cell::do_update(bool forced) {
    if (!should_update() || is_cell_blanked()) return 0;
    PLIST_row* row = ask_plist_row();
    PLIST_col* col = ask_plist_col();
    if (row && col) {
        const Tag key = row->ask_key_member();
        const bool attached =
            dynamic_cast<const TABNOT_row*>(row->ask_attached_parent()) != nullptr;
        // The text is evaluated only for a row that is attached to another, manual or has a key
        // member. Other rows keep the text they show.
        if (attached || row->is_manual() || key != NULL_TAG) {
            // The key member becomes the sole candidate, so GetNamedObject can find it while the
            // text is evaluated.
            if (key != NULL_TAG) Table::PartsList::SetSuggestedCandidates(1, &key);
            const TEXT_owned_t given(ask_cell_text());
            const TEXT_owned_t evaluated(col->evaluate_auto_data(row, given.get()));
            replace(evaluated.get());
            TEXT_s* converted = nullptr;
            // When the given text is rewritten with reference names, storing it also shows it,
            // tokens and all. The second replace puts the evaluated text back on display.
            if (ConvertToReferenceNames(given.get(), &converted)) {
                const TEXT_owned_t owned(converted);
                set_cell_text_dont_notify(owned.get());
                replace(evaluated.get());
            }
        }
    }
    if (forced) {
        TABNOT_cell::do_update(true);
        if (auto* plist = dynamic_cast<PLIST*>(ask_tabnote())) plist->SetOutOfDateStatus(false);
    }
    return 1;
}

// A blanked row draws nothing and a blanked cell only its borders. The brackets are added after
// the normal drawing, and only when the parts list highlights manual text and the cell differs
// from its column's default.
void PLIST_cell::display(void* draftingData, const TRIVEX_matrix_t& originMatrix,
                         const TRIVEX_matrix_t& symbolMatrix, const int entityCfw[3], bool* drawn,
                         unsigned int occurrence) {
    PLIST_row* row = ask_plist_row();
    if (row && row->is_row_blanked()) return;
    if (is_cell_blanked())
        display_borders(draftingData, entityCfw, drawn, occurrence);
    else
        TABNOT_cell::display(draftingData, originMatrix, symbolMatrix, entityCfw, drawn,
                             occurrence);
    const auto* plist = dynamic_cast<const PLIST*>(ask_tabnote());
    const PLIST_col* col = ask_plist_col();
    TABNOT_section* section = ask_section();
    const PLIST_root* root = PLIST_ask_module_root();
    if (!plist || !col || !section || !root || !plist->att_highlight_manual_text()) return;
    if (cell_text == col->ask_default_string()) return;
    // A bracket each side of text typed by hand.
    TABNOT_cell_eval_data_t data{};
    ask_eval_data(&data);
    free_eval_data(&data);
    double h = 0.0, w = 0.0;
    ask_text_sizes(nullptr, false, &h, &w);
    Table::Note::HeldCellPrefs prefs;
    ask_prefs(&prefs.record);
    double x = data.text_position[0];
    double y = data.text_position[1];
    const double z = data.text_position[2];
    // Moves the text position to the lower left corner of the text. With position (10, 5), w = 4,
    // h = 2, horiz_just 2 and vert_just 1, the corner is (8, 3).
    if (prefs.record.horiz_just == 2) x -= w / 2;
    if (prefs.record.horiz_just == 3) x -= w;
    if (prefs.record.vert_just == 2) y -= h / 2;
    if (prefs.record.vert_just == 1) y -= h;
    const int color = root->ask_manual_text_color();
    // An eighth of the text height is both the length of the bracket's feet and its reach above
    // and below the text.
    const double e = 0.125 * h;
    // Side 1 draws the left bracket with feet to the right, side -1 the right one mirrored. For a
    // corner at (8, 3), w = 4 and h = 2, e is 0.25: the left upright stands at x = 8 from y = 2.75
    // to 5.25 with feet to 8.25, the right one at x = 12 with feet to 11.75.
    for (const double side : {1.0, -1.0}) {
        const double at = side > 0 ? x : x + w;
        const double points[4][3] = {{at + side * e, y - e, z},
                                     {at, y - e, z},
                                     {at, y + h + e, z},
                                     {at + side * e, y + h + e, z}};
        for (int k = 0; k < 3; ++k)
            section->display_line(draftingData, points[k], points[k + 1], color, entityCfw[1],
                                  entityCfw[2], drawn, occurrence);
    }
}

}  // namespace Orvik

namespace Orvik::Table::PartsList {

void SetSuggestedCandidates(int count, const Tag* tags) {
    // A count of 0 is valid even with null tags and leaves the list empty.
    if (count < 0 || (count > 0 && !tags))
        GM_RAISE(Error::ERR_INTERNAL, "%d suggested candidates without tags", count);
    // The tags may be the list itself (GetSuggestedCandidates gives it out): copy, then replace.
    std::vector<Tag> copy(tags, tags + count);
    // After the swap, copy holds the old list and frees it on return, so a pointer obtained
    // earlier from GetSuggestedCandidates is no longer valid.
    Candidates().swap(copy);
}

// The pointer leads into the list itself and is good only until the list is next set or cleared;
// the caller must not free it.
void GetSuggestedCandidates(int* count, const Tag** tags) {
    *count = static_cast<int>(Candidates().size());
    *tags = Candidates().data();
}

void ClearSuggestedCandidates() { Candidates().clear(); }

}  // namespace Orvik::Table::PartsList
