#pragma once
#include <string>
#include <vector>

#include "orlith/annotation.hpp"
#include "orlith/lettering.hpp"

// The user's symbol preferences that a new note starts from.
struct ANN_GBL_user_symbol_t {
    double symbol_size_factor = 1.0;
};

void ANN_GBL_ask_user_symbol_preferences(ANN_GBL_user_symbol_t* preferences);

namespace Orvik::Annot {

extern OM::ClassId BasicNoteClassId;

// A plain note: lines of text in the annotation's plane, placed by one of its nine alignment
// positions (1 top left, 2 top centre, 3 top right, 4 to 6 middle, 7 to 9 bottom) at the origin.
// Text, lettering and alignment are session state.
class BasicNote : public ANNOT_annotation {
public:
    BasicNote(int value, void* pointer) : ANNOT_annotation(value, pointer) {}

    const std::vector<std::string>& ask_text() const { return m_lines; }
    void set_text(std::vector<std::string> lines) { m_lines = std::move(lines); }
    const ANN_GBL_lettering_t& ask_lettering() const { return m_lettering; }
    void set_lettering(const ANN_GBL_lettering_t& lettering) { m_lettering = lettering; }
    int ask_alignment_position() const { return m_alignment; }
    // Outside 1..9 raises the object manager's out-of-range error.
    void set_alignment_position(int position);

    // The text in the note's colour and density, its box's corner at the alignment position.
    void render(void* annotationData, void* draftData, Tag occurrence, bool rubberBand,
                int rubberBandMethod, bool* drawn) override;

private:
    std::vector<std::string> m_lines;
    ANN_GBL_lettering_t m_lettering;
    int m_alignment = 1;
};

class BasicNoteFactory {
public:
    // A note of the text's lines in the owner's part at (0, 0, 0), lettered by the global
    // lettering preferences and aligned by its top left.
    static BasicNote* FromText(Tag owner, const std::vector<std::string>& lines,
                               const ANN_GBL_user_symbol_t& preferences);
};

}  // namespace Orvik::Annot

// Brings the annotation's drawn form up to date with its data. The stand-in records the tags.
void ANN_REGEN_regenerate_annotation(Tag annotation);
const std::vector<Tag>& ANN_REGEN_regenerated_for_test();
