/*
 * Draws plain multi-line notes and creates them with the current lettering preferences. The
 * factory makes the object, gives it an owner, then sets lettering and lines; render later
 * measures those lines, finds the box's top-left corner from the alignment position and hands the
 * text to the display services. Regeneration requests are only recorded, in a list that a session
 * reset empties.
 */
#include "orlith/basic_note.hpp"

#include <cstdint>

#include "orlith/display.hpp"
#include "orlith/measure.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Annot {

constinit OM::ClassId BasicNoteClassId = 0;

namespace {

const OM::HostClassRegistrations registration{OM::RegisterHostClass<BasicNote>(
    "Orvik::Annot::BasicNote", BasicNoteClassId, 2100, "Orvik::ANNOT_annotation", "Orvik::ANNOT")};

// A function-local static is built on first use, so the list exists whenever it is asked for,
// whatever the order of start-up code.
std::vector<Tag>& Regenerated() {
    static std::vector<Tag> tags;
    return tags;
}

// The comma expression lets a constant's initialiser add the reset callback at start-up; the value
// itself is of no interest.
[[maybe_unused]] const bool registered =
    (Host::AddSessionReset([] { Regenerated().clear(); }), true);

}  // namespace

// render splits the position into column and row by division, so the range must hold: 0 would give
// column -1 and shift the text sideways.
void BasicNote::set_alignment_position(int position) {
    if (position < 1 || position > 9) {
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "alignment position %d out of 1..9",
                 position);
    }
    m_alignment = position;
}

// Without lines it returns before touching the drawn flag.
void BasicNote::render(void*, void* draftData, Tag, bool, int, bool* drawn) {
    if (m_lines.empty()) return;
    // Positions count row by row from the top left: 6 gives column 5 % 3 = 2 and row 5 / 3 = 1,
    // the middle of the right edge.
    const int column = (m_alignment - 1) % 3;  // 0 left, 1 centre, 2 right
    const int row = (m_alignment - 1) / 3;     // 0 top, 1 middle, 2 bottom

    TC_DRAFT_symbol_data_t symbol;
    symbol.matrix = ask_matrix();
    symbol.annotation = GetTag();
    symbol.part = GetOwningPart();
    symbol.algorithm_version = ask_algorithm_version();
    TC_DRAFT_text_data_t text;
    text.font = m_lettering.font;
    text.height = m_lettering.char_size;
    text.aspect_ratio = m_lettering.aspect_ratio;
    text.angle = m_lettering.text_angle;
    text.line_space_factor = m_lettering.line_space_factor;
    text.char_space_factor = m_lettering.char_space_factor;
    text.horiz_just = column + 1;
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(symbol, text, &settings);
    const TC_DRAFT_settings_owner_t freed(&settings);
    TC_text_box_t box;
    TC_calc_text_box(m_lines, settings, &box);

    // The text is drawn from its box's top-left corner.
    const Math::Point3 origin = TRIVEX_apply_matrix(symbol.matrix, ask_origin());
    // Moves from the aligned point to the top-left corner by half a box per step. Position 6 with
    // a 10 by 4 box moves 10 left and 2 up.
    const double corner[3] = {origin.x - column * box.width / 2, origin.y + row * box.height / 2,
                              origin.z};
    settings.text.position = {corner[0], corner[1], corner[2]};
    {
        // The corner is in the note's own frame, so the transposed matrix, the inverse of a
        // rotation, is pushed for the drawing. The inner block ends the rotation object's life
        // right after the text.
        const Annot::PushedRotation rotation(TRIVEX_transpose_matrix(symbol.matrix), draftData);
        ANN_DISP_set_cfw({m_lettering.color, 1, m_lettering.density}, draftData);
        // The flag is only ever raised here, so one flag can gather the result of several renders.
        if (ANN_DISP_render_text(m_lines, corner, settings, draftData) == 1 && drawn) *drawn = true;
    }
}

// The user symbol argument is not used; the lettering comes from the global preferences at the
// time of the call.
BasicNote* BasicNoteFactory::FromText(Tag owner, const std::vector<std::string>& lines,
                                      const ANN_GBL_user_symbol_t&) {
    // A failed set-up takes the new note back with it.
    const OM::RollbackScope rollback;
    auto* note =
        static_cast<BasicNote*>(OM::ObjectFactory::CreateObject(BasicNoteClassId, 1, nullptr));
    init_displayable_entity(note, owner);
    ANN_GBL_lettering_t lettering;
    ANN_GBL_ask_lettering_preferences(&lettering);
    note->set_lettering(lettering);
    note->set_text(lines);
    return note;
}

}  // namespace Orvik::Annot

void ANN_GBL_ask_user_symbol_preferences(ANN_GBL_user_symbol_t* preferences) {
    *preferences = ANN_GBL_user_symbol_t{};
}

// Does not redraw anything. Tags are kept in call order, and a tag passed twice is listed twice.
void ANN_REGEN_regenerate_annotation(Tag annotation) {
    Orvik::Annot::Regenerated().push_back(annotation);
}

const std::vector<Tag>& ANN_REGEN_regenerated_for_test() { return Orvik::Annot::Regenerated(); }
