// The record manager's entity classes: their attribute tables and default virtual operations.
#include "hostrel/entity.hpp"

#include <cstddef>

#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "zentrak/host_class.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets in these single-inheritance classes.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

constinit OM::ClassId RM_entityClassId = 0;
constinit OM::ClassId RM_displayable_entityClassId = 0;
constinit OM::ClassId ES_base_parameterClassId = 0;

constinit OM::AttributeId RM_displayable_entity::layerAttId{};
constinit OM::AttributeId RM_displayable_entity::colorAttId{};
constinit OM::AttributeId RM_displayable_entity::fontAttId{};
constinit OM::AttributeId RM_displayable_entity::widthAttId{};
constinit OM::AttributeId RM_displayable_entity::blankedAttId{};
constinit OM::AttributeId RM_displayable_entity::matrixAttId{};

namespace {

// The schema name shared by each class that registers through the helper below.
constexpr const char* kSchema = "Orvik::RM";

template <class T>
OM::ClassRegistrant* RegisterClass(const char* name, OM::ClassId& id, std::uint32_t number,
                                   std::uint32_t attributeCount,
                                   const OM::ClassAttributeStruct* attributes, const char* base) {
    // The argument order changes here: RegisterHostClass takes the base class name ahead of the
    // schema, the count and the table.
    return OM::RegisterHostClass<T>(name, id, number, base, kSchema, attributeCount, attributes);
}

}  // namespace

// RM_entity -------------------------------------------------------------------------------------

RM_entity::RM_entity(int value, void* pointer) : OM::StorableObject(value, pointer) {}
RM_entity::~RM_entity() = default;

OM::ClassRegistrant* RM_entity::Register() {
    // The class adds no attributes of its own, hence a count of 0 and no table.
    return RegisterClass<RM_entity>("Orvik::RM_entity", RM_entityClassId, 1000, 0, nullptr,
                                    "Orvik::OM::StorableObject");
}

// Defaults for entities without special behaviour: an update that does nothing and returns 0, no
// place in the part navigator, and no context or journal name. Derived classes override what they
// need.
OM::UpdateResult RM_entity::update() { return 0; }
bool RM_entity::is_displayable_in_part_nav(Tag) { return false; }
JAM_naming_context_t* RM_entity::ask_sid_context() { return nullptr; }
char* RM_entity::ask_journal_class_name() { return nullptr; }
int RM_entity::ask_occurrenceability_type() { return 0; }
void RM_entity::annotation_info(ANNOT_INFO_data_t*) {}

// Makes a copy of the same class in the same part. GetClassId is the class of the actual object,
// so a derived entity is copied as its derived class although the code stands in the base.
RM_entity* RM_entity::copy_object() {
    // The scope directs creation into this entity's own part; without it the copy could land in
    // whichever part is current for creation.
    const OM::CreationPartScope scope(GetOwningPart());
    const Tag copyTag = OM_create_object(GetClassId());
    OM::Object* copy = TAG_ask_pointer_of_tag(copyTag);
    // The destination comes first and the source second; swapped, the fresh object's defaults
    // would overwrite this entity.
    OM::OM_copy_attributes(copy, this);
    return dynamic_cast<RM_entity*>(copy);
}

// ES_base_parameter -----------------------------------------------------------------------------

ES_base_parameter::ES_base_parameter(int value, void* pointer) : RM_entity(value, pointer) {}
ES_base_parameter::~ES_base_parameter() = default;

OM::ClassRegistrant* ES_base_parameter::Register() {
    // Adds no attributes to RM_entity; it is registered so that derived parameter classes have a
    // class to name as their base.
    return RegisterClass<ES_base_parameter>("Orvik::ES_base_parameter", ES_base_parameterClassId,
                                            3000, 0, nullptr, "Orvik::RM_entity");
}

// RM_displayable_entity -------------------------------------------------------------------------

RM_displayable_entity::RM_displayable_entity(int value, void* pointer)
    : RM_entity(value, pointer) {}
RM_displayable_entity::~RM_displayable_entity() = default;

// Ties each persistent member to its attribute id, name, number and offset. A new member needs a
// row here, an id defined above and a higher count in Register.
const OM::ClassAttributeStruct* RM_displayable_entity::AttributeTable() {
    using OM::HostAttribute;
    using OM::TypeWord;
    using Self = RM_displayable_entity;
    OM::ClassId* const cls = &RM_displayable_entityClassId;
    // Static, so the pointer handed to registration stays valid after this function returns. The
    // matrix row describes nine reals but is marked as held in compact form, so its storage is not
    // a plain array of nine doubles.
    static const OM::ClassAttributeStruct table[] = {
        HostAttribute(cls, &layerAttId, "layer", 2001, offsetof(Self, m_layer),
                      TypeWord(OM::TYPE_INT32)),
        HostAttribute(cls, &colorAttId, "color", 2002, offsetof(Self, m_color),
                      TypeWord(OM::TYPE_INT32)),
        HostAttribute(cls, &fontAttId, "font", 2003, offsetof(Self, m_font),
                      TypeWord(OM::TYPE_INT32)),
        HostAttribute(cls, &widthAttId, "width", 2004, offsetof(Self, m_width),
                      TypeWord(OM::TYPE_INT32)),
        HostAttribute(cls, &blankedAttId, "blanked", 2005, offsetof(Self, m_blanked),
                      TypeWord(OM::TYPE_LOGICAL)),
        HostAttribute(cls, &matrixAttId, "matrix", 2006, offsetof(Self, m_matrix),
                      TypeWord(OM::TYPE_REAL8, 9), 0, OM::HELD_COMPACT_MATRIX),
    };
    return table;
}
// An identity matrix is held as null, so both definitions of identity must agree value for value;
// if they differed, an entity set to RM_identity_matrix could read back as something else.
static_assert(RM_identity_matrix == OM::CompactMatrix::kIdentity, "the matrix held as null");

OM::ClassRegistrant* RM_displayable_entity::Register() {
    // The 6 is the number of rows in AttributeTable and must change with it.
    return RegisterClass<RM_displayable_entity>("Orvik::RM_displayable_entity",
                                                RM_displayable_entityClassId, 2000, 6,
                                                AttributeTable(), "Orvik::RM_entity");
}

// Stores directly: an override of set_display_data that calls this must not also run its own
// set_color and siblings.
void RM_displayable_entity::set_display_data(const RM_display_data_t& data) {
    // Stores colour, font and width only: the layer and blanked members of data are ignored,
    // unlike RM_set_display_data, which stores the layer too.
    OM::Store::Value(this, colorAttId, m_color, std::int32_t{data.color});
    OM::Store::Value(this, fontAttId, m_font, std::int32_t{data.font});
    OM::Store::Value(this, widthAttId, m_width, std::int32_t{data.width});
}
// This setter and those below write one attribute each through OM::Store::Value, handing it the
// attribute id along with the member, instead of assigning the member directly.
void RM_displayable_entity::set_color(int color) {
    OM::Store::Value(this, colorAttId, m_color, std::int32_t{color});
}
void RM_displayable_entity::set_line_font(int font) {
    OM::Store::Value(this, fontAttId, m_font, std::int32_t{font});
}
void RM_displayable_entity::set_line_width(int width) {
    OM::Store::Value(this, widthAttId, m_width, std::int32_t{width});
}
// Blanking is a stored flag of the entity, so blanking one that is already blanked leaves it
// blanked.
void RM_displayable_entity::process_blank() {
    OM::Store::Value(this, blankedAttId, m_blanked, true);
}
void RM_displayable_entity::process_unblank() {
    OM::Store::Value(this, blankedAttId, m_blanked, false);
}
void RM_displayable_entity::process_reverse_blank() {
    // Flips the stored flag itself rather than calling process_blank or process_unblank, so a
    // class that overrides those two must override this one as well if its extra work is to run
    // here.
    OM::Store::Value(this, blankedAttId, m_blanked, !m_blanked);
}
// ES_set_object_layer stores the layer without coming through here, so work added in an override
// runs only for callers of this operation.
void RM_displayable_entity::process_move_layer(int layer) {
    OM::Store::Value(this, layerAttId, m_layer, std::int32_t{layer});
}
// By default an entity keeps no view dependencies: adding or moving one does nothing, and removing
// one answers false because there was none to remove.
void RM_displayable_entity::make_dependent_in_view(Tag) {}
bool RM_displayable_entity::remove_dependent_in_view(Tag) { return false; }
void RM_displayable_entity::move_view_dependency(Tag, Tag) {}
// Takes over the values of the matrix object and keeps no reference to it, so a later change to
// that object does not reach this entity. A tag that is not a live ES_matrix raises before
// anything is stored.
void RM_displayable_entity::set_matrix_tag(Tag matrix) {
    const auto* object = dynamic_cast<const ES_matrix*>(TAG_ask_pointer_of_tag(matrix));
    if (!object) OM::ThrowBadObjectError(matrix, "Orvik::ES_matrix");
    RM_set_entity_matrix(this, object->values());
}

}  // namespace Orvik

#pragma GCC diagnostic pop
