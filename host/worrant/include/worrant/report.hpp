#pragma once
// Reports of the host: an entity whose settings, fields and members live in the record
// manager's records, and its entries. Entity types 48 and 49.
#include "hostrel/entity.hpp"

inline constexpr int REPRT_ENTITY_TYPE = 48;
inline constexpr int REPRT_ENTRY_ENTITY_TYPE = 49;

namespace Orvik {

extern OM::ClassId REPRTClassId;
extern OM::ClassId REPRT_entryClassId;

class REPRT : public RM_displayable_entity {
public:
    REPRT(int value, void* pointer);
    ~REPRT() override;
    static OM::ClassRegistrant* Register();
};

class REPRT_entry : public RM_displayable_entity {
public:
    REPRT_entry(int value, void* pointer);
    ~REPRT_entry() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik
