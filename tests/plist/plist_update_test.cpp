/*
 * Drives one parts list through do_update with different flag words and checks what each update
 * leaves behind: rows, section order, posted flags, the hookup, the origin and the saved part. The
 * fixture creates the list before its BOLT occurrence and clears its update log, so a test starts
 * with no rows and nothing logged. A callback collects the flags of finished rebuilds in `posted`.
 * Preference changes show at the next do_update. Two tests reset the session and call SetUp again
 * for each case, so SetUp must work repeatedly.
 */
#include <sstream>

#include <algorithm>
#include <array>

#include "dromick/ztmgr.hpp"
#include "hostrel/legacy_note.hpp"
#include "hostrel/part_file.hpp"
#include "orlith/plist_notice.hpp"
#include "oskaline/rtenv.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "tressik/display.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/rdebug.hpp"

namespace {

using Orvik::PLIST_row;
using PlistTest::Shown;

class PlistUpdateTest : public PlistTest::PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        posted.clear();
        plist = MakeGeneric();
        bolt = Occurrence(root, "BOLT");
        // Takes the new list out of the update log, since the flags asked for later depend on
        // whether anything is logged.
        UPDATE_unlog_object(plist->GetTag());
        // The lambda captures nothing, so the fixture travels as the callback's user data and
        // comes back as `self`.
        CALLBACK_add_function(
            PLIST_ask_callback_reason(PLIST_post_update_reason),
            [](int, void* data, void* self) {
                static_cast<PlistUpdateTest*>(self)->posted.push_back(
                    static_cast<PLIST_post_update_data_t*>(data)->flags);
                return 0;
            },
            this);
    }
    void SetAutoUpdate(bool on) {
        Orvik::Table::PartsList::HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        prefs.record.auto_update = on;
        plist->set_prefs(&prefs.record);
    }
    // Body rows shown bottom-up, the header rows above them; then a rebuild.
    void GrowUpUnderTheHeader() {
        Orvik::Table::PartsList::HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        prefs.record.grow_direction = PLIST_GROW_UP;
        prefs.record.section.header_location = TABNOT_HEADER_LOCATION_ABOVE;
        plist->set_prefs(&prefs.record);
        // The existing section has section preferences of its own, so the header location is set
        // there as well as in the parts list's record.
        plist->ask_first_section()->set_prefs(&prefs.record.section);
        plist->do_update(0xD5F);
    }
    Orvik::PLIST* plist = nullptr;
    Tag bolt = NULL_TAG;
    std::vector<int> posted;
};

TEST_F(PlistUpdateTest, FlagsWhenNothingIsLogged) {
    // With an empty log the answer is the full set 0xD5F; once something is logged, only the
    // logged flags come back.
    EXPECT_EQ(plist->ask_update_flags(), 0xD5F);
    TABNOT_log(plist, 0x2);
    EXPECT_EQ(plist->ask_update_flags(), 0x2);
}

TEST_F(PlistUpdateTest, WhenTheDriverRebuilds) {
    struct Case {
        const char* what;
        bool autoUpdate, loaded;
        int flags;
        bool rebuilt;
    };
    // 0xD5F contains neither 0x200, which forces a rebuild, nor 0x20, which suppresses the post
    // callback. So it rebuilds only a fully loaded part with automatic update on. 0x10000 alone
    // just moves the list to layer 0; with further flags it does both.
    const Case cases[] = {
        {"automatic", true, true, 0xD5F, true},
        {"exactly layer zero", true, true, 0x10000, false},
        {"layer zero and forced", true, true, 0x10000 | 0x200 | 0x100, true},
        {"automatic update off", false, true, 0xD5F, false},
        {"forced with it off", false, true, 0xD5F | 0x200, true},
        {"partly loaded", true, false, 0xD5F, false},
        {"partly loaded, forced", true, false, 0xD5F | 0x200, true},
        {"forced but not fully loaded, no post reason with 0x20", true, false, 0xD5F | 0x220, true},
    };
    for (const Case& c : cases) {
        Orvik::Host::ResetSession();
        SetUp();
        SetAutoUpdate(c.autoUpdate);
        PART_set_fully_loaded(assembly, c.loaded);
        // The result is 1 even when nothing was rebuilt, so the row count has to tell the cases
        // apart.
        EXPECT_EQ(plist->do_update(c.flags), 1);
        EXPECT_EQ(plist->ask_nm_rows(), c.rebuilt ? 1 : 0) << c.what;
        // In the last case the flags are 0xF7F: forced, so a row appears, but 0x20 is set and
        // `posted` stays empty.
        const bool fired = c.rebuilt && !(c.flags & 0x20);
        EXPECT_EQ(posted, fired ? std::vector<int>{c.flags} : std::vector<int>{}) << c.what;
        if (c.flags & 0x10000) {
            EXPECT_EQ(RM_ask_display_data(plist).layer, 0) << c.what;
        }
    }
}

TEST_F(PlistUpdateTest, WithoutColumnsNothingIsRebuilt) {
    // Makes the assembly the part in which the bare parts list is created.
    const Orvik::OM::CreationPartScope scope(assembly);
    Orvik::PLIST* bare =
        Orvik::PLISTFactory::object(assembly, {0, 0, 0}, nullptr, NULL_TAG, false, false, false);
    // Having no columns is not an error: the update reports 1 and simply makes no rows.
    EXPECT_EQ(bare->do_update(0xD5F), 1);
    EXPECT_EQ(bare->ask_nm_rows(), 0);
}

TEST_F(PlistUpdateTest, DraftingComponentsAndReplacesAreNotUpdated) {
    // The flag is global rather than part of this list, so it is cleared again before the second
    // update.
    Orvik::Table::PartsList::SetDraftingComponentFlag(true);
    EXPECT_EQ(plist->do_update(0xD5F), 0);
    Orvik::Table::PartsList::SetDraftingComponentFlag(false);
    EXPECT_EQ(plist->ask_nm_rows(), 0);
    EXPECT_EQ(plist->update(), 1);
    EXPECT_EQ(plist->ask_nm_rows(), 1);
}

TEST_F(PlistUpdateTest, GrowingUpShowsBodyRowsBottomUp) {
    Occurrence(root, "NUT");
    GrowUpUnderTheHeader();
    ASSERT_EQ(plist->ask_nm_rows(), 2);
    const Orvik::TABNOT_section* section = plist->ask_first_section();
    ASSERT_EQ(section->ask_nm_rows(), 3);
    // A row with a shadow parent is a header row. It stays at index 0 while the body rows below it
    // run backwards, from the list's row 1 to its row 0.
    EXPECT_NE(section->ask_ith_row(0)->ask_shadow_parent(), nullptr);
    EXPECT_EQ(section->ask_ith_row(1), plist->ask_ith_row(1));
    EXPECT_EQ(section->ask_ith_row(2), plist->ask_ith_row(0));
}

// A split that may not make sections ends in the section it filled: that section is finished
// once, so a parts list growing upwards still shows its rows bottom-up there.
TEST_F(PlistUpdateTest, GrowingUpWithoutNewSectionsReversesTheLastSectionOnce) {
    Occurrence(root, "NUT");
    Occurrence(root, "WASHER");
    GrowUpUnderTheHeader();
    ASSERT_EQ(plist->ask_nm_rows(), 3);
    Orvik::TABNOT_section* section = plist->ask_first_section();
    const double header = section->ask_ith_row(0)->ask_height();
    const double body = plist->ask_ith_row(0)->ask_height();
    Orvik::Table::Note::HeldSectionPrefs sectionPrefs;
    section->ask_prefs(&sectionPrefs.record);
    // Room for the header and two of the three body rows. The spare half row keeps rounding from
    // deciding how many fit.
    sectionPrefs.record.max_height = header + 2.5 * body;
    section->set_prefs(&sectionPrefs.record);
    plist->do_update(TABNOT_UPDATE_EVEN_IF_AUTO_OFF | TABNOT_UPDATE_SPLIT |
                     TABNOT_UPDATE_SPLIT_NO_NEW_SECTIONS);
    ASSERT_EQ(plist->ask_nm_sections(), 1);
    // The header and two body rows; the third finds no place. Reversing the section twice would
    // put row 0 back above row 1.
    ASSERT_EQ(section->ask_nm_rows(), 3);
    EXPECT_NE(section->ask_ith_row(0)->ask_shadow_parent(), nullptr);
    EXPECT_EQ(section->ask_ith_row(1), plist->ask_ith_row(1));
    EXPECT_EQ(section->ask_ith_row(2), plist->ask_ith_row(0));
}

TEST_F(PlistUpdateTest, PdmHookupRunsOnceAndTakesDumps) {
    RTENV_set_ztmanager_active_for_test(true);
    // The checking level and the debug flag are on so that the dumps around the hookup are taken.
    MACH__checking_level = 1;
    RDEBUG_set_flag_for_test("ZTMGR_plist_debug", true);
    PLIST_row* manual = Orvik::PLIST_rowFactory::manual_object(plist->GetTag(), 8.0);
    plist->add_row(-1, manual);
    const Tag nut = Occurrence(root, "NUT");
    ZTMGR_set_hookup_member_for_test(manual->GetTag(), nut);
    plist->do_update(0xD5F);
    // The level is a global that later tests would otherwise inherit.
    MACH__checking_level = 0;
    // The hooked-up row handed its texts and member on to the member's row.
    ASSERT_NE(plist->ask_row_of_member(nut), nullptr);
    EXPECT_EQ(plist->att_m_plistUpgradeData(), 1);
    const auto& calls = ZTMGR_ask_calls_for_test();
    // The order is fixed: a dump before, the hookup, a dump after, then the comparison of the two.
    // The second update adds no calls because the upgrade value is already 1.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].first, "plist_before.txt");
    EXPECT_EQ(calls[1].operation, "hookup");
    EXPECT_EQ(calls[2].first, "plist_after.txt");
    EXPECT_EQ(calls[3].operation, "plist_file_comparison");
    plist->do_update(0xD5F);
    EXPECT_EQ(ZTMGR_ask_calls_for_test().size(), 4u);
}

TEST_F(PlistUpdateTest, UndoingTheHookupLetsItRunAgain) {
    RTENV_set_ztmanager_active_for_test(true);
    // The mark precedes the update, so undoing takes the upgrade value from 1 back to 0 along with
    // the rest.
    const int mark = Orvik::OM::OM_UNDO_set_mark();
    plist->do_update(0xD5F);
    EXPECT_EQ(plist->att_m_plistUpgradeData(), 1);
    Orvik::OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(plist->att_m_plistUpgradeData(), 0);
}

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

// Every call of each service the rebuild makes fails in turn: the error reaches the caller and
// the part is as it was.
TEST_F(PlistUpdateTest, AFailedRebuildChangesNothing) {
    Occurrence(root, "NUT");
    Occurrence(root, "BOLT");
    plist->do_update(0xD5F);
    Occurrence(root, "WASHER");
    using Orvik::Host::Service;
    for (const Service service :
         {Service::ObjectCreation, Service::AttributeSet, Service::UpdateLog}) {
        Orvik::Host::ClearCallCounts();
        // A trial run that counts the calls one rebuild makes. The WASHER is still pending each
        // time: the loop below ends with a failed rebuild that took nothing in.
        plist->do_update(0xD5F);
        const std::uint64_t calls = Orvik::Host::CallCount(service);
        ASSERT_GT(calls, 0u);
        // Up to 49 calls are each tried; beyond that the step grows, so 100 calls are tried at 1,
        // 5, 9 and so on up to 97.
        for (std::uint64_t nth = 1; nth <= calls; nth += std::max<std::uint64_t>(1, calls / 25)) {
            Orvik::Host::ResetSession();
            SetUp();
            Occurrence(root, "NUT");
            Occurrence(root, "BOLT");
            plist->do_update(0xD5F);
            Occurrence(root, "WASHER");
            const std::string state = Saved(assembly);
            // Counting starts anew here, so that `nth` means the nth call of this rebuild and not
            // of the setup.
            Orvik::Host::ClearCallCounts();
            Orvik::Host::InjectFault(service, nth);
            EXPECT_THROW(plist->do_update(0xD5F), Orvik::Error::Exception)
                << static_cast<int>(service) << " " << nth;
            Orvik::Host::InjectFault(service, 0);
            // The mark that an update is running must be cleared on the failure path too.
            EXPECT_FALSE(PLIST__ask_in_plist_update());
            EXPECT_EQ(Saved(assembly), state) << static_cast<int>(service) << " " << nth;
        }
    }
}

}  // namespace

namespace {

TEST_F(PlistUpdateTest, OriginFromALegacyNote) {
    struct Case {
        int alignment;
        std::vector<std::array<double, 4>> box;
        double x, y;
    };
    // Alignments 1, 3, 7 and 9 pick the top left, top right, bottom left and bottom right corner
    // of all boxes together: the two boxes of alignment 3 reach to 35 and 45. Without a box the
    // note's origin is used, shifted by half a text size, 0.0625: up for 4, up and left for 5.
    const Case cases[] = {
        {1, {{10, 20, 30, 40}}, 10, 40},    {3, {{10, 20, 30, 40}, {5, 25, 35, 45}}, 35, 45},
        {7, {{10, 20, 30, 40}}, 10, 20},    {9, {{10, 20, 30, 40}}, 30, 20},
        {5, {}, 100 - 0.0625, 50 + 0.0625},  // text sizes default to 0.125
        {4, {}, 100, 50 + 0.0625},
    };
    for (const Case& c : cases) {
        RM_legacy_note_t note;
        note.origin[0] = 100;
        note.origin[1] = 50;
        note.alignment_position = c.alignment;
        note.box = c.box;
        const Tag tag = RM_create_legacy_note_for_test(note);
        plist->set_pre_qj2_plist_note(tag);
        // This flag alone is enough to place the first section from the note.
        plist->do_update(0x1000);
        const Orvik::Math::Point3 origin = plist->ask_first_section()->ask_origin();
        EXPECT_NEAR(origin.x, c.x, 1e-9) << c.alignment;
        EXPECT_NEAR(origin.y, c.y, 1e-9) << c.alignment;
    }
}

}  // namespace

namespace {

// A rebuild takes over from the legacy note: the note goes and the parts list is drawn again.
TEST_F(PlistUpdateTest, ARebuildRetiresTheLegacyNoteAndRedrawsThePartsList) {
    RM_legacy_note_t data;
    const Tag note = RM_create_legacy_note_for_test(data);
    plist->set_pre_qj2_plist_note(note);
    // With automatic update off, 0x100 does not rebuild, while 0x300 adds the forcing 0x200 and
    // does.
    SetAutoUpdate(false);
    plist->do_update(0x100);
    EXPECT_EQ(plist->ask_pre_qj2_plist_note(), note) << "no rebuild, the note stays";
    // The list of redrawn objects keeps growing, so the search below starts at this count and sees
    // only what the second update redrew.
    const std::size_t regenerated = DSS_REGEN_regenerated_for_test().size();
    plist->do_update(0x300);
    EXPECT_EQ(plist->ask_pre_qj2_plist_note(), NULL_TAG);
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(note));
    const std::vector<Tag>& after = DSS_REGEN_regenerated_for_test();
    EXPECT_NE(std::find(after.begin() + static_cast<std::ptrdiff_t>(regenerated), after.end(),
                        plist->ask_first_section()->GetTag()),
              after.end());
}

}  // namespace
