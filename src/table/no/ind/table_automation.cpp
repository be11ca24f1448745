/*
 * Turns automation calls on tags into calls on the objects behind them. A tag is resolved and its
 * class tested first, then the work goes to the table, the part walk, the journal's finder or the
 * builder factory. Apart from the finder's own status the functions answer 0, and failures arrive
 * as raised errors.
 */
#include "table/no/ind/table_automation.hpp"

#include "hostrel/jautl.hpp"
#include "hostrel/part.hpp"
#include "kandor/interface.hpp"
#include "table/no/ind/table_section_builder.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace Orvik::Table::Automation {
namespace {

// Looked up by name on the first call and kept in the static for later ones.
Orvik::OM::ClassId TaggedObjectClass() {
    static const Orvik::OM::ClassId id =
        Orvik::OM::Registry::FindByName("Orvik::OM::TaggedObject")->id;
    return id;
}

// A tag as its tagged object: 0 gives none; a deleted tag or an object of another kind raises.
Orvik::OM::Object* TaggedObjectOf(Tag tag, Orvik::OM::ClassId cls, const char* typeName) {
    if (tag == NULL_TAG) return nullptr;
    Orvik::OM::Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object) Orvik::OM::ThrowDeletedTagError(tag, typeName);
    // Subclasses pass too, so a caller may ask for a base class and narrow the result itself.
    if (!Orvik::OM::IsSubClass(object->GetClassId(), cls))
        Orvik::OM::ThrowBadObjectError(tag, typeName);
    return object;
}

// The walk runs over displayable objects of every class, so one call may step past several before
// it stops at a match. The caller keeps the tag and state between calls, as the next step
// continues from them.
int Enumerate(Tag part, Tag* tag, void* state, Orvik::OM::ClassId cls) {
    while (true) {
        JAUTL_PART__type_enumerate(part, JAUTL_KIND_DISPLAYABLE, tag, state);
        // The end of the part is tested first, so the lookup below gets a real tag.
        if (*tag == NULL_TAG) return 0;
        const Orvik::OM::Object* object =
            TaggedObjectOf(*tag, TaggedObjectClass(), "Orvik::OM::TaggedObject");
        if (Orvik::OM::IsSubClass(object->GetClassId(), cls)) return 0;
    }
}

}  // namespace

int DoUpdate(Tag object) {
    Orvik::OM::Object* found =
        TaggedObjectOf(object, TaggedObjectClass(), "Orvik::OM::TaggedObject");
    // This test is what makes the static_cast valid.
    if (found && Orvik::OM::IsSubClass(found->GetClassId(), Orvik::TABNOTClassId))
        static_cast<Orvik::TABNOT*>(found)->PerformUpdate();
    return 0;
}

int EnumerateTables(Tag part, Tag* tag, void* state) {
    return Enumerate(part, tag, state, Orvik::TABNOTClassId);
}

int EnumerateSections(Tag part, Tag* tag, void* state) {
    return Enumerate(part, tag, state, Orvik::TABNOT_sectionClassId);
}

int FindObject(Tag part, const TEXT_s* identifier, Tag* found) {
    auto* finder = static_cast<Orvik::JAM::IQJObject*>(
        Orvik::JAM::ClassInitializer::GetUnjournalledInterface("IQJObject"));
    if (!finder) GM_INTERNAL("the journal's object finder is not registered");
    return finder->FindObject(part, identifier, found);
}

int CreateTableSectionBuilder(Tag part, Tag section, TableSectionBuilder** builder) {
    // Both tags are tested whatever the checking level: a wrong class must not become a builder.
    TaggedObjectOf(part, PART_partClassId, "Orvik::PART");
    // Called for its errors alone; the result is dropped because the factory takes tags. Tag 0
    // passes and reaches the factory.
    TaggedObjectOf(section, Orvik::TABNOT_sectionClassId, "Orvik::TABNOT_section");
    *builder = TableSectionBuilderFactory::Create(part, section);
    return 0;
}

int GetLeader(TableSectionBuilder* builder, Annot::LeaderBuilder** leader) {
    *leader = builder->ask_leader_builder();
    // The pointer is already stored, so below level 1 a null goes back to the caller with status
    // 0.
    if (MACH__checking_level >= 1 && !*leader)
        ERROR_assertion_failed("jax_annotations_table_section_builder", __LINE__,
                               "*leaderBuilder != NULL");
    return 0;
}

}  // namespace Orvik::Table::Automation
