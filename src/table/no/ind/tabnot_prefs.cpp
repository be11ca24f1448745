/*
 * Frees the texts of preference records and copies records so that source and destination each own
 * their texts. Copying a record with texts duplicates them, frees the destination's, assigns the
 * whole record and then puts the duplicates in place of the assigned pointers. The table-wide
 * record holds no texts, so plain assignment is enough.
 */
#include "table/no/ind/tabnot_prefs.hpp"

#include <memory>

namespace {

using OwnedText = TEXT_owned_t;

OwnedText copyOf(const TEXT_s* text) { return OwnedText(TEXT_copy(text)); }

}  // namespace

void TABNOT_section_free_prefs(TABNOT_section_prefs_t* prefs) {
    if (!prefs) return;
    TEXT_free(prefs->continuation_note);
    prefs->continuation_note = nullptr;
}

void TABNOT_cell_free_prefs(TABNOT_cell_prefs_t* prefs) {
    if (!prefs) return;
    // Goes over the addresses of the fields, so that the record's own pointers are set to null.
    for (TEXT_s** text : {&prefs->prefix, &prefs->suffix, &prefs->formula_suffix, &prefs->url}) {
        TEXT_free(*text);
        *text = nullptr;
    }
}

namespace Orvik::Table::Note {

// The copies are taken before the destination's texts are freed: the source may be the
// destination itself, and a failed copy must leave the destination as it was.

void CopyTabularNoteSectionPrefs(const TABNOT_section_prefs_t* source,
                                 TABNOT_section_prefs_t* destination) {
    OwnedText note = copyOf(source->continuation_note);
    TABNOT_section_free_prefs(destination);
    *destination = *source;
    // The assignment has just brought in the source's pointer; unless it is replaced, both records
    // would free the same text.
    destination->continuation_note = note.release();
}

void CopyTabularNoteCellPrefs(const TABNOT_cell_prefs_t* source, TABNOT_cell_prefs_t* destination) {
    OwnedText prefix = copyOf(source->prefix);
    OwnedText suffix = copyOf(source->suffix);
    OwnedText formulaSuffix = copyOf(source->formula_suffix);
    OwnedText url = copyOf(source->url);
    TABNOT_cell_free_prefs(destination);
    *destination = *source;
    destination->prefix = prefix.release();
    destination->suffix = suffix.release();
    destination->formula_suffix = formulaSuffix.release();
    destination->url = url.release();
}

void CopyTabularNotePrefs(const TabularNotePreferences* source,
                          TabularNotePreferences* destination) {
    *destination = *source;
}

}  // namespace Orvik::Table::Note
