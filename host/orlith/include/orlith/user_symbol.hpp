#pragma once
// User symbols and images that texts name ("<%name>", "<#name>", orlith/text_parse.hpp). Names
// and kinds are session state, one name per part and kind.
#include <string>

#include "orlith/annotation.hpp"

namespace Orvik::Annot {

extern OM::ClassId BaseUserSymbolClassId;
extern OM::ClassId ImageClassId;

class BaseUserSymbol : public ANNOT_annotation {
public:
    BaseUserSymbol(int value, void* pointer) : ANNOT_annotation(value, pointer) {}
    const std::string& ask_name() const { return m_name; }
    // Unified symbols are the newer kind; a part merge makes their texts' tables update.
    bool is_unified() const { return m_unified; }

private:
    friend class UserSymbolFactory;
    std::string m_name;
    bool m_unified = false;
};

class Image : public DRAFT_base {
public:
    Image(int value, void* pointer) : DRAFT_base(value, pointer) {}
    const std::string& ask_name() const { return m_name; }

private:
    friend class ImageFactory;
    std::string m_name;
};

class UserSymbolFactory {
public:
    // A symbol of the name in the owner's part; a name already in use there now finds this one.
    static BaseUserSymbol* object(Tag owner, const std::string& name, bool unified);
};

class ImageFactory {
public:
    static Image* object(Tag owner, const std::string& name);
};

}  // namespace Orvik::Annot

// The symbol ("<%...>", TC_TOKEN_USER_SYMBOL) or image ("<#...>", TC_TOKEN_IMAGE) of that name
// in the part; 0 when none.
Tag ANN_USRSYM_find(Tag part, int kind, const std::string& name);
bool ANN_USRSYM_is_unified_symbol(Tag object);
