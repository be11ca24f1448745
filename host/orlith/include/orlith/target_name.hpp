#pragma once
// The names by which parametric texts refer to objects.
#include <string>

#include "zentrak/tag.hpp"

// The name a reference uses for the object: a part occurrence's name, a parametric text's own
// name; empty for anything else. `inPart` asks for the name inside the object's part, which the
// stand-in does not tell apart.
std::string PMTEXT_ask_target_name(Tag object, bool inPart);

namespace Orvik::Annot {

class ParametricText {
public:
    // The name of the part occurrence that holds the member (the member itself when it is one);
    // empty when none.
    static std::string GetPartOccName(Tag member);
    // The object-value token of a parse (orlith/object_value_token.hpp).
    class ObjectValueToken;
};

}  // namespace Orvik::Annot
