#pragma once
#include <vector>

#include "zentrak/observer.hpp"
#include "zentrak/om.hpp"

// The builder framework: transient objects through which commands create and edit entities.
// A builder is initialised, changed, validated and committed, then destroyed by its owner.

namespace Orvik {

extern OM::ClassId JAX_BASE_BUILDERClassId;
extern OM::ClassId JAX_BUILDERClassId;

// A builder's part and the object it edits (none for a builder that creates a new one). The
// object manager's base comes first, so the object starts where the manager's part of it does.
class JAX_BASE_BUILDER : public OM::TaggedObject,
                         public IGenericObserver,
                         public IChildOfObservable {
public:
    static OM::AttributeId partAttId;
    static OM::AttributeId objectAttId;

    JAX_BASE_BUILDER(int value, void* pointer);
    ~JAX_BASE_BUILDER() override;
    static OM::ClassRegistrant* Register();

    // Ties the builder to the part its objects are made in.
    void init_object(Tag part);
    Tag ask_part() const { return m_part; }
    Tag GetObject() const { return m_object; }
    void SetObject(Tag object);

    // A copy (SM_string_copy, the caller frees it) of the automation class name; null by default.
    virtual char* ask_journal_class_name();
    // 0 when the builder may commit, else the host message that refuses it. Never raises for a
    // refusal. Default: 0.
    virtual int validate_nothrow();

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    OM::Ref m_part;
    OM::Ref m_object;
};

// A builder that commits: the framework validates it and the builders it links, then commits.
class JAX_BUILDER : public JAX_BASE_BUILDER {
public:
    JAX_BUILDER(int value, void* pointer);
    ~JAX_BUILDER() override;
    static OM::ClassRegistrant* Register();

    // Whether the framework must give a new builder its default values: only when it edits no
    // object.
    bool needs_defaults() const { return GetObject() == NULL_TAG; }
    // The object made or edited; default: none.
    virtual Tag commit();
};

// The builders the builder links (its sub-builders), in attribute order, each once.
std::vector<Tag> JAX_BUILDER_ask_sub_builders(Tag builder);

// The framework's commit: the builder and every builder it links, however deep, are validated
// first; the first non-zero message is answered and nothing is committed. Otherwise the commit
// runs and its object is put in *committed (0 for none) and 0 is answered. An error raised while
// committing reaches the caller, with everything the commit changed taken back.
int JAX_BUILDER_commit(Tag builder, Tag* committed);

// Deletes the builder with its sub-builders, however deep.
void JAX_BUILDER_destroy(Tag builder);

}  // namespace Orvik
