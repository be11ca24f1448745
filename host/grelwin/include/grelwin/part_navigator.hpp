#pragma once
// The part navigator: the host's tree of a part's objects. The stand-in shows nothing; it keeps
// what it was told, in order, for tests.
#include <string>
#include <vector>

#include "zentrak/tag.hpp"

// The navigator's nodes of the objects are drawn again.
void PN_refresh_for_objects(int count, const Tag* objects);
// A node is added for a new object.
void PN_notify_object_created(Tag object);

struct PN_call_t {
    std::string operation;  // "refresh" or "created"
    Tag object;
};
const std::vector<PN_call_t>& PN_ask_calls_for_test();
