// Stored records: one list object per entity and record type, each record an object of the
// entity's part.
#include "hostrel/report_record.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "hostrel/record.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets in these single-inheritance classes.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// constinit puts the zeros in place before any dynamic initialiser runs, so an id filled in while
// statics are being set up is not zeroed again afterwards.
constinit OM::ClassId RM_record_listClassId = 0;
constinit OM::ClassId RM_recordClassId = 0;
constinit OM::ClassId RM_back_referenceClassId = 0;
constinit OM::ClassId RPMODSClassId = 0;
constinit OM::ClassId RPXTRAClassId = 0;
constinit OM::ClassId RPCSIZClassId = 0;
constinit OM::ClassId RPFLDSClassId = 0;
constinit OM::ClassId RPMEMBClassId = 0;

constinit OM::AttributeId RM_record_list::ownerAttId{}, RM_record_list::typeAttId{},
    RM_record_list::recordsAttId{};
constinit OM::AttributeId RM_record::valuesAttId{}, RM_record::linkAttId{};
constinit OM::AttributeId RPMODS::spcfacAttId{}, RPMODS::hmodeAttId{}, RPMODS::idmodeAttId{},
    RPMODS::cgenAttId{}, RPMODS::smodeAttId{}, RPMODS::stitleAttId{}, RPMODS::bmodeAttId{};
constinit OM::AttributeId RPXTRA::rowmaxAttId{}, RPXTRA::rowposAttId{}, RPXTRA::rowgapAttId{},
    RPXTRA::smod2AttId{}, RPXTRA::stitl2AttId{}, RPXTRA::rpmodeAttId{}, RPXTRA::skipvlAttId{};
constinit OM::AttributeId RPCSIZ::ccsizeAttId{};
constinit OM::AttributeId RPFLDS::frmtAttId{}, RPFLDS::atitleAttId{}, RPFLDS::ftypeAttId{},
    RPFLDS::cwidthAttId{}, RPFLDS::lin1AttId{}, RPFLDS::lin2AttId{};
constinit OM::AttributeId RPMEMB::rplnkAttId{}, RPMEMB::iqtyAttId{}, RPMEMB::rqtyAttId{},
    RPMEMB::sqtyAttId{}, RPMEMB::frozenAttId{};

namespace {

constexpr const char* kSchema = "Orvik::RM_RECORD";

// A class without attributes of its own passes null explicitly, since data() of an empty array is
// unspecified. The tables with entries are static in their Register methods; the one temporary
// table is the empty one, whose address is not passed on.
template <class T, std::size_t N>
OM::ClassRegistrant* RegisterClass(const char* name, OM::ClassId& id, std::uint32_t number,
                                   const char* base,
                                   const std::array<OM::ClassAttributeStruct, N>& table) {
    return OM::RegisterHostClass<T>(name, id, number, base, kSchema, N, N ? table.data() : nullptr);
}

using OM::HostAttribute;
using OM::TypeWord;
constexpr std::uint32_t kInt = TypeWord(OM::TYPE_INT32);
constexpr std::uint32_t kReal = TypeWord(OM::TYPE_REAL8);
constexpr std::uint32_t kLink = TypeWord(OM::TYPE_REFERENCE);
constexpr std::uint32_t kText = TypeWord(OM::TYPE_STRING);

}  // namespace

RM_record_list::RM_record_list(int value, void* pointer) : StorableObject(value, pointer) {}

// The owner is a reference, not a plain tag value: that makes the list a referrer of its entity,
// which is how ListOf finds it and why the list hears of the entity's deletion.
OM::ClassRegistrant* RM_record_list::Register() {
    OM::ClassId* const c = &RM_record_listClassId;
    static const std::array table{
        HostAttribute(c, &ownerAttId, "owner", 1001, offsetof(RM_record_list, m_owner), kLink),
        HostAttribute(c, &typeAttId, "type", 1002, offsetof(RM_record_list, m_type), kInt),
        HostAttribute(c, &recordsAttId, "records", 1003, offsetof(RM_record_list, m_records),
                      TypeWord(OM::TYPE_REFERENCE, OM::COUNT_VARIABLE), OM::STORAGE_VARIABLE),
    };
    return RegisterClass<RM_record_list>("Orvik::RM_record_list", RM_record_listClassId, 1000,
                                         "Orvik::OM::StorableObject", table);
}

// The records and their list go with the entity that carries them.
int RM_record_list::on_reference_deleted(OM::Object*, const OM::AttributeId& attribute) {
    // Only the loss of the owner is handled here; a record leaving the list is left to the code
    // that removes it.
    if (!(attribute == ownerAttId)) return OM::REFERENCE_ACTION_NONE;
    // Copied first, because m_records goes with this object at the next line. After that delete
    // only the local copy is read.
    const std::vector<Tag> records = m_records.ToVector();
    OM_delete_object(GetTag());
    // Each tag is asked for again, since an earlier deletion may have taken a later record with
    // it.
    for (const Tag record : records)
        if (TAG_ask_pointer_of_tag(record)) OM_delete_object(record);
    return OM::REFERENCE_ACTION_REMOVED;
}

RM_record::RM_record(int value, void* pointer) : StorableObject(value, pointer) {}

// The values and the link are inherited by the back references and by the five report classes,
// which name this class as their base; it must therefore be registered before them.
OM::ClassRegistrant* RM_record::Register() {
    OM::ClassId* const c = &RM_recordClassId;
    static const std::array table{
        HostAttribute(c, &valuesAttId, "values", 2001, offsetof(RM_record, m_values),
                      TypeWord(OM::TYPE_INT32, OM::COUNT_VARIABLE), OM::STORAGE_VARIABLE),
        HostAttribute(c, &linkAttId, "link", 2002, offsetof(RM_record, m_link), kLink),
    };
    return RegisterClass<RM_record>("Orvik::RM_record", RM_recordClassId, 2000,
                                    "Orvik::OM::StorableObject", table);
}

// Adds no attribute to RM_record. The class of its own is there for the behaviour: unlike a plain
// record, it deletes itself when the object it links goes.
OM::ClassRegistrant* RM_back_reference::Register() {
    return RegisterClass<RM_back_reference>("Orvik::RM_back_reference", RM_back_referenceClassId,
                                            2100, "Orvik::RM_record",
                                            std::array<OM::ClassAttributeStruct, 0>{});
}

namespace {

// Takes the record out of the list holding it; the list goes once empty.
void TakeOut(Tag record) {
    // The record does not know its list, so the list is looked for among the record's referrers.
    // When there is none, the cast gives null and nothing is done.
    const Tag holder = OM::OM_ask_first_referrer_of_class(record, RM_record_listClassId);
    auto* list = dynamic_cast<RM_record_list*>(TAG_ask_pointer_of_tag(holder));
    if (!list) return;
    // This view is used only to work out the position. Once RefErase has changed the list it may
    // no longer hold, so the test for emptiness below asks m_records again.
    const std::span<const Tag> records = list->m_records.Get();
    const auto found = std::find(records.begin(), records.end(), record);
    if (found != records.end())
        OM::Store::RefErase(list, RM_record_list::recordsAttId, list->m_records,
                            static_cast<int>(found - records.begin()));
    if (list->m_records.empty()) OM_delete_object(holder);
}

}  // namespace

int RM_back_reference::on_reference_deleted(OM::Object*, const OM::AttributeId& attribute) {
    if (!(attribute == linkAttId)) return OM::REFERENCE_ACTION_NONE;
    // Taken out of its list before the delete, so that the list is not left with the tag of a
    // deleted record. TakeOut also drops a list that this empties. Nothing of this object is read
    // after the delete.
    TakeOut(GetTag());
    OM_delete_object(GetTag());
    return OM::REFERENCE_ACTION_REMOVED;
}

// The positions count from 1 within the class, apart from the 2001 and 2002 of the inherited
// values and link. Of these attributes, spcfac is the one RM_set_record_real can write.
OM::ClassRegistrant* RPMODS::Register() {
    OM::ClassId* const c = &RPMODSClassId;
    static const std::array table{
        HostAttribute(c, &spcfacAttId, "spcfac", 1, offsetof(RPMODS, m_spcfac), kReal),
        HostAttribute(c, &hmodeAttId, "hmode", 2, offsetof(RPMODS, m_hmode), kInt),
        HostAttribute(c, &idmodeAttId, "idmode", 3, offsetof(RPMODS, m_idmode), kInt),
        HostAttribute(c, &cgenAttId, "cgen", 4, offsetof(RPMODS, m_cgen), kInt),
        HostAttribute(c, &smodeAttId, "smode", 5, offsetof(RPMODS, m_smode), kInt),
        HostAttribute(c, &stitleAttId, "stitle", 6, offsetof(RPMODS, m_stitle), kText,
                      OM::STORAGE_STRING),
        HostAttribute(c, &bmodeAttId, "bmode", 7, offsetof(RPMODS, m_bmode), kInt),
    };
    return RegisterClass<RPMODS>("Orvik::RPMODS", RPMODSClassId, RM_RECORD_CLASS_RPMODS,
                                 "Orvik::RM_record", table);
}

OM::ClassRegistrant* RPXTRA::Register() {
    OM::ClassId* const c = &RPXTRAClassId;
    static const std::array table{
        HostAttribute(c, &rowmaxAttId, "rowmax", 1, offsetof(RPXTRA, m_rowmax), kInt),
        HostAttribute(c, &rowposAttId, "rowpos", 2, offsetof(RPXTRA, m_rowpos), kInt),
        HostAttribute(c, &rowgapAttId, "rowgap", 3, offsetof(RPXTRA, m_rowgap), kInt),
        HostAttribute(c, &smod2AttId, "smod2", 4, offsetof(RPXTRA, m_smod2), kInt),
        HostAttribute(c, &stitl2AttId, "stitl2", 5, offsetof(RPXTRA, m_stitl2), kText,
                      OM::STORAGE_STRING),
        HostAttribute(c, &rpmodeAttId, "rpmode", 6, offsetof(RPXTRA, m_rpmode), kInt),
        HostAttribute(c, &skipvlAttId, "skipvl", 7, offsetof(RPXTRA, m_skipvl), kInt),
    };
    return RegisterClass<RPXTRA>("Orvik::RPXTRA", RPXTRAClassId, RM_RECORD_CLASS_RPXTRA,
                                 "Orvik::RM_record", table);
}

OM::ClassRegistrant* RPCSIZ::Register() {
    OM::ClassId* const c = &RPCSIZClassId;
    static const std::array table{
        HostAttribute(c, &ccsizeAttId, "ccsize", 1, offsetof(RPCSIZ, m_ccsize), kInt),
    };
    return RegisterClass<RPCSIZ>("Orvik::RPCSIZ", RPCSIZClassId, RM_RECORD_CLASS_RPCSIZ,
                                 "Orvik::RM_record", table);
}

OM::ClassRegistrant* RPFLDS::Register() {
    OM::ClassId* const c = &RPFLDSClassId;
    static const std::array table{
        HostAttribute(c, &frmtAttId, "frmt", 1, offsetof(RPFLDS, m_frmt), kText,
                      OM::STORAGE_STRING),
        HostAttribute(c, &atitleAttId, "atitle", 2, offsetof(RPFLDS, m_atitle), kText,
                      OM::STORAGE_STRING),
        HostAttribute(c, &ftypeAttId, "ftype", 3, offsetof(RPFLDS, m_ftype), kInt),
        HostAttribute(c, &cwidthAttId, "cwidth", 4, offsetof(RPFLDS, m_cwidth), kInt),
        HostAttribute(c, &lin1AttId, "lin1", 5, offsetof(RPFLDS, m_lin1), kText,
                      OM::STORAGE_STRING),
        HostAttribute(c, &lin2AttId, "lin2", 6, offsetof(RPFLDS, m_lin2), kText,
                      OM::STORAGE_STRING),
    };
    return RegisterClass<RPFLDS>("Orvik::RPFLDS", RPFLDSClassId, RM_RECORD_CLASS_RPFLDS,
                                 "Orvik::RM_record", table);
}

// The rplnk reference is a second one beside the inherited link. LinkOf and RM_set_record_link
// both choose rplnk for this class and must stay in agreement.
OM::ClassRegistrant* RPMEMB::Register() {
    OM::ClassId* const c = &RPMEMBClassId;
    static const std::array table{
        HostAttribute(c, &rplnkAttId, "rplnk", 1, offsetof(RPMEMB, m_rplnk), kLink),
        HostAttribute(c, &iqtyAttId, "iqty", 2, offsetof(RPMEMB, m_iqty), kInt),
        HostAttribute(c, &rqtyAttId, "rqty", 3, offsetof(RPMEMB, m_rqty), kReal),
        HostAttribute(c, &sqtyAttId, "sqty", 4, offsetof(RPMEMB, m_sqty), kText,
                      OM::STORAGE_STRING),
        HostAttribute(c, &frozenAttId, "frozen", 5, offsetof(RPMEMB, m_frozen), kInt),
    };
    return RegisterClass<RPMEMB>("Orvik::RPMEMB", RPMEMBClassId, RM_RECORD_CLASS_RPMEMB,
                                 "Orvik::RM_record", table);
}

namespace {

// A braced list is evaluated from left to right, so RM_record is registered before the classes
// that name it as base. The destructor goes backwards, RPMEMB first and RM_record_list last, so
// that no class is destroyed before those derived from it.
struct Registration {
    std::array<OM::ClassRegistrant*, 8> holders{
        RM_record_list::Register(), RM_record::Register(), RM_back_reference::Register(),
        RPMODS::Register(),         RPXTRA::Register(),    RPCSIZ::Register(),
        RPFLDS::Register(),         RPMEMB::Register()};
    ~Registration() {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it)
            OM::ClassRegistrant::Destroy(*it);
    }
} registration;

}  // namespace

}  // namespace Orvik

#pragma GCC diagnostic pop

namespace {

using Orvik::RM_record;
using Orvik::RM_record_list;
using Orvik::OM::Object;

// Holds the address of the class id, not its value, so the table may be built before registration
// has filled the id in: the id is read when a record is created.
struct ClassOfRecord {
    int number;
    const Orvik::OM::ClassId* cls;
    int typeIndex;
};
const std::array<ClassOfRecord, 5> kClasses = {{
    {RM_RECORD_CLASS_RPMODS, &Orvik::RPMODSClassId, RM_RECORD_INDEX_REPORT_MODES},
    {RM_RECORD_CLASS_RPXTRA, &Orvik::RPXTRAClassId, RM_RECORD_INDEX_REPORT_EXTRA},
    {RM_RECORD_CLASS_RPCSIZ, &Orvik::RPCSIZClassId, RM_RECORD_INDEX_REPORT_CSIZE},
    {RM_RECORD_CLASS_RPFLDS, &Orvik::RPFLDSClassId, RM_RECORD_INDEX_REPORT_FIELD},
    {RM_RECORD_CLASS_RPMEMB, &Orvik::RPMEMBClassId, RM_RECORD_INDEX_REPORT_MEMBER},
}};

// An unknown number raises, so callers use the reference without a test. RM_add_record handles its
// class 0 before coming here.
const ClassOfRecord& ClassOf(int recordClass) {
    for (const ClassOfRecord& entry : kClasses)
        if (entry.number == recordClass) return entry;
    GM_RAISE(RM_ERR_RECORD_CLASS, "no record class %d", recordClass);
}

// Where each entity's list of a type was last found: checked at every use, so undo, loads and
// deletions need not keep it. A report is referred to by the back references of all its members,
// so finding its lists among its referrers at every query would cost its members each time.
std::unordered_map<std::uint64_t, Tag>& Found() {
    static std::unordered_map<std::uint64_t, Tag> found;
    return found;
}
// Tags of one session mean nothing in the next, so the remembered lists are dropped with it.
[[maybe_unused]] const bool foundReset =
    (Orvik::Host::AddSessionReset([] { Found().clear(); }), true);

// Entity and type share one 64-bit key, the entity in the high half. Entity 7 with type 2 gives
// 0x0000000700000002; the cast keeps a negative type within the low half.
std::uint64_t KeyOf(Tag entity, int recordType) {
    return (std::uint64_t{entity} << 32) | static_cast<std::uint32_t>(recordType);
}

// Decides whether a tag, remembered or met among the referrers, is the wanted list. A deleted
// object or one of another class fails the cast; a list of another entity or type fails the
// comparison. A stale entry in Found therefore costs a new search and gives no wrong answer.
RM_record_list* Matching(Tag tag, Tag entity, int recordType) {
    auto* list = dynamic_cast<RM_record_list*>(TAG_ask_pointer_of_tag(tag));
    return list && list->m_owner.Get() == entity && list->m_type == recordType ? list : nullptr;
}

// The entity's list of the type; null when it has none.
RM_record_list* ListOf(Tag entity, int recordType) {
    // Asked before the remembered list is tried, so that an entity that is gone has no list,
    // whatever Found still holds for its tag.
    if (entity == NULL_TAG || !TAG_ask_pointer_of_tag(entity)) return nullptr;
    const std::uint64_t key = KeyOf(entity, recordType);
    const auto cached = Found().find(key);
    if (cached != Found().end())
        if (RM_record_list* list = Matching(cached->second, entity, recordType)) return list;
    // Most entities carry no records: answered without a look at their referrers.
    if (Orvik::OM::OM_ask_nm_referrer_entries_of_class(entity, Orvik::RM_record_listClassId) == 0)
        return nullptr;
    // The entity may have a list for each of several types, and other referrers besides, so each
    // one is tested.
    for (const Tag referrer : Orvik::OM::OM_ask_referrer_entries(entity))
        if (RM_record_list* list = Matching(referrer, entity, recordType)) {
            // Only a hit is remembered. An entity without this list is searched again the next
            // time, so a list made later is found without any notice to this map.
            Found()[key] = referrer;
            return list;
        }
    return nullptr;
}

// Indices count from 1. In a list of three, index 3 reads position 2, while 0, 4 and negative ones
// give NULL_TAG. The lower bound has to be tested too: 0 would pass the comparison with the size
// and then read position -1.
Tag RecordAt(Tag entity, int recordType, int index) {
    const RM_record_list* list = ListOf(entity, recordType);
    if (!list || index < 1 || static_cast<std::size_t>(index) > list->m_records.size())
        return NULL_TAG;
    return list->m_records[static_cast<std::size_t>(index - 1)];
}

// Null for a missing object or one that is no record. The queries go through this and answer an
// empty result; the setters go through LiveRecord, which throws instead.
RM_record* Record(Tag tag) { return dynamic_cast<RM_record*>(TAG_ask_pointer_of_tag(tag)); }

RM_record* LiveRecord(Tag tag) {
    RM_record* record = Record(tag);
    if (!record) Orvik::OM::ThrowDeletedTagError(tag, "Orvik::RM_record");
    return record;
}

// The object a record links: a member's rplnk, any other record's link.
Tag LinkOf(const RM_record* record) {
    // A member is a RM_record as well and has an m_link of its own, so its class must be tested
    // before the general case.
    if (const auto* member = dynamic_cast<const Orvik::RPMEMB*>(record))
        return member->m_rplnk.Get();
    return record->m_link.Get();
}

// Appends a new record of the given class to the entity's list of the type, making the list if
// there is none. Existing records keep their indices, and the new one's index is the list's new
// size.
Tag AddRecordOfClass(Tag entity, int recordType, Orvik::OM::ClassId cls) {
    Object* owner = TAG_ask_pointer_of_tag(entity);
    if (!owner) Orvik::OM::ThrowDeletedTagError(entity, "Orvik::OM::Object");
    // Both the list and the record are created while this scope lives, so they go to the part that
    // owns the entity, as the file's opening comment promises.
    const Orvik::OM::CreationPartScope scope(owner->GetOwningPart());
    RM_record_list* list = ListOf(entity, recordType);
    if (!list) {
        const Tag made = OM_create_object(Orvik::RM_record_listClassId);
        list = static_cast<RM_record_list*>(TAG_ask_pointer_of_tag(made));
        // Owner and type are what Matching compares: until both are set, ListOf cannot find this
        // list and a further record would start a second one.
        Orvik::OM::SetReferencedObject(list, RM_record_list::ownerAttId, list->m_owner, entity);
        Orvik::OM::Store::Value(list, RM_record_list::typeAttId, list->m_type,
                                std::int32_t{recordType});
    }
    const Tag record = OM_create_object(cls);
    Orvik::OM::Store::RefInsert(list, RM_record_list::recordsAttId, list->m_records,
                                static_cast<int>(list->m_records.size()), record);
    return record;
}

}  // namespace

// This index counts from 0, unlike the record indices elsewhere. It is checked before it is used
// on the code table, and one out of range raises.
int RM_record_type_of_index(int index) {
    if (index < 0 || index >= RM_NM_RECORD_TYPES)
        GM_RAISE(Orvik::Error::OM_ERR_INDEX_OUT_OF_RANGE, "no record type of index %d", index);
    return RM__record_type_codes[static_cast<std::size_t>(index)];
}

// The class number is turned into a record type through kClasses, and the lookup then goes by that
// type. An unknown class raises, while an index without a record gives NULL_TAG. The last argument
// has no effect.
Tag RM_ask_complex_record(Tag entity, int recordClass, int index, int) {
    const ClassOfRecord& entry = ClassOf(recordClass);
    return RecordAt(entity, RM_record_type_of_index(entry.typeIndex), index);
}

// Gives NULL_TAG both for a missing record and for one that links nothing. It reads the link
// attribute itself and makes no exception for members, as LinkOf does.
Tag rm407(Tag entity, int recordType, int index) {
    const RM_record* record = Record(RecordAt(entity, recordType, index));
    return record ? record->m_link.Get() : NULL_TAG;
}

// Returns a copy, so later changes to the record do not show in it. An empty result may mean no
// record or a record without values; RM_ask_nm_stored_records tells the two apart.
std::vector<int> rm422(Tag entity, int recordType, int index) {
    const RM_record* record = Record(RecordAt(entity, recordType, index));
    return record ? std::vector<int>(record->m_values.begin(), record->m_values.end())
                  : std::vector<int>{};
}

Tag rm404(Tag object, int recordType, int index) { return rm407(object, recordType, index); }

// Reads a back reference as rm251 writes it: the link is the object referred from, values[0] the
// type of the record there and values[1] its index. Each output may be null. A missing value is
// given as 0, and on false the outputs are left as they were.
bool rm506(Tag object, int recordType, int index, Tag* report, int* memberType, int* memberIndex) {
    const RM_record* record = Record(RecordAt(object, recordType, index));
    if (!record) return false;
    const std::vector<std::int32_t>& values = record->m_values;
    if (report) *report = record->m_link.Get();
    if (memberType) *memberType = values.size() > 0 ? values[0] : 0;
    if (memberIndex) *memberIndex = values.size() > 1 ? values[1] : 0;
    return true;
}

// Removes the back references to one record from the object it links; the record itself stays. It
// needs the record and its link still in place, so it has to be called before either is removed.
void rm312(Tag entity, int recordType, int index) {
    const RM_record* record = Record(RecordAt(entity, recordType, index));
    if (!record) return;
    const Tag linked = LinkOf(record);
    if (linked == NULL_TAG || !TAG_ask_pointer_of_tag(linked)) return;
    // Back references of any type on the linked object that name this record.
    for (const Tag referrer : Orvik::OM::OM_ask_referrers(linked)) {
        auto* list = dynamic_cast<RM_record_list*>(TAG_ask_pointer_of_tag(referrer));
        // A list also refers to the records it holds, so the linked object may be in a list
        // without owning it. Only lists it owns can hold its back references.
        if (!list || list->m_owner.Get() != linked) continue;
        // Runs from the end, so that an erase moves only records already looked at. If the second
        // and third of three match, positions 2 and 1 are erased and position 0 is still read
        // correctly. The loop goes on after a match, as rm251 can add several equal ones.
        for (int i = static_cast<int>(list->m_records.size()); i >= 1; --i) {
            const Tag back = list->m_records[static_cast<std::size_t>(i - 1)];
            const RM_record* found = Record(back);
            // All three must agree: the link back to the entity, the record type and the index.
            // The size is tested before the values are read, since a record may carry fewer than
            // two.
            if (!found || found->m_link.Get() != entity || found->m_values.size() < 2 ||
                found->m_values[0] != recordType || found->m_values[1] != index)
                continue;
            // The list lets go of the tag before the record is deleted, as in TakeOut.
            Orvik::OM::Store::RefErase(list, RM_record_list::recordsAttId, list->m_records, i - 1);
            OM_delete_object(back);
        }
        if (list->m_records.empty()) OM_delete_object(list->GetTag());
    }
}

// Adds count equal back references to the target, none for a count of 0 or less. With type 10,
// back type 20, index 3 and count 2, the target gets two records of type 20 that link the entity
// and hold {10, 3}. These are what rm312 looks for when asked for type 10 and index 3.
void rm251(Tag entity, int recordType, int backType, int index, int count, Tag target) {
    for (int n = 0; n < count; ++n) {
        const Tag back = AddRecordOfClass(target, backType, Orvik::RM_back_referenceClassId);
        RM_set_record_link(back, entity);
        RM_set_record_values(back, {recordType, index});
    }
}

// Class 0 stands for a plain RM_record and is not looked up in kClasses. Another number must be
// listed there, or ClassOf raises before anything is created.
Tag RM_add_record(Tag entity, int recordType, int recordClass) {
    return AddRecordOfClass(entity, recordType,
                            recordClass == 0 ? Orvik::RM_recordClassId : *ClassOf(recordClass).cls);
}

// Replaces the whole list of values, so an empty vector clears it. A tag that names no record
// throws.
void RM_set_record_values(Tag tag, const std::vector<int>& values) {
    RM_record* record = LiveRecord(tag);
    Orvik::OM::Store::Value(record, RM_record::valuesAttId, record->m_values,
                            std::vector<std::int32_t>(values.begin(), values.end()));
}

// Must pick the same attribute as LinkOf: were a member's link stored in the inherited one, rm312
// would look for back references on the wrong object.
void RM_set_record_link(Tag tag, Tag target) {
    RM_record* record = LiveRecord(tag);
    if (auto* member = dynamic_cast<Orvik::RPMEMB*>(record))
        Orvik::OM::SetReferencedObject(member, Orvik::RPMEMB::rplnkAttId, member->m_rplnk, target);
    else
        Orvik::OM::SetReferencedObject(record, RM_record::linkAttId, record->m_link, target);
}

// The attribute id chooses the member to write, and the record must be of the class that has it. A
// mismatch, such as rqty on a RPMODS record, falls through both branches to the error at the end,
// as does any other attribute.
void RM_set_record_real(Tag tag, const Orvik::OM::AttributeId& id, double value) {
    RM_record* record = LiveRecord(tag);
    if (id == Orvik::RPMODS::spcfacAttId) {
        auto* modes = dynamic_cast<Orvik::RPMODS*>(record);
        if (modes) return Orvik::OM::Store::Value(modes, id, modes->m_spcfac, value);
    } else if (id == Orvik::RPMEMB::rqtyAttId) {
        auto* member = dynamic_cast<Orvik::RPMEMB*>(record);
        if (member) return Orvik::OM::Store::Value(member, id, member->m_rqty, value);
    }
    Orvik::OM::ThrowBadObjectError(tag, "a real of a record");
}

// An entity that is gone and one without a list both count 0. rm503 adds this to the session's
// values.
int RM_ask_nm_stored_records(Tag entity, int recordType) {
    const RM_record_list* list = ListOf(entity, recordType);
    return list ? static_cast<int>(list->m_records.size()) : 0;
}

// Takes the last record, so the indices of the others do not change. False means there was nothing
// stored, which is how rm311 knows to go on to the session's values.
bool RM_remove_last_stored_record(Tag entity, int recordType) {
    RM_record_list* list = ListOf(entity, recordType);
    if (!list || list->m_records.empty()) return false;
    const int last = static_cast<int>(list->m_records.size()) - 1;
    // The tag is copied out before the erase, after which this position no longer exists.
    const Tag record = list->m_records[static_cast<std::size_t>(last)];
    Orvik::OM::Store::RefErase(list, RM_record_list::recordsAttId, list->m_records, last);
    if (TAG_ask_pointer_of_tag(record)) OM_delete_object(record);
    // The list goes with its last record, so that an entity without records is again answered by
    // ListOf without a search of its referrers.
    if (list->m_records.empty()) OM_delete_object(list->GetTag());
    return true;
}
