// Text blocks of ID symbols and the lines a symbol shows.
#include "orlith/annotation_text.hpp"

#include "hostrel/legacy_note.hpp"
#include "orlith/id_symbol.hpp"

using Orvik::Annot::ANN_IDSYM_ask_live;

int ANN_TEXT_ask_text_block_count(Tag annotation) {
    return ANN_IDSYM_ask_live(annotation).ask_text_block_count();
}

// The block is only a tag and an index. Each call that takes it looks the symbol up again, so it
// holds no text of its own and an index can go stale when blocks change.
ANN_TEXT_block_t ANN_TEXT_ask_ith_text_block(Tag annotation, int index) {
    ANN_IDSYM_ask_live(annotation).ask_text_block_type(index);  // raises for a bad index
    return {annotation, index};
}

int ANN_TEXT_ask_type(const ANN_TEXT_block_t& block) {
    return ANN_IDSYM_ask_live(block.annotation).ask_text_block_type(block.index);
}

// The second argument has no influence on the lines returned.
std::vector<std::string> ANN_TEXT_ask_text(const ANN_TEXT_block_t& block, const char*) {
    return ANN_IDSYM_ask_live(block.annotation).ask_text_block_lines(block.index);
}

ANN_TEXT_parms_t ANN_TEXT_ask_text_parms(const ANN_TEXT_block_t& block) {
    return {ANN_IDSYM_ask_live(block.annotation).ask_text_block_char_size(block.index)};
}

void ANN_TEXT_replace_text(const ANN_TEXT_block_t& block, const std::vector<std::string>& lines,
                           const ANN_TEXT_parms_t& parms) {
    ANN_IDSYM_ask_live(block.annotation).replace_text_block(block.index, lines, parms.char_size);
}

// Stored notes are tried first because the other path expects an ID symbol. For a note the block
// number is ignored, and 0.0 is the answer when it carries no sizes.
double ANN_TEXT_ask_char_size(Tag annotation, int block) {
    RM_legacy_note_t note;
    if (RM_ask_legacy_note(annotation, &note))
        return note.has_text_sizes ? note.text_sizes[0] : 0.0;
    return ANN_IDSYM_ask_live(annotation).ask_text_block_char_size(block);
}

// Answers 1 or 2 lines. The lower text is used only when the type is divided and the text is not
// null; for other types it is dropped without an error. Earlier contents of lines are lost.
int ANN_IDSYM_format_id_symbol_text(int, int type, const TEXT_s* upper, const TEXT_s* lower,
                                    std::vector<std::string>* lines) {
    lines->clear();
    lines->push_back(TEXT_convert_to_utf8(upper));
    if (ANN_IDSYM_is_divided_type(type) && lower) lines->push_back(TEXT_convert_to_utf8(lower));
    return static_cast<int>(lines->size());
}
