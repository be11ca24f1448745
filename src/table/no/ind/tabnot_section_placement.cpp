// Placement of continuation sections relative to the section before them, on its sheet or the
// next one, and the bookkeeping that tells a placed section from one the user moved.
#include "table/no/ind/tabnot_section_placement.hpp"

#include <exception>

#include "calvoro/geometry.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"

using Orvik::TABNOT;
using Orvik::TABNOT_section;
using Orvik::Math::Point3;

namespace {

// Places each continuation section next to the one before it, or on the following sheet when the
// overflow direction says so or the sheet has no room. The offset between the two origins is saved
// with the section. TABNOT_determine_section_position_update_status later compares it with the
// present offset, and a mismatch means the section was moved and is to be left where it is.
// TABNOT_update_section_position_full_update then repositions just the sections whose status is
// true, in index order, since each position is derived from its predecessor's.
TABNOT_section_prefs_t PrefsOf(const TABNOT_section* section) {
    TABNOT_section_prefs_t prefs{};
    section->ask_prefs(&prefs);
    section->free_prefs(&prefs);  // only the numbers are kept
    return prefs;
}

Tag SheetOf(const TABNOT_section* section) { return DWG_ask_drawing_of_object(section->GetTag()); }

// The lowest index of the unbroken run of sections, ending at last, that lie on its sheet.
int FirstOnSheet(const TABNOT* table, int last, Tag sheet) {
    // For sections on sheets A, B, B, B and last 3 the result is 1. For A, B, A and last 2 it is
    // 2, because the run is broken by B.
    int first = last;
    while (first > 0 && SheetOf(table->ask_ith_section(first - 1)) == sheet) --first;
    return first;
}

// Makes the work part the displayed one while it lives, and puts the previous one back.
class RootPartScope {
public:
    RootPartScope() : m_saved(RM_ask_current_part()) {
        const Tag work = CONTEXT_ask_work_part();
        m_switched = work != m_saved;
        // Switching happens only when the two parts differ, and the destructor tests the same
        // flag, so nothing is set back that was not changed.
        if (m_switched) CONTEXT_set_root_part_quiet(work);
    }
    ~RootPartScope() {
        if (m_switched) CONTEXT_set_root_part_quiet(m_saved);
    }
    // A copy would put the saved part back a second time, at the end of its own life.
    RootPartScope(const RootPartScope&) = delete;
    RootPartScope& operator=(const RootPartScope&) = delete;

private:
    Tag m_saved;
    bool m_switched = false;
};

Tag CreateSheetLike(Tag sheet, const std::string& name) {
    double size[2];
    double scale[2];
    int units = 0;
    int projection = 0;
    DWG_ask_parms(sheet, size, scale, &units, &projection);
    try {
        const RootPartScope scope;
        return DWG_create_drawing_no_display(name.c_str(), size, scale, units, projection);
    } catch (...) {
        // The scope has already been unwound here, so the previous part is back before the error
        // is converted and passed on with this location added.
        Orvik::Error::Severe severe = Orvik::Error::Severe::Convert(std::current_exception());
        severe.addLocation(__FILE__, __LINE__);
        throw severe;
    }
}

}  // namespace

// Gives the name that follows: the trailing digits are counted up, or else the last character is
// advanced. The result is not checked against existing sheets; that is up to the caller.
std::string TABNOT_ask_next_sheet_name(const std::string& name) {
    if (name.empty()) return "1";
    std::string next = name;
    const char last = next.back();
    if (last >= '0' && last <= '9') {
        // Counted up as a decimal string, so a run of any length carries without overflow.
        std::size_t i = next.size();
        while (i > 0 && next[i - 1] == '9') next[--i] = '0';
        // The loop has turned the trailing nines into zeros, and i is where the carry lands.
        // "A199" becomes "A100" and then "A200". In "SH9" the carry meets a letter, so a 1 is
        // inserted to give "SH10".
        const bool runLeft = i > 0 && next[i - 1] >= '0' && next[i - 1] <= '8';
        if (runLeft)
            ++next[i - 1];
        else
            next.insert(i, 1, '1');
        return next;
    }
    // Z and z are left out because the next character code is no letter. They get a further letter
    // instead, so "SHZ" gives "SHZA", while "SHB" gives "SHC".
    if ((last >= 'A' && last < 'Z') || (last >= 'a' && last < 'z')) {
        ++next.back();
    } else if (last == 'Z') {
        next += 'A';
    } else if (last == 'z') {
        next += 'a';
    } else {
        next += '1';
    }
    return next;
}

// A missing sheet or one without a name gives NULL_TAG, which callers take as having no next sheet
// to go to.
Tag TABNOT_find_or_create_next_sheet(Tag sheet) {
    if (sheet == NULL_TAG) return NULL_TAG;
    const std::string name = DWG_ask_name(sheet);
    if (name.empty()) return NULL_TAG;
    const std::string nextName = TABNOT_ask_next_sheet_name(name);
    const Tag part = TAG_ask_pointer_of_tag(sheet)->GetOwningPart();
    // A sheet that already bears the next name is reused as it is; its size, scale and sheet
    // number are not adjusted.
    if (const Tag existing = DWG_ask_drawing_by_name(part, nextName.c_str())) return existing;
    // The number is asked before the new sheet exists, so that the sheet itself cannot influence
    // it.
    const std::string number = GetSubsequentSheetNumber(part);
    const Tag created = CreateSheetLike(sheet, nextName);
    DWG_set_revision(created, "A");
    DWG_set_sheet_number(created, number.c_str());
    return created;
}

// Works out where section index belongs and returns its sheet, without changing the section; a
// following sheet may be created on the way. The early returns leave origin at zero and delta
// unset. NULL_TAG also comes back, with both filled in, when the predecessor lies on no sheet.
Tag TABNOT_update_section_position(const TABNOT* table, int index, bool newSection, Point3* origin,
                                   Point3* delta) {
    *origin = {};
    const int count = table->ask_nm_sections();
    if (count == 0 || index < 1) return NULL_TAG;
    const TABNOT_section* predecessor = table->ask_ith_section(index - 1);
    if (!predecessor) return NULL_TAG;

    const TABNOT_section_prefs_t before = PrefsOf(predecessor);
    const Tag predecessorSheet = SheetOf(predecessor);
    const int firstOnSheet = FirstOnSheet(table, index - 1, predecessorSheet);
    const Point3 predecessorOrigin = predecessor->ask_origin();
    *origin = predecessorOrigin;
    double width = predecessor->ask_width();
    double height = predecessor->ask_height();

    // A new section is assumed to have its predecessor's border, so that border counts twice. An
    // existing one contributes its own: with a predecessor width of 100 and borders of 2 and 0,
    // the new case gives 104 and the existing case 102.
    if (newSection) {
        if (before.use_double_width_border) {
            width += 2 * before.border_width;
            height += 2 * before.border_width;
        }
    } else {
        if (before.use_double_width_border) {
            width += before.border_width;
            height += before.border_width;
        }
        const TABNOT_section* section = table->ask_ith_section(index);
        const TABNOT_section_prefs_t own = section ? PrefsOf(section) : TABNOT_section_prefs_t{};
        if (own.use_double_width_border) {
            width += own.border_width;
            height += own.border_width;
        }
    }

    const double s = before.overflow_spacing;
    Tag sheet = predecessorSheet;
    // On the next sheet the section starts at the origin of the first section in the run on this
    // sheet, so sheets line up. On failure origin and sheet stay as they were.
    auto moveToNextSheet = [&]() {
        const Tag next = TABNOT_find_or_create_next_sheet(predecessorSheet);
        if (next == NULL_TAG) return false;
        *origin = table->ask_ith_section(firstOnSheet)->ask_origin();
        sheet = next;
        return true;
    };
    // The offset runs along the section's axes. With width 104, height 44 and spacing 10, right
    // gives (114, 0, 0) and down gives (0, -54, 0).
    Point3 offset{};
    bool besideOnSheet = true;
    switch (before.overflow_direction) {
        case TABNOT_OVERFLOW_LEFT: offset = {-(s + width), 0.0, 0.0}; break;
        case TABNOT_OVERFLOW_RIGHT: offset = {s + width, 0.0, 0.0}; break;
        case TABNOT_OVERFLOW_UP: offset = {0.0, s + height, 0.0}; break;
        case TABNOT_OVERFLOW_DOWN: offset = {0.0, -(s + height), 0.0}; break;
        default:
            besideOnSheet = false;
            // If there is no next sheet to use, the section goes to the right of its predecessor.
            // After a successful move the offset stays zero and the new origin is kept as it is.
            if (!moveToNextSheet()) offset = {s + width, 0.0, 0.0};
            break;
    }

    // The transposed matrix turns the offset from the section's axes into part space, where the
    // origins live.
    const Point3 partOffset =
        TRIVEX_apply_matrix(TRIVEX_transpose_matrix(predecessor->ask_matrix()), offset);
    *origin = *origin + partOffset;

    if (besideOnSheet && predecessorSheet != NULL_TAG) {
        const double f = DWG_ask_part_to_drawing_factor(predecessorSheet);
        const Point3 corner = predecessor->ask_normalized_origin() + partOffset;
        const double left[2] = {corner.x * f, corner.y * f};
        const double right[2] = {left[0] + width * f, left[1]};
        // The two ends of the top edge are tested, with the predecessor's width standing in for
        // the section's. If either is off the sheet, the move replaces the origin and so drops the
        // offset; if the move fails, the section stays beside its predecessor.
        if (!DWG_is_point_on_dwg(predecessorSheet, left) ||
            !DWG_is_point_on_dwg(predecessorSheet, right))
            moveToNextSheet();
    }

    *delta = predecessorOrigin - *origin;
    return sheet;
}

// A true status means the section is still where it was placed. Entry 0 is always false, as the
// first section has no predecessor; with fewer than two sections the array is left untouched.
void TABNOT_determine_section_position_update_status(const TABNOT* table, bool* status, int count) {
    const int sections = table->ask_nm_sections();
    if (sections <= 1 || !status || count <= 0) return;
    const double tolerance = EQ_ask_length_tolerance();
    for (int i = 0; i < count; ++i) status[i] = false;
    for (int i = 1; i < sections && i < count; ++i) {
        const TABNOT_section* section = table->ask_ith_section(i);
        // Predecessor minus section is the same direction in which TABNOT_update_section_position
        // forms delta, and the two must agree. A saved x of -110 against a present -130 is off by
        // 20 and gives false, while moving both sections together keeps the match.
        const Point3 expected = table->ask_ith_section(i - 1)->ask_origin() - section->ask_origin();
        const Point3 saved = section->ask_saved_origin_delta();
        const double dx = saved.x - expected.x;
        const double dy = saved.y - expected.y;
        // Both sides are squared to avoid a root, and z plays no part.
        status[i] = dx * dx + dy * dy <= tolerance * tolerance;
    }
}

// The status has to be determined before this runs, because moving one section changes its offset
// to the next.
void TABNOT_update_section_position_full_update(TABNOT* table, const bool* status, int count) {
    const int sections = table->ask_nm_sections();
    if (table->HasContext() || sections < 2 || !status) return;
    for (int i = 1; i < sections && i < count; ++i) {
        if (!status[i]) continue;
        TABNOT_section* section = table->ask_ith_section(i);
        Point3 origin{};
        Point3 delta{};
        const Tag sheet = TABNOT_update_section_position(table, i, false, &origin, &delta);
        // Without a sheet the view dependency stays as it is and just the origin and the saved
        // offset are set.
        if (sheet != NULL_TAG) TABNOT_put_section_on_drawing(section, sheet);
        section->set_origin(origin);
        section->set_saved_origin_delta(delta);
        UPDATE_log_object_to_update(section->GetTag());
        // Updating inside the loop settles this section before the next one reads its origin,
        // width and height.
        UPDATE_do_update();
    }
}

// Earlier view dependencies are removed before the new one is made, in the same order as in
// TABNOT_section_move_to_drawing.
void TABNOT_put_section_on_drawing(TABNOT_section* section, Tag drawing) {
    ES_VDG_remove(section->GetTag(), NULL_TAG);
    ES_VDG_make_dependent(section->GetTag(), DWG_ask_drawing_view(drawing));
}

// Ties the section's origin to a point on the previous section, chosen by the section's own
// overflow direction.
void TABNOT_tie_section_origin(const TABNOT* table, TABNOT_section* previous,
                               TABNOT_section* section) {
    const TABNOT_section_prefs_t prefs = PrefsOf(section);
    int position = 0;
    switch (prefs.overflow_direction) {
        case TABNOT_OVERFLOW_LEFT: position = 3; break;
        case TABNOT_OVERFLOW_RIGHT: position = 4; break;
        case TABNOT_OVERFLOW_UP: position = 1; break;
        case TABNOT_OVERFLOW_DOWN: position = 2; break;
        // A section that continues on the next drawing gets no tie, and returning here leaves no
        // scalar or point behind.
        default: return;
    }
    // Each step needs the tag from the one before: the scalar goes into the point, and the point
    // is what the origin is related to.
    const Tag scalar = SCALAR_create_double(previous->GetTag(), 2, 0.0, 0);
    const Tag point = POINT_create_on_annotation(table->GetTag(), 2, previous->GetTag(), scalar,
                                                 position, 2, false);
    ANN_ORIGIN_relate_to_geometry_point(section->GetTag(), point, 0);
}
