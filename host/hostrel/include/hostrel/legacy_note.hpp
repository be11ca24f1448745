#pragma once
// The drafting note of the oldest parts lists (entity type 25, subtype 1): where it stands, how it
// is aligned, its text sizes and the box records drawn around it.
#include <array>
#include <vector>

#include "hostrel/entity.hpp"

inline constexpr int RM_RECORD_NOTE_BOX = 407;
inline constexpr int RM_LEGACY_NOTE_TYPE = 25;
inline constexpr int RM_LEGACY_NOTE_SUBTYPE = 1;

struct RM_legacy_note_t {
    double origin[3] = {0, 0, 0};
    RM_matrix_values_t matrix = RM_identity_matrix;
    int alignment_position = 1;  // 1..9, as a keypad: 1 top left, 9 bottom right
    bool has_text_sizes = false;
    double text_sizes[3] = {0, 0, 0};  // character height, second size, aspect
    // How its text is drawn: font number, line space and character gap factors.
    int font = 1;
    double line_space = 1.0;
    double gap_factor = 1.0;
    // Up to two corner pairs of the note's box: x1, y1, x2, y2.
    std::vector<std::array<double, 4>> box;
};

// A note (entity type 25 subtype 1) in the current creation part with the data; at most two box
// records are kept.
Tag RM_create_legacy_note_for_test(const RM_legacy_note_t& note);
// False for a tag that is no legacy note.
bool RM_ask_legacy_note(Tag note, RM_legacy_note_t* data);
// Its box records are counted by rm503 (hostrel/record.hpp).
// Record `index` of the type; false when there is none.
bool rm407(Tag entity, int recordType, int index, double corners[4]);

namespace Orvik {
// The note's class (schema "Orvik::RM_NOTE"), registered with the record manager's classes; its
// entity type and its box records' handler are declared once it is.
extern OM::ClassId RM_legacy_noteClassId;
OM::ClassRegistrant* RM_legacy_note_register();
void RM_legacy_note_declare_types();
}  // namespace Orvik
