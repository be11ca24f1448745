// Records of old objects, kept per (object, record type).
#include "hostrel/record.hpp"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/report_record.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"
#include "zentrak/tag_table.hpp"

namespace {

using Key = std::uint64_t;

// The type passes through uint32_t before the or, so a negative one is not sign-extended over the
// tag in the high half: object 5 with type 3 gives 0x0000000500000003, and with type -1 gives
// 0x00000005FFFFFFFF.
Key KeyOf(Tag object, int recordType) {
    return (std::uint64_t{object} << 32) | static_cast<std::uint32_t>(recordType);
}

// No vector held here is empty: the setter erases the key on an empty list and rm311 erases it
// with the last value. The pop_back in rm311 relies on that.
std::unordered_map<Key, std::vector<int>>& Records() {
    static std::unordered_map<Key, std::vector<int>> records;
    return records;
}

std::unordered_set<Tag>& Dead() {
    static std::unordered_set<Tag> dead;
    return dead;
}

// The comma expression registers the reset while statics are initialised; the bool exists only to
// carry it.
[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset([] {
                                              Records().clear();
                                              Dead().clear();
                                          }),
                                          true);

}  // namespace

// Looks with find, so that asking leaves no empty entry behind. Only the session's values are
// answered, neither stored records nor those of a handler.
std::vector<int> RM_ask_record_values(Tag object, int recordType) {
    const auto found = Records().find(KeyOf(object, recordType));
    return found == Records().end() ? std::vector<int>{} : found->second;
}

void RM_set_record_values_for_test(Tag object, int recordType, std::vector<int> values) {
    if (values.empty())
        Records().erase(KeyOf(object, recordType));
    else
        Records()[KeyOf(object, recordType)] = std::move(values);
}

namespace {

// By tag: a table writes the display record of every cell it makes, so an entry per tag costs no
// node per object. An object never written answers the default record, as one written with it.
// The pages of tags gone for good are given back with the store's, or every split's new shadow
// cells would grow the table for the session's life.
Orvik::OM::TagTable<RM_write_display_t>& WriteDisplays() {
    static Orvik::OM::TagTable<RM_write_display_t> displays;
    return displays;
}

// A page past the table's end is skipped: the table grows only as tags are written, while the
// listener hears of pages by the store's numbering.
[[maybe_unused]] const bool displaysRegistered =
    (Orvik::Host::AddSessionReset([] { WriteDisplays().clear(); }),
     Orvik::OM::OM_add_tag_page_release_listener([](std::size_t page) {
         if (page < WriteDisplays().Pages()) WriteDisplays().Release(page);
     }),
     true);

}  // namespace

namespace {

// Kept for the process: handlers are registered by other libraries' statics.
std::unordered_map<int, RM_record_type_handler_t>& Handlers() {
    static auto& handlers = *new std::unordered_map<int, RM_record_type_handler_t>;
    return handlers;
}

// The pointer stays good while further handlers are added, since an unordered_map does not move
// its elements when it rehashes.
const RM_record_type_handler_t* HandlerOf(int recordType) {
    const auto found = Handlers().find(recordType);
    return found == Handlers().end() ? nullptr : &found->second;
}

}  // namespace

// Both functions are demanded here because rm503 and rm311 call them without a test. A second
// handler for a type is an internal error, and try_emplace leaves the first in place.
void RM_register_record_type_handler(int recordType, RM_record_type_handler_t handler) {
    if (!handler.count || !handler.removeOne)
        GM_INTERNAL("RM_register_record_type_handler: record type %d without its functions",
                    recordType);
    if (!Handlers().try_emplace(recordType, handler).second)
        GM_INTERNAL("RM_register_record_type_handler: record type %d has a handler", recordType);
}

// A handler's count stands alone; without one, session values and stored records are added: 2 and
// 3 give 5.
int rm503(Tag object, int recordType) {
    if (const RM_record_type_handler_t* handler = HandlerOf(recordType))
        return handler->count(object);
    const auto found = Records().find(KeyOf(object, recordType));
    const int session = found == Records().end() ? 0 : static_cast<int>(found->second.size());
    return session + RM_ask_nm_stored_records(object, recordType);
}

// Any value but 1 does nothing. Stored records go first, last one first, then session values from
// the back: with 3 stored and 2 in the session, the fourth call is the first to take a session
// value and a sixth changes nothing.
void rm311(Tag object, int recordType, int value) {
    if (value != 1) return;
    if (const RM_record_type_handler_t* handler = HandlerOf(recordType)) {
        if (handler->count(object) > 0) handler->removeOne(object);
        return;
    }
    if (RM_remove_last_stored_record(object, recordType)) return;
    const auto found = Records().find(KeyOf(object, recordType));
    if (found == Records().end()) return;
    found->second.pop_back();
    if (found->second.empty()) Records().erase(found);
}

void rmwdsp(Tag object, int mode, int flag) {
    auto& displays = WriteDisplays();
    // Widened before the addition, so that the highest tag does not wrap to a size of 0.
    displays.resize(std::size_t{object} + 1);
    displays[object] = {mode, flag};
}

RM_write_display_t RM_ask_display_record(Tag object) {
    const auto& displays = WriteDisplays();
    return object < displays.size() ? displays[object] : RM_write_display_t{};
}

std::size_t RM_ask_nm_display_records_held() { return WriteDisplays().EntriesHeld(); }

int RM_ask_alive_state(Tag entity) {
    return TAG_ask_pointer_of_tag(entity) && !Dead().contains(entity) ? 1 : 0;
}

void RM_set_alive_state_for_test(Tag entity, bool alive) {
    if (alive)
        Dead().erase(entity);
    else
        Dead().insert(entity);
}

// The cast of a null pointer is null, so a tag without an object answers false.
bool RM_is_entity_displayable(Tag entity) {
    return dynamic_cast<const Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
}
