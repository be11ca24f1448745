/*
 * Each text query reads the note's record afresh through one helper, which raises an error when
 * the lookup fails.
 */
#include "orlith/stored_note.hpp"

#include "hostrel/legacy_note.hpp"
#include "zentrak/om.hpp"

namespace {

RM_legacy_note_t NoteOf(Tag note) {
    RM_legacy_note_t data;
    if (!RM_ask_legacy_note(note, &data)) Orvik::OM::ThrowBadObjectError(note, "note");
    return data;
}

}  // namespace

double ANN_TEXT_ask_aspect(Tag note, int) {
    const RM_legacy_note_t data = NoteOf(note);
    // The sizes count only when flagged present; otherwise the ratio is a neutral 1.0.
    return data.has_text_sizes ? data.text_sizes[2] : 1.0;
}

int ANN_TEXT_ask_font(Tag note, int) { return NoteOf(note).font; }

double ANN_TEXT_ask_line_space(Tag note, int) { return NoteOf(note).line_space; }

double ANN_TEXT_ask_gap_factor(Tag note, int) { return NoteOf(note).gap_factor; }

std::vector<int> ANN_NOTE_ask_parameters(Tag note) { return {NoteOf(note).alignment_position}; }

// A failed lookup is an answer here, false, not an error.
bool ANN_NOTE_is_stored_note(Tag note) { return RM_ask_legacy_note(note, nullptr); }
