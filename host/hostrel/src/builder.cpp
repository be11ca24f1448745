// The builder framework's base classes and its validate-then-commit protocol.
#include "hostrel/builder.hpp"
#include "zentrak/host_class.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// constinit settles the zero at compile time, so no late dynamic initialiser can overwrite an id
// that registration has already set.
constinit OM::ClassId JAX_BASE_BUILDERClassId = 0;
constinit OM::ClassId JAX_BUILDERClassId = 0;
constinit OM::AttributeId JAX_BASE_BUILDER::partAttId{};
constinit OM::AttributeId JAX_BASE_BUILDER::objectAttId{};

namespace {

constexpr const char* kSchema = "Orvik::JAX";

// A tag without a live object counts as no builder, so a stale link is passed over rather than
// raised.
bool IsBuilder(Tag tag) {
    const OM::Object* object = TAG_ask_pointer_of_tag(tag);
    return object && OM::IsSubClass(object->GetClassId(), JAX_BASE_BUILDERClassId);
}

// Every builder reachable through links, the builder first; each once, so cycles end.
std::vector<Tag> BuilderTree(Tag builder) {
    std::vector<Tag> order{builder};
    std::unordered_set<Tag> seen{builder};
    // Breadth first, by index: push_back may reallocate the vector, which would invalidate
    // iterators. If A links to B and C, and B links to C and back to A, the order is A, B, C.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (Tag sub : JAX_BUILDER_ask_sub_builders(order[i]))
            if (seen.insert(sub).second) order.push_back(sub);
    return order;
}

}  // namespace

JAX_BASE_BUILDER::JAX_BASE_BUILDER(int value, void* pointer) : OM::TaggedObject(value, pointer) {}
JAX_BASE_BUILDER::~JAX_BASE_BUILDER() = default;

const OM::ClassAttributeStruct* JAX_BASE_BUILDER::AttributeTable() {
    using Self = JAX_BASE_BUILDER;
    constexpr std::uint32_t storage = OM::STORAGE_TRANSIENT | OM::STORAGE_REFERENCE;
    // Static because the registrant is given a pointer to the table. The attribute count passed in
    // Register, 2, must match the rows here.
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&JAX_BASE_BUILDERClassId, &partAttId, "part", 0x80000000u,
                          offsetof(Self, m_part), OM::TypeWord(OM::TYPE_TAG), storage),
        OM::HostAttribute(&JAX_BASE_BUILDERClassId, &objectAttId, "object", 0x80000001u,
                          offsetof(Self, m_object), OM::TypeWord(OM::TYPE_TAG), storage),
    };
    return table;
}

OM::ClassRegistrant* JAX_BASE_BUILDER::Register() {
    return new OM::ClassRegistrant("Orvik::JAX_BASE_BUILDER", 0, nullptr, JAX_BASE_BUILDERClassId,
                                   0x80000002u, OM::CLASS_TRANSIENT, 2, AttributeTable(),
                                   "Orvik::OM::TaggedObject", kSchema, 0, nullptr, 0,
                                   &OM::CreateHostObject<JAX_BASE_BUILDER>,
                                   &OM::HostObjectSize<JAX_BASE_BUILDER>, nullptr, nullptr);
}

void JAX_BASE_BUILDER::init_object(Tag part) {
    OM::SetReferencedObject(this, partAttId, m_part, part);
}
void JAX_BASE_BUILDER::SetObject(Tag object) {
    OM::SetReferencedObject(this, objectAttId, m_object, object);
}
char* JAX_BASE_BUILDER::ask_journal_class_name() { return nullptr; }
// Zero means valid; JAX_BUILDER_commit takes any other value as the message that stops the commit.
int JAX_BASE_BUILDER::validate_nothrow() { return 0; }

JAX_BUILDER::JAX_BUILDER(int value, void* pointer) : JAX_BASE_BUILDER(value, pointer) {}
JAX_BUILDER::~JAX_BUILDER() = default;

OM::ClassRegistrant* JAX_BUILDER::Register() {
    return new OM::ClassRegistrant(
        "Orvik::JAX_BUILDER", 0, nullptr, JAX_BUILDERClassId, 0x80000003u, OM::CLASS_TRANSIENT, 0,
        nullptr, "Orvik::JAX_BASE_BUILDER", kSchema, 0, nullptr, 0,
        &OM::CreateHostObject<JAX_BUILDER>, &OM::HostObjectSize<JAX_BUILDER>, nullptr, nullptr);
}

// The base builder makes nothing, so a derived builder that yields an object has to override this.
Tag JAX_BUILDER::commit() { return NULL_TAG; }

// Direct sub-builders only, in the order the references are reported; BuilderTree adds the deeper
// levels. A dead tag gives an empty list.
std::vector<Tag> JAX_BUILDER_ask_sub_builders(Tag builder) {
    const OM::Object* object = TAG_ask_pointer_of_tag(builder);
    if (!object) return {};
    const auto* base = dynamic_cast<const JAX_BASE_BUILDER*>(object);
    std::vector<Tag> subs;
    for (Tag tag : OM::OM_ask_references(object)) {
        // The edited object and the part are what the builder works on, not parts of it.
        if (base && (tag == base->GetObject() || tag == base->ask_part())) continue;
        // One sub-builder may be referenced by several attributes, and it is listed only the first
        // time.
        if (IsBuilder(tag) && std::find(subs.begin(), subs.end(), tag) == subs.end())
            subs.push_back(tag);
    }
    return subs;
}

// Validates the whole tree, then commits the root alone: the commit of a sub-builder is not called
// here, so the root's own commit must do that where it is wanted. Returns 0 on success. Otherwise
// it returns the first non-zero validation message, with nothing committed and *committed left at
// NULL_TAG. A tag that is not a live JAX_BUILDER raises.
int JAX_BUILDER_commit(Tag builder, Tag* committed) {
    if (committed) *committed = NULL_TAG;
    auto* root = dynamic_cast<JAX_BUILDER*>(TAG_ask_pointer_of_tag(builder));
    if (!root) OM::ThrowBadObjectError(builder, "Orvik::JAX_BUILDER");
    for (Tag tag : BuilderTree(builder)) {
        // Needs no null check: the root was cast above, and the other tags passed IsBuilder.
        auto* each = dynamic_cast<JAX_BASE_BUILDER*>(TAG_ask_pointer_of_tag(tag));
        if (const int message = each->validate_nothrow(); message != 0) return message;
    }
    // Opened only once every builder has validated, so a refused commit returns before the scope
    // exists.
    const OM::RollbackScope rollback;
    const Tag result = root->commit();
    if (committed) *committed = result;
    return 0;
}

void JAX_BUILDER_destroy(Tag builder) {
    if (!TAG_ask_pointer_of_tag(builder)) return;
    // The tree is gathered before the first delete, because the links can no longer be followed
    // once their holders are gone.
    const std::vector<Tag> tree = BuilderTree(builder);
    // Last found goes first and the root goes last: A, B, C is deleted as C, B, A. The liveness
    // test is repeated for each tag since an earlier delete may have taken that builder along.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        if (TAG_ask_pointer_of_tag(*it)) OM_delete_object(*it);
}

}  // namespace Orvik

#pragma GCC diagnostic pop
