#include "hostrel/legacy_note.hpp"

#include <unordered_map>

#include "hostrel/entity_type.hpp"
#include "hostrel/record.hpp"

#include "zentrak/session.hpp"

namespace {

std::unordered_map<Tag, RM_legacy_note_t>& Notes() {
    static std::unordered_map<Tag, RM_legacy_note_t> notes;
    return notes;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Notes().clear(); }), true);

const RM_legacy_note_t* Find(Tag note) {
    const auto found = Notes().find(note);
    return found == Notes().end() || !TAG_ask_pointer_of_tag(note) ? nullptr : &found->second;
}

}  // namespace

Tag RM_create_legacy_note_for_test(const RM_legacy_note_t& note) {
    const Tag tag = OM_create_object(Orvik::RM_displayable_entityClassId);
    RM_set_object_type(tag, RM_LEGACY_NOTE_TYPE, RM_LEGACY_NOTE_SUBTYPE);
    RM_legacy_note_t& kept = Notes()[tag] = note;
    if (kept.box.size() > 2) kept.box.resize(2);
    // One record per corner pair, so that rm503 counts them.
    RM_set_record_values_for_test(tag, RM_RECORD_NOTE_BOX, std::vector<int>(kept.box.size(), 1));
    return tag;
}

bool RM_ask_legacy_note(Tag note, RM_legacy_note_t* data) {
    const RM_legacy_note_t* found = Find(note);
    if (found && data) *data = *found;
    return found != nullptr;
}

bool rm407(Tag entity, int recordType, int index, double corners[4]) {
    const RM_legacy_note_t* found = Find(entity);
    if (!found || recordType != RM_RECORD_NOTE_BOX || index < 0 ||
        index >= static_cast<int>(found->box.size()))
        return false;
    for (int i = 0; i < 4; ++i)
        corners[i] = found->box[static_cast<std::size_t>(index)][static_cast<std::size_t>(i)];
    return true;
}
