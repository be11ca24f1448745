#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zentrak/tag.hpp"

// The stand-in host keeps all of its state in one session that tests reset.
namespace Orvik::Host {

struct CheckMessage {
    Tag object;
    int severity;
    std::string text;
};
struct ReferenceDeletion {
    Tag referrer;
    Tag deleted;
    std::uint32_t attribute;
    int action;
};
struct Note {
    int code;
    std::string text;
};
// An operation called on a host error: "Acknowledge" with its value, or "Report".
struct ErrorOperation {
    int code;
    std::string operation;
    int value;
};

// What the host saw, for tests to inspect.
struct Recorder {
    std::vector<CheckMessage> checkMessages;
    std::vector<ReferenceDeletion> referenceDeletions;
    std::vector<std::string> assertions;
    std::vector<Note> notes;
    std::vector<std::string> log;  // the host's log, one entry per write
    std::vector<ErrorOperation> errorOperations;
};
Recorder& Recorded();

// Back to a freshly started host: no objects, no parts, default settings. Registered classes stay.
void ResetSession();
// Each host library adds how its own state resets; run in the order added.
void AddSessionReset(void (*reset)());
// Withdraws one reset added before (a library about to be unloaded); nothing if it is not there.
void RemoveSessionReset(void (*reset)());
// Resets whose code lies in no loaded image: left behind by a library that was unloaded.
int SessionResetsOutsideLoadedImages();

// Moves on whenever something preference records are made from changes (customer defaults,
// lettering defaults, fonts) and at every reset, so a reader may keep what it read while the
// generation stays.
std::uint64_t DefaultsGeneration();
void DefaultsChanged();

}  // namespace Orvik::Host
