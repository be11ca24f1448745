#pragma once
#include <string>
#include <utility>

#include "zentrak/tag.hpp"

// Journal naming contexts: the journal identifies an object by a name inside a context of its
// part (".Annotations.Tables" and the like).
struct JAM_naming_context_t {
    Tag part;
    std::string name;
};

// The context of that name in the part, made on first use; the same part and name give the same
// context for the rest of the session. The journaling library owns it. A null name is refused
// with an internal error.
JAM_naming_context_t* JAM_create_naming_context(Tag part, const char* name);
