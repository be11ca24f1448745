#pragma once
// Object-value tokens: the attribute references of a parametric text ("<Wobject@title>") as
// transient objects of the object manager, made through the text's token factory.
#include <string>

#include "orlith/target_name.hpp"
#include "orlith/text_parse.hpp"
#include "zentrak/om.hpp"

namespace Orvik {
class PMTEXT;
}  // namespace Orvik

namespace Orvik::Annot {

extern OM::ClassId ParametricText_ObjectValueTokenClassId;

namespace Parser {
// Whether the parsed token refers to an object's value: an attribute reference naming an object.
bool IsObjectValueToken(const TC_PARSE_token_t* token);
}  // namespace Parser

class ParametricText::ObjectValueToken : public OM::MethodicObject {
public:
    ObjectValueToken(int value, void* pointer);
    ~ObjectValueToken() override;
    static OM::ClassRegistrant* Register();

    // The token of the text's parse at the source. When ShouldRebuildReferenceName agrees, finds
    // the object it names (the text's attribute links, then its part) and writes that object's
    // reference name into the token (text and object name).
    void InitObject(const PMTEXT& text, TC_PARSE_token_t& token, const std::string& source);
    // Whether the token's name is to be rebuilt from the object it names. Default: always.
    virtual bool ShouldRebuildReferenceName(const TC_PARSE_token_t& token) const;

    Tag AskText() const { return m_text; }
    Tag AskObject() const { return m_object; }
    const std::string& AskTitle() const { return m_title; }
    const std::string& AskSource() const { return m_source; }

private:
    // Session state of a transient object: not stored.
    Tag m_text = NULL_TAG;
    Tag m_object = NULL_TAG;
    std::string m_title;
    std::string m_source;
};

}  // namespace Orvik::Annot
