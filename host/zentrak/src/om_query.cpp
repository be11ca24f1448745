/*
 * Registers two transient classes, Stub and Tombstone, and answers which objects refer to a tag,
 * filtered by class. The registrants hang on one file-level object, so the two class ids are
 * filled in during static initialisation and read later by the stub test and the creating
 * functions. The tombstone is made at the first request; its tag is then remembered until a
 * session reset clears it.
 */
#include "zentrak/om_query.hpp"

#include <algorithm>

#include "om_store.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

namespace Orvik::OM {

// Constant initialisation puts the 0 in place before any dynamic initialiser runs, so it cannot
// wipe out the id that registration stores here.
constinit ClassId StubClassId = 0;
constinit ClassId TombstoneClassId = 0;

namespace {

ClassRegistrant* RegisterTransient(const char* name, ClassId& id, std::uint32_t number,
                                   CreateCallback create, SizeFunction size) {
    return new ClassRegistrant(name, 0, nullptr, id, number, CLASS_TRANSIENT, 0, nullptr,
                               "Orvik::OM::TaggedObject", "Orvik::OM::Query", 0, nullptr, 1, create,
                               size, nullptr, nullptr);
}

const HostClassRegistrations registration{Stub::Register(), Tombstone::Register()};

// A tag and not a pointer: once the object is gone the lookup gives null, and the next request
// makes a new one.
Tag g_tombstone = NULL_TAG;
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { g_tombstone = NULL_TAG; }), true);

}  // namespace

ClassRegistrant* Stub::Register() {
    return RegisterTransient("Orvik::OM::Stub", StubClassId, TRANSIENT_NUMBER_BASE,
                             &CreateHostObject<Stub>, &HostObjectSize<Stub>);
}

ClassRegistrant* Tombstone::Register() {
    // The registry refuses a number that repeats within a schema, and both classes share one,
    // hence the + 1.
    return RegisterTransient("Orvik::OM::Tombstone", TombstoneClassId, TRANSIENT_NUMBER_BASE + 1,
                             &CreateHostObject<Tombstone>, &HostObjectSize<Tombstone>);
}

}  // namespace Orvik::OM

// The entries are filtered where they stand, by the classes kept beside the objects, and only
// the few that match are put in tag order: no copy or sort of every referrer, and no referrer
// read, for the one or two of the class asked.
std::vector<Tag> OM_ask_referencing_top_objects(Tag target, ClassId cls) {
    using namespace Orvik::OM;
    std::vector<Tag> found;
    ObjectStore& store = ObjectStore::Get();
    const ObjectStore::ReferrerList* entries = store.ReferrersOf(target);
    if (!entries) return found;
    for (const Tag referrer : *entries) {
        const ClassId referrerClass = store.ClassOf(referrer);  // 0: a hole or gone
        if (referrerClass != 0 && IsSubClass(referrerClass, cls)) found.push_back(referrer);
    }
    if (found.size() > 1) {
        // A tag listed more than once is answered once: 9, 4, 9 becomes 4, 9.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    return found;
}

std::vector<Tag> OM_ask_referencing_objects(Tag target) {
    return OM_ask_referencing_top_objects(target, Orvik::OM::ObjectClassId);
}

bool OM_is_stub(const Orvik::OM::Object* object) {
    return object && object->GetClassId() == Orvik::OM::StubClassId;
}

// A tag that leads to a stub counts as not loaded, just like a tag without an object.
bool TAG_ask_tag_loaded(Tag tag) {
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(tag);
    return object && !OM_is_stub(object);
}

Orvik::OM::Object* OM_ask_tombstone() {
    using namespace Orvik::OM;
    if (Object* existing = TAG_ask_pointer_of_tag(g_tombstone)) return existing;
    Object* tombstone = ObjectFactory::CreateObject(TombstoneClassId, 1, nullptr);
    g_tombstone = tombstone->GetTag();
    return tombstone;
}

Tag OM_create_stub_for_test(Tag part) {
    using namespace Orvik::OM;
    const CreationPartScope scope(part == NULL_TAG ? OM_ask_creation_part() : part);
    return ObjectFactory::CreateObject(StubClassId, 1, nullptr)->GetTag();
}
