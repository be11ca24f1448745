// The parts list's update: the flags it answers, the driver that rebuilds members and rows,
// numbers them and runs the table's cycle, and the grow direction of its sections.
#include <memory>

#include <algorithm>
#include <utility>
#include "dromick/ztmgr.hpp"

#include "hostrel/legacy_note.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawings.hpp"
#include "molvane/entity_display.hpp"
#include "orlith/plist_notice.hpp"
#include "orlith/version.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_replace.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_note_upgrade.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_sort.hpp"
#include "table/no/ind/tabnot_table_services.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/rdebug.hpp"
#include "zentrak/tag_set.hpp"

namespace Orvik {

namespace Table::PartsList {
class KeySet;
}

namespace {

// 0xD5F contains 0x100, 0x400 and 0x800, so members, callouts and child rows are all redone. It
// lacks 0x200, so a list with auto_update off still is not rebuilt, and it lacks 0x20, so the
// post-update reason fires after a rebuild.
constexpr int kNothingLogged = 0xD5F;
constexpr int kRebuild = 0x100;
// Forces the rebuild both when auto_update is off and when the part is not completely loaded.
constexpr int kEvenIfAutoOff = 0x200;
constexpr int kCalloutPass = 0x400;
constexpr int kChildRows = 0x800;
constexpr int kOriginFromNote = 0x1000;
// Tested on the combined flags and again on each logged item, where it marks the objects to
// collect.
constexpr int kLoggedOnly = 0x2000;
constexpr int kLayerZero = 0x10000;

bool DumpsWanted() {
    return RTENV_ask_ztmanager_active() && MACH__checking_level >= 1 &&
           RDEBUG_ask_flag("ZTMGR_plist_debug");
}

}  // namespace

int PLIST::ask_update_flags() const {
    if (UPDATE_ask_int_app_data_count(GetTag()) < 1) return kNothingLogged;
    return TABNOT::ask_update_flags();
}

// The flags are written in all cases. The set is filled only when they carry kLoggedOnly and the
// caller gave a set; items without that bit are passed over, so the set can hold fewer objects
// than the count.
void PLIST::ask_update_info(int* flags, OM::TagSet* logged) const {
    *flags = ask_update_flags();
    if (!(*flags & kLoggedOnly) || !logged) return;
    const int count = UPDATE_ask_int_app_data_count(GetTag());
    for (int i = 0; i < count; ++i) {
        const Tag object = UPDATE_ask_int_app_data_object(GetTag(), i);
        if ((UPDATE_ask_int_app_data_item(GetTag(), i) & kLoggedOnly) && object != NULL_TAG)
            logged->Insert(object);
    }
}

// Entry for a logged update: gathers flags and logged objects, hands both to drive_update, then
// brings the callout group up to date. During a replace it answers 0 before touching anything.
int PLIST::update() {
    if (PLIST_is_in_replace()) return 0;
    OM::TagSet* logged = OM::TagSetFactory::object(GetOwningPart());
    // The set is an object in the owning part, so the guard deletes it by tag, also when
    // drive_update throws.
    const OM::DeleteAtScopeEnd deleteSet(logged->GetTag());
    int flags = 0;
    ask_update_info(&flags, logged);
    const int result = drive_update(flags, logged);
    UpdateCalloutGroup();
    return result;
}

// Entry for a caller that already has its flags; the row pass then gets a null set of logged
// objects.
int PLIST::do_update(int flags) { return drive_update(flags, nullptr); }

// Runs in a fixed order: version upgrade, move to layer 0, origin from the old note, rebuild,
// removal of the note, post-update reason. Answers 0 only while the drafting component flag is
// set, otherwise 1, even when no rebuild took place. A list without columns skips the rebuild
// block.
int PLIST::drive_update(int flags, OM::TagSet* logged) {
    if (Table::PartsList::GetDraftingComponentFlag()) return 0;
    const int nmCols = ask_nm_cols();
    // The annotation library hears of the update until it ends, on every path.
    struct Notice {
        PLIST* plist;
        Notice(PLIST* p) : plist(p) {}
        // Resetting the view may throw, and an exception leaving a destructor would end the
        // program, so it is swallowed here.
        ~Notice() {
            PLIST__set_in_plist_update(false);
            if (plist->primary_autoballoon_view != NULL_TAG) {
                try {
                    plist->set_primary_autoballoon_view(NULL_TAG);
                } catch (...) {
                }
            }
        }
    };
    // Declared outside the try block so that the notice ends after the rollback scope has closed
    // and, on failure, after the catch block has run.
    std::unique_ptr<Notice> notice;
    try {
        // A failed update takes back every row, member and flag it changed.
        const OM::RollbackScope rollback;
        if (!DRAWINGS_ask_version_objects()) {
            const int version = Table::Note::TabnotGetAlgorithmVersion(this);
            TABNOT_section* first = ask_first_section();
            // 61 and -61 both count as current, so a list with either is not upgraded again. The
            // sign keeps the distinction that DRAFT_VERSION_is_drosset_version makes of the old
            // version.
            if (first && version != 61 && version != -61) {
                first->set_algorithm_version(DRAFT_VERSION_is_drosset_version(version) ? -61 : 61);
                Table::Note::UpgradeAllCellsToLatestVersion(this);
            }
        }
        PLIST__set_in_plist_update(true);
        notice = std::make_unique<Notice>(this);

        if (flags & kLayerZero) {
            PLIST* legacy = PLIST_ask_legacy_plist(GetOwningPart());
            if (legacy && legacy != this) UPDATE_log_object_to_delete(legacy->GetTag());
            for (PLIST_row* row : ask_plist_rows()) {
                for (const Tag symbol : row->ask_symbols(true, true)) {
                    // The row lets go of the symbol before it is logged for deletion, so the row
                    // does not keep a reference to it.
                    row->remove_symbol(symbol);
                    UPDATE_log_object_to_delete(symbol);
                }
            }
            PLIST_move_to_layer_zero(this);
            for (int i = 0; i < ask_nm_sections(); ++i) {
                if (TABNOT_section* section = ask_ith_section(i))
                    UPDATE_log_object_to_update(section->GetTag());
            }
        }

        bool notFullyLoaded = false, componentsMissing = false, partlyLoaded = false;
        PART_ask_incomplete_p(GetOwningPart(), &notFullyLoaded, &componentsMissing, &partlyLoaded);
        // With the part loaded and auto_update on, everything but a bare kLayerZero rebuilds:
        // 0x10000 does not, 0x10100 does, and so does 0. Otherwise kEvenIfAutoOff decides alone,
        // so 0xD5F gives no rebuild. Missing components do not count here.
        const bool rebuild = (!notFullyLoaded && !partlyLoaded && auto_update)
                                 ? flags != kLayerZero
                                 : (flags & kEvenIfAutoOff) != 0;

        if ((flags & kOriginFromNote) && nmCols > 0 && pre_qj2_plist_note != NULL_TAG)
            PLIST_update_plist_origin_with_note_origin(false, this, pre_qj2_plist_note);

        if (rebuild && nmCols > 0) {
            // Prepares the cells of header and body rows before the row pass and the table's cycle
            // work on them.
            const auto initUpdate = [](TABNOT_row* row) {
                for (int j = 0; j < row->ask_nm_cells(); ++j) row->ask_ith_cell(j)->init_update();
            };
            for (int i = 0; i < ask_nm_header_rows(); ++i) initUpdate(ask_ith_header_row(i));
            for (int i = 0; i < ask_nm_rows(); ++i) initUpdate(ask_ith_row(i));
            int tableFlags = flags;
            bool dumped = false;
            Memory::SmBlock<char> before;
            if (flags & kRebuild) {
                for (PLIST_row* row : ask_plist_rows()) row->reset_display();
                rebuild_members_and_rows(flags, logged, before.Out());
                dumped = before.get() != nullptr;
            }
            if (flags & kChildRows) order_child_rows();
            if (flags & kCalloutPass) {
                for (int j = 0; j < ask_nm_cols(); ++j) {
                    if (auto* col = dynamic_cast<PLIST_callout_col*>(ask_ith_col(j)))
                        col->initialize_callout_sequence();
                }
            }
            if (flags & kRebuild) {
                // Must run while pre_qj2_plist_note is still set, since the note alone is enough
                // to ask for the attachment. Lists on layer 0 are left out.
                if ((PLIST_update_symbols_with_plist_state_in_on() ||
                     pre_qj2_plist_note != NULL_TAG) &&
                    RM_ask_display_data(this).layer != 0)
                    PLIST_attach_to_id_symbols(this);
                // Changes the copy for the table only; the post-update reason below still gets the
                // caller's flags. For example 0xD5F becomes 0xD4F, as 0x8 was already set.
                tableFlags = (tableFlags & ~0x10) | 0x8;
            }
            // The base class must be named: a plain do_update would call PLIST::do_update, which
            // comes back to drive_update without end.
            TABNOT::do_update(tableFlags);
            if (dumped) {
                const Memory::SmBlock<char> after(
                    ZTMGR_plist_to_file(GetTag(), "plist_after.txt", true, "Customer Setting"));
                ZTMGR_plist_file_comparison(before.get(), after.get());
            }
        }
        // Comes after the origin and symbol steps because both read the note. The member is
        // cleared before the note is logged for deletion, so the tag is kept in a local first.
        if (pre_qj2_plist_note != NULL_TAG && rebuild) {
            const Tag note = pre_qj2_plist_note;
            store_pre_qj2_plist_note(NULL_TAG);
            UPDATE_log_object_to_delete(note);
            TABNOT_display(this);
        }
        // Flag 0x20 silences the reason. The data is on the stack, so a callback must not keep its
        // address.
        if (rebuild && !(flags & 0x20)) {
            PLIST_post_update_data_t data{this, flags};
            PLIST_fire_callback_reason(PLIST_post_update_reason, &data);
        }
    } catch (...) {
        Error::RethrowStamped("plist_definitions", __LINE__);
    }
    return 1;
}

// Collects the members into a list and lets the row pass match the rows to it. The text written to
// dump, if one was made, tells drive_update to write the second file and compare them.
void PLIST::rebuild_members_and_rows(int flags, OM::TagSet* logged, char** dump) {
    drop_stub_views();
    Table::PartsList::MemberList list;
    collect_members(NULL_TAG, &list);
    reset_merge_marks();
    if (RTENV_ask_ztmanager_active() && m_plistUpgradeData == 0) {
        if (DumpsWanted())
            *dump = ZTMGR_plist_to_file(GetTag(), "plist_before.txt", true, "Customer Setting");
        // Stands after the first dump, so that file shows the manual rows as they were before the
        // hookup.
        hookup_manual_rows();
    }
    run_row_pass(list, flags, logged);
    if (!*dump) sort_rows_on_update();
}

void PLIST::sort_rows_on_update() {
    if (!sort_on_update) return;
    // The sort gets its own array of row pointers, filled in the present order, not the table's
    // own storage.
    std::vector<TABNOT_row*> all;
    all.reserve(static_cast<std::size_t>(ask_nm_rows()));
    for (int i = 0; i < ask_nm_rows(); ++i) all.push_back(ask_ith_row(i));
    TABNOT_sort_rows(this, static_cast<int>(all.size()), all.data());
}

// Turns a section round when the list grows up. Header rows H and body rows 1, 2, 3 are added back
// as H, 3, 2, 1 with the header above, else as 3, 2, 1, H. The headers keep their own order. Other
// grow directions go straight to the base class.
void PLIST::on_post_update_section(TABNOT_section* section) {
    if (grow_direction == PLIST_GROW_UP) {
        std::vector<TABNOT_row*> headers;
        std::vector<TABNOT_row*> body;
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            // A row with a shadow parent is treated as a header even if is_header_row denies it,
            // so it is not reversed with the body.
            TABNOT_row* row = section->ask_ith_row(i);
            (row->is_header_row() || row->ask_shadow_parent() ? headers : body).push_back(row);
        }
        TABNOT_section_prefs_t prefs{};
        section->ask_prefs(&prefs);
        const int location = prefs.header_location;
        TABNOT_section_free_prefs(&prefs);
        std::vector<TABNOT_row*> all = headers;
        all.insert(all.end(), body.begin(), body.end());
        // All rows leave the section first, because each is added again below.
        section->remove_rows(static_cast<int>(all.size()), all.data());
        if (location == TABNOT_HEADER_LOCATION_ABOVE)
            for (TABNOT_row* row : headers) section->add_row(-1, row);
        for (auto it = body.rbegin(); it != body.rend(); ++it) section->add_row(-1, *it);
        // Header rows never get lost, whatever the location says.
        if (location != TABNOT_HEADER_LOCATION_ABOVE)
            for (TABNOT_row* row : headers) section->add_row(-1, row);
    }
    TABNOT::on_post_update_section(section);
}

}  // namespace Orvik

// Puts the first section where the old note stood. A null list, a list without sections or a note
// without legacy data changes nothing.
void PLIST_update_plist_origin_with_note_origin(bool copy_display, Orvik::PLIST* plist, Tag note) {
    RM_legacy_note_t data;
    Orvik::TABNOT_section* section = plist ? plist->ask_first_section() : nullptr;
    if (!section || !RM_ask_legacy_note(note, &data)) return;
    if (copy_display) {
        es0030(note, plist->GetTag());
        es0030(note, section->GetTag());
    }
    RM_set_entity_matrix(section, data.matrix);
    Orvik::Math::Point3 origin{data.origin[0], data.origin[1], data.origin[2]};
    const int boxes = rm503(note, RM_RECORD_NOTE_BOX);
    if (boxes > 0) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool first = true;
        // Joins at most two boxes into one extent; a box that cannot be read is skipped. Boxes
        // (0,0)-(4,1) and (0,-1)-(4,0) give x from 0 to 4 and y from -1 to 1.
        for (int i = 0; i < boxes && i < 2; ++i) {
            double c[4];
            if (!rm407(note, RM_RECORD_NOTE_BOX, i, c)) continue;
            for (const auto& [x, y] : {std::pair{c[0], c[1]}, std::pair{c[2], c[3]}}) {
                minX = first ? x : std::min(minX, x);
                maxX = first ? x : std::max(maxX, x);
                minY = first ? y : std::min(minY, y);
                maxY = first ? y : std::max(maxY, y);
                first = false;
            }
        }
        // Picks the corner by alignment; in that example 3 gives (4,1), 7 gives (0,-1), 9 gives
        // (4,-1) and the rest give (0,1). The z value stays the note's.
        switch (data.alignment_position) {
            case 3:
                origin.x = maxX;
                origin.y = maxY;
                break;
            case 7:
                origin.x = minX;
                origin.y = minY;
                break;
            case 9:
                origin.x = maxX;
                origin.y = minY;
                break;
            default:
                origin.x = minX;
                origin.y = maxY;
                break;
        }
    } else {
        const double sizes[3] = {data.has_text_sizes ? data.text_sizes[0] : 0.125,
                                 data.has_text_sizes ? data.text_sizes[1] : 0.125,
                                 data.has_text_sizes ? data.text_sizes[2] : 1.0};
        const int at = data.alignment_position;
        // Without boxes the note's origin is moved by half a text size. Position 5 meets both
        // tests: with the default 0.125, (10,20) becomes (9.9375,20.0625).
        if (at == 2 || at == 5 || at == 8) origin.x -= sizes[0] / 2;
        if (at == 4 || at == 5 || at == 6) origin.y += sizes[1] / 2;
    }
    section->set_origin(origin);
}
