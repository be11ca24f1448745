#pragma once
// Text blocks of annotations (ID symbols): each block has a text-component type, text items (its
// lines) and text parameters. Blocks are numbered from 1; a block outside the annotation's raises
// the index error, an annotation that is no ID symbol the bad-object error.
#include <string>
#include <vector>

#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

struct ANN_TEXT_block_t {
    Tag annotation = NULL_TAG;
    int index = 0;  // 1-based
};

// What a block's text is drawn with.
struct ANN_TEXT_parms_t {
    double char_size = 0.0;
};

int ANN_TEXT_ask_text_block_count(Tag annotation);
ANN_TEXT_block_t ANN_TEXT_ask_ith_text_block(Tag annotation, int index);
// The block's text-component type.
int ANN_TEXT_ask_type(const ANN_TEXT_block_t& block);
// The block's items, each formatted with the number format ("10.10" and the like; the stand-in's
// items hold no numbers to format).
std::vector<std::string> ANN_TEXT_ask_text(const ANN_TEXT_block_t& block, const char* format);
ANN_TEXT_parms_t ANN_TEXT_ask_text_parms(const ANN_TEXT_block_t& block);
// The block's items become the lines given, drawn with the parameters.
void ANN_TEXT_replace_text(const ANN_TEXT_block_t& block, const std::vector<std::string>& lines,
                           const ANN_TEXT_parms_t& parms);
// The character size of the annotation's block (of a stored note too, hostrel/legacy_note.hpp).
double ANN_TEXT_ask_char_size(Tag annotation, int block);

// The lines an ID symbol of the version and host type shows for its upper and lower text: the
// upper text, then for a divided shape the lower text when one is given. Answers their count.
int ANN_IDSYM_format_id_symbol_text(int version, int type, const TEXT_s* upper, const TEXT_s* lower,
                                    std::vector<std::string>* lines);
