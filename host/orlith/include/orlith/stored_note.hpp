#pragma once
// The text of a stored drafting note (entity type 25 subtype 1, hostrel/legacy_note.hpp), by
// block; the note has one block. A tag that is no such note raises the bad-object error.
#include <vector>

#include "zentrak/tag.hpp"

double ANN_TEXT_ask_aspect(Tag note, int block);
int ANN_TEXT_ask_font(Tag note, int block);
double ANN_TEXT_ask_line_space(Tag note, int block);
double ANN_TEXT_ask_gap_factor(Tag note, int block);
// The note's parameters; the first is its anchor (1..9, as a keypad).
std::vector<int> ANN_NOTE_ask_parameters(Tag note);
// Whether the tag is such a note.
bool ANN_NOTE_is_stored_note(Tag note);
