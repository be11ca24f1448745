#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zentrak/tag.hpp"

// Journal naming contexts: the journal identifies an object by a name inside a context of its
// part (".Annotations.Tables" and the like): the number of the object among the context's
// objects in the order they were made, from 1.
struct JAM_naming_context_t {
    Tag part;
    std::string name;
    // Numbered so far: members[n - 1] has identifier n. Objects are numbered lazily, walking the
    // part's displayable entities once, so asking costs O(1) amortised.
    std::vector<Tag> members{};
    std::unordered_map<Tag, std::int64_t> numbers{};
    Tag scanned = NULL_TAG;
};

// The context of that name in the part, made on first use; the same part and name give the same
// context for the rest of the session. The journaling library owns it. A null name is refused
// with an internal error.
JAM_naming_context_t* JAM_create_naming_context(Tag part, const char* name);

// The object's naming context (its ask_sid_context) and identifier in it; null and 0 for an
// object that has none (not a live entity, or its class names no context).
std::pair<JAM_naming_context_t*, std::int64_t> JAM_ask_identifier(Tag object);
// The live object with that identifier in the part's context, or 0.
Tag JAM_find_identified_object(Tag part, const char* context, std::int64_t number);
// The identifier as a client passes it to a collection's finder: "<context> <number>"; "" for
// an object without one.
std::string JAM_ask_journal_identifier(Tag object);
