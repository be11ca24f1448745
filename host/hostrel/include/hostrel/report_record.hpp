#pragma once
// Stored records of entities: what the record manager keeps of a report (its modes, fields,
// members, fit list, display entities) and of the objects a report lists (their back
// references). Each record is an object of the entity's part, kept in order in one record list
// per entity and record type, so part files carry them and undo and rollback take them back.
// Records go with their entity.
//
// Record types are codes of RM__record_type_codes (hostrel/record.hpp); indexes below are
// positions in that table. Records of a type are numbered from 1.
#include <string>
#include <vector>

#include "zentrak/om.hpp"

inline constexpr int RM_RECORD_INDEX_VIEW_DEPENDENCY = 25;
inline constexpr int RM_RECORD_INDEX_NOTE_LINE = 44;
inline constexpr int RM_RECORD_INDEX_REPORT_MODES = 437;  // the host's own; nobody counts it
inline constexpr int RM_RECORD_INDEX_REPORT_FIELD = 438;
inline constexpr int RM_RECORD_INDEX_REPORT_DISPLAY = 444;
inline constexpr int RM_RECORD_INDEX_REPORT_FIT = 446;
inline constexpr int RM_RECORD_INDEX_REPORT_CSIZE = 748;
inline constexpr int RM_RECORD_INDEX_NOTE_LINE_DISPLAY = 1180;
inline constexpr int RM_RECORD_INDEX_REPORT_MEMBER = 1598;
inline constexpr int RM_RECORD_INDEX_MEMBER_BACK_REFERENCE = 1599;
inline constexpr int RM_RECORD_INDEX_REPORT_EXTRA = 1600;

// The record classes of reports, by the host's record-class numbers.
inline constexpr int RM_RECORD_CLASS_RPMODS = 1055654;
inline constexpr int RM_RECORD_CLASS_RPXTRA = 877574;
inline constexpr int RM_RECORD_CLASS_RPCSIZ = 667330;
inline constexpr int RM_RECORD_CLASS_RPFLDS = 1776510;
inline constexpr int RM_RECORD_CLASS_RPMEMB = 135095271;

// Raised for a record class the host does not know.
inline constexpr int RM_ERR_RECORD_CLASS = 640401;

// The code of the record type at the index of RM__record_type_codes.
int RM_record_type_of_index(int index);

// The index-th record (from 1) of the record class on the entity; 0 when there is none.
Tag RM_ask_complex_record(Tag entity, int recordClass, int index, int flags);
// The entity of the index-th record of the type (a display entity); 0 when none.
Tag rm407(Tag entity, int recordType, int index);
// The integer values of the index-th record of the type; empty when none.
std::vector<int> rm422(Tag entity, int recordType, int index);
// The referring object of the object's index-th back-reference record; 0 when none.
Tag rm404(Tag object, int recordType, int index);
// What the object's index-th back-reference record refers to: the report, the record type of
// its member record and that record's number. False when there is no such record.
bool rm506(Tag object, int recordType, int index, Tag* report, int* memberType, int* memberIndex);
// Takes away the back references that the entity's index-th record of the type left on the
// object it links.
void rm312(Tag entity, int recordType, int index);
// Gives the target `count` back-reference records of backType naming the entity's index-th
// record of recordType (Orvik::RM_back_reference).
void rm251(Tag entity, int recordType, int backType, int index, int count, Tag target);

// Making records, as a report of an old part holds them. A record of class 0 is a plain one of
// values and a link. The record joins the entity's part and answers its tag.
Tag RM_add_record(Tag entity, int recordType, int recordClass);
void RM_set_record_values(Tag record, const std::vector<int>& values);
void RM_set_record_link(Tag record, Tag target);
void RM_set_record_real(Tag record, const Orvik::OM::AttributeId& id, double value);

// The stored records of the type on the entity (counted by rm503, taken away by rm311; a list
// left without records goes).
int RM_ask_nm_stored_records(Tag entity, int recordType);
bool RM_remove_last_stored_record(Tag entity, int recordType);

namespace Orvik {

extern OM::ClassId RM_record_listClassId;
extern OM::ClassId RM_recordClassId;
extern OM::ClassId RM_back_referenceClassId;
extern OM::ClassId RPMODSClassId;
extern OM::ClassId RPXTRAClassId;
extern OM::ClassId RPCSIZClassId;
extern OM::ClassId RPFLDSClassId;
extern OM::ClassId RPMEMBClassId;

// The records of one type on one entity, in order.
class RM_record_list : public OM::StorableObject {
public:
    static OM::AttributeId ownerAttId;
    static OM::AttributeId typeAttId;
    static OM::AttributeId recordsAttId;
    RM_record_list(int value, void* pointer);
    static OM::ClassRegistrant* Register();
    int on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute) override;

    OM::Ref m_owner;
    std::int32_t m_type = 0;
    OM::RefVla m_records;
};

// A plain record: values and a link.
class RM_record : public OM::StorableObject {
public:
    static OM::AttributeId valuesAttId;
    static OM::AttributeId linkAttId;
    RM_record(int value, void* pointer);
    static OM::ClassRegistrant* Register();

    std::vector<std::int32_t> m_values;
    OM::Ref m_link;
};

// A back reference: the record's link is the report, its values the record type and number of
// the member record that names the object. It goes when the report goes.
class RM_back_reference : public RM_record {
public:
    using RM_record::RM_record;
    static OM::ClassRegistrant* Register();
    int on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute) override;
};

// Report modes.
class RPMODS : public RM_record {
public:
    static OM::AttributeId spcfacAttId, hmodeAttId, idmodeAttId, cgenAttId, smodeAttId, stitleAttId,
        bmodeAttId;
    using RM_record::RM_record;
    static OM::ClassRegistrant* Register();
    double m_spcfac = 1.0;
    std::int32_t m_hmode = 0, m_idmode = 0, m_cgen = 0, m_smode = 0;
    std::string m_stitle;
    std::int32_t m_bmode = 0;
};

// Extra settings of a report.
class RPXTRA : public RM_record {
public:
    static OM::AttributeId rowmaxAttId, rowposAttId, rowgapAttId, smod2AttId, stitl2AttId,
        rpmodeAttId, skipvlAttId;
    using RM_record::RM_record;
    static OM::ClassRegistrant* Register();
    std::int32_t m_rowmax = 0, m_rowpos = 0, m_rowgap = 0, m_smod2 = 0;
    std::string m_stitl2;
    std::int32_t m_rpmode = 1, m_skipvl = 0;
};

// Character-size compression of a report.
class RPCSIZ : public RM_record {
public:
    static OM::AttributeId ccsizeAttId;
    using RM_record::RM_record;
    static OM::ClassRegistrant* Register();
    std::int32_t m_ccsize = 0;
};

// A field (column) of a report.
class RPFLDS : public RM_record {
public:
    static OM::AttributeId frmtAttId, atitleAttId, ftypeAttId, cwidthAttId, lin1AttId, lin2AttId;
    using RM_record::RM_record;
    static OM::ClassRegistrant* Register();
    std::string m_frmt, m_atitle;
    std::int32_t m_ftype = 0, m_cwidth = 0;
    std::string m_lin1, m_lin2;
};

// A member of a report.
class RPMEMB : public RM_record {
public:
    static OM::AttributeId rplnkAttId, iqtyAttId, rqtyAttId, sqtyAttId, frozenAttId;
    using RM_record::RM_record;
    static OM::ClassRegistrant* Register();
    OM::Ref m_rplnk;
    std::int32_t m_iqty = -1;
    double m_rqty = -1.0;
    std::string m_sqty;
    std::int32_t m_frozen = 0;
};

}  // namespace Orvik
