/*
 * Keeps a list of font names and types for each table tag and answers lookups by number, name or
 * type. Fonts are numbered from 1, so 0 serves as the answer for no font. A part's own tag is its
 * table tag, and findTable() fills a table with one font the first time it is asked for, so even a
 * query can create one. The tables are shared by the whole process and are emptied by the session
 * reset.
 */
#include "yarrowby/font.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

struct Font {
    std::string name;
    int type = 0;
};

// Font number n is entry n - 1.
using FontTable = std::vector<Font>;

// A function-local static is built on first use, so code running during static initialisation can
// reach it in any order.
std::unordered_map<Tag, FontTable>& tables() {
    static std::unordered_map<Tag, FontTable> byTag;
    return byTag;
}

void resetTables() { tables().clear(); }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetTables), true);

// Tables come into being when first asked for, as a part's table does in the host.
const FontTable* findTable(Tag fontTable) {
    if (fontTable == NULL_TAG) return nullptr;
    // try_emplace leaves an existing table alone, so the starting font goes in once and takes
    // number 1. Growth of the map does not move its values, so the returned pointer holds until
    // the tables are reset.
    auto [it, added] = tables().try_emplace(fontTable);
    if (added) it->second.push_back({"blockfont", 0});
    return &it->second;
}

int numberOf(const FontTable& table, const char* name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace

Tag ZTFONT_ask_fte_tag_of_part(Tag part) { return part; }

Tag ZTFONT_ask_fte_of_object(Tag object) {
    const Orvik::OM::Object* pointer = TAG_ask_pointer_of_tag(object);
    return pointer ? ZTFONT_ask_fte_tag_of_part(pointer->GetOwningPart()) : NULL_TAG;
}

std::string ZTFONT_ask_font_name(int font, Tag fontTable) {
    return ZTFONT_is_font(font, fontTable) ? (*findTable(fontTable))[font - 1].name : std::string();
}

bool ZTFONT_is_font(int font, Tag fontTable) {
    const FontTable* table = findTable(fontTable);
    // The test for 1 comes first, so a negative number never reaches the unsigned cast, where it
    // would turn into a huge value.
    return table && font >= 1 && static_cast<std::size_t>(font) <= table->size();
}

int ZTFONT_ask_font_number(const char* name, Tag fontTable) {
    const FontTable* table = findTable(fontTable);
    return table && name ? numberOf(*table, name) : 0;
}

int ZTFONT_ask_first_valid_font(Tag fontTable, int fontType) {
    const FontTable* table = findTable(fontTable);
    if (!table) return 0;
    for (std::size_t i = 0; i < table->size(); ++i) {
        if (fontType == ZTFONT_ANY_TYPE || (*table)[i].type == fontType) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// A name already present keeps its number and its old type, and the table is left unchanged. The
// first new name added to a fresh table gets number 2.
void ZTFONT_add_font(const char* name, int fontType, Tag fontTable, int* number) {
    if (!findTable(fontTable)) GM_INTERNAL("font %s added to no font table", name ? name : "");
    // The findTable() call above has already put in the starting font; operator[] alone would
    // create an empty table and shift the numbering.
    FontTable& table = tables()[fontTable];
    const std::string fontName = name ? name : "";
    *number = numberOf(table, fontName.c_str());
    if (*number != 0) return;
    table.push_back({fontName, fontType});
    Orvik::Host::DefaultsChanged();
    *number = static_cast<int>(table.size());
}
