#pragma once
#include <cstdint>
#include <string>

#include "hostrel/entity.hpp"
#include "zentrak/om.hpp"

namespace Orvik::Error {
inline constexpr int PART_ERR_BAD_NAME = 640101;
inline constexpr int PART_ERR_NAME_IN_USE = 640102;
inline constexpr int PART_ERR_BAD_UNITS = 640103;
}  // namespace Orvik::Error

inline constexpr int PART_UNITS_MM = 0;
inline constexpr int PART_UNITS_INCH = 1;

extern ClassId PART_partClassId;

namespace Orvik {

// A part: the file-level container that entities belong to (their owning part). Parts are
// objects, so entities refer to them by tag; the session reset drops them with every object.
class PART : public Orvik::OM::StorableObject {
public:
    static Orvik::OM::AttributeId nameAttId;
    static Orvik::OM::AttributeId unitsAttId;
    static Orvik::OM::AttributeId fully_loadedAttId;
    static Orvik::OM::AttributeId creation_colorAttId;
    static Orvik::OM::AttributeId creation_fontAttId;
    static Orvik::OM::AttributeId creation_widthAttId;
    static Orvik::OM::AttributeId creation_layerAttId;

    PART(int value, void* pointer);
    ~PART() override;
    static Orvik::OM::ClassRegistrant* Register();
    // A deleted part stops being the work or current part.
    void destroy() override;

    const std::string& ask_name() const { return m_name; }
    int ask_units() const { return m_units; }
    bool is_fully_loaded() const { return m_fullyLoaded; }
    bool ask_transient_mod() const { return m_transientModification; }
    RM_display_data_t ask_creation_display_data() const;
    void store_name(const std::string& name);
    void store_units(int units);
    void store_fully_loaded(bool fullyLoaded);
    void set_transient_mod(bool on) { m_transientModification = on; }
    void store_creation_display_data(const RM_display_data_t& data);

private:
    static const Orvik::OM::ClassAttributeStruct* AttributeTable();

    std::string m_name;
    std::int32_t m_units{};
    bool m_fullyLoaded{};
    std::int32_t m_creationColor{};
    std::int32_t m_creationFont{};
    std::int32_t m_creationWidth{};
    std::int32_t m_creationLayer{};
    // Session state only: not stored and not undone.
    bool m_transientModification = false;
};

}  // namespace Orvik

// Part services. A tag that is not a live part raises the deleted-tag or bad-object error.

// A new, fully loaded part; it becomes neither the work part nor the current part. The name must
// be non-empty and not the name of a live part; units are PART_UNITS_INCH or PART_UNITS_MM.
Tag PART_create_part(const char* name, int units);
std::string PART_ask_name(Tag part);
int PART_ask_units(Tag part);
bool PART_is_part_fully_loaded(Tag part);
void PART_set_fully_loaded(Tag part, bool fullyLoaded);
// Three answers on how complete the part is in memory: not fully loaded, components missing,
// partly loaded. A fully loaded part answers false to all three.
void PART_ask_incomplete_p(Tag part, bool* notFullyLoaded, bool* componentsMissing,
                           bool* partlyLoaded);
// The part the object belongs to; 0 for no object or an object of no part.
Tag PART_ask_part_of_object_p(const Orvik::OM::Object* object);
// Where objects made for an owner go: the work part for no owner, the owner itself when it is a
// part, else the owner's part. A deleted owner raises.
Tag PART_ask_creation_part_of_owner(Tag owner);
// The live part of that name, or 0. A null name finds nothing.
Tag PART_find_by_name(const char* name);

// While a part is marked as only transiently modified, changes to it are not edits of the user.
void PART_set_transient_mod(Tag part);
void PART_clear_transient_mod(Tag part);
bool PART_ask_transient_mod(Tag part);

namespace Orvik::Part {

// The part marked as transiently modified for one scope; cleared after unless it already was.
class TransientModification {
public:
    explicit TransientModification(Tag part) : m_part(part), m_wasOn(PART_ask_transient_mod(part)) {
        PART_set_transient_mod(part);
    }
    ~TransientModification() {
        if (!m_wasOn) PART_clear_transient_mod(m_part);
    }
    TransientModification(const TransientModification&) = delete;
    TransientModification& operator=(const TransientModification&) = delete;

private:
    Tag m_part;
    bool m_wasOn;
};

}  // namespace Orvik::Part

// The colour, font, width and layer that new displayable entities of the part take. A new part
// has colour, font and width 0 and layer 1. The blank flag is not a creation value.
RM_display_data_t PART_ask_creation_display_data(Tag part);
void PART_set_creation_display_data(Tag part, const RM_display_data_t& data);

// The work part: where new objects are created. 0 for none.
Tag CONTEXT_ask_work_part();
void CONTEXT_set_work_part(Tag part);
// The current (displayed) part. 0 for none.
Tag RM_ask_current_part();
void RM_set_current_part(Tag part);
// Makes the part the displayed root part without telling the user; 0 for none. This host shows
// nothing, so it is RM_set_current_part.
void CONTEXT_set_root_part_quiet(Tag part);
