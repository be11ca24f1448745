#pragma once
// The journal's session state, shared by recording, the file form and playback.
#include <memory>
#include <unordered_map>
#include <vector>

#include "kandor/journal.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::JAM {

struct Call::Storage {
    std::int32_t integer = 0;
    double real = 0;
    bool logical = false;
    TEXT_s* text = nullptr;
    TEXT_owned_t inText;
    Tag tag = NULL_TAG;
    void* pointer = nullptr;
    std::int32_t count = 0;
    std::int32_t* integers = nullptr;
    Tag* tags = nullptr;
    std::vector<std::int32_t> inIntegers;
    std::vector<Tag> inTags;
    bool inTagsResolved = false;

    ~Storage() {
        TEXT_free(text);
        SM_free(integers);
        SM_free(tags);
    }
};

ObjectName NameTag(Tag tag);
ObjectName NamePointer(const void* pointer);
Tag ResolveTag(const ObjectName& name);
ReplayFunction FindReplayFunction(const Call& call);

namespace Detail {

struct MadeObject {
    ObjectName name;
    Tag tag = NULL_TAG;  // tells a reused address from the object the journal knows
};

struct JournalState {
    std::vector<std::unique_ptr<Call>> calls;
    std::vector<Call*> open;  // null for a call opened while paused
    std::int64_t counter = 0;
    std::unordered_map<const void*, MadeObject> made;
    ExceptionPolicy exceptionPolicy = nullptr;
    FaultPolicy faultPolicy = nullptr;
};

JournalState& State();

}  // namespace Detail
}  // namespace Orvik::JAM
