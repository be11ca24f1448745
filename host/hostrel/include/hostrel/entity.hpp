#pragma once
#include <array>
#include <cstdint>

#include "zentrak/om.hpp"

// Records of other host libraries that entities only pass on.
struct ANNOT_INFO_data_t;     // an information listing being gathered (annotation library)
struct JAM_naming_context_t;  // a journal naming context (journaling library)

// What the record manager keeps of how an entity shows.
struct RM_display_data_t {
    int color = 0;
    int font = 0;
    int width = 0;
    int layer = 0;
    bool blanked = false;
};

// A 3 x 3 matrix as nine values m0..m8, three rows of three.
using RM_matrix_values_t = std::array<double, 9>;
inline constexpr RM_matrix_values_t RM_identity_matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};

namespace Orvik {
class RM_displayable_entity;
}  // namespace Orvik

// Record-manager services of displayable entities. A null entity raises the bad-object error.
RM_display_data_t RM_ask_display_data(const Orvik::RM_displayable_entity* entity);
// Stores the values as they are, without calling the entity's setters.
void RM_set_display_data(Orvik::RM_displayable_entity* entity, int color, int font, int width,
                         int layer);
// The layer of a live displayable entity; the bad-object error for any other tag.
int ES_ask_entity_layer(Tag entity);
// Puts a live displayable entity on the layer, nothing else of it changed.
void ES_set_object_layer(Tag entity, int layer);
RM_matrix_values_t RM_ask_entity_matrix(const Orvik::RM_displayable_entity* entity);
void RM_set_entity_matrix(Orvik::RM_displayable_entity* entity, const RM_matrix_values_t& values);
// The nine values of a live displayable entity's matrix; the bad-object error for another tag.
void ES_ask_matrix_values_of_entity(Tag entity, double values[9]);

// Makes a new entity one of the part that holds partHolder (a part itself, or any object of a
// part; 0 for the work part): it takes that part's creation display data. The entity is expected
// to have been created in that part.
void init_displayable_entity(Orvik::RM_displayable_entity* entity, Tag partHolder);

namespace Orvik {

extern Orvik::OM::ClassId RM_entityClassId;
extern Orvik::OM::ClassId RM_displayable_entityClassId;
extern Orvik::OM::ClassId ES_base_parameterClassId;

// The root of the record manager's entities. Its virtual operations are those the host calls on
// any entity; the defaults do nothing harmful, so a class overrides only what it cares about.
class RM_entity : public Orvik::OM::StorableObject {
public:
    RM_entity(int value, void* pointer);
    ~RM_entity() override;
    static Orvik::OM::ClassRegistrant* Register();

    // Called by the update service for each logged object. Default: 0, not updated.
    virtual OM::UpdateResult update();
    // Whether the part navigator shows the entity under the given navigator node. Default: false.
    virtual bool is_displayable_in_part_nav(Tag node);
    // The journal naming context in which the entity is identified; null (the default) for none.
    virtual JAM_naming_context_t* ask_sid_context();
    // A copy (SM_string_copy, the caller frees it) of the automation class name; null (the
    // default) for an entity without one.
    virtual char* ask_journal_class_name();
    // How the entity takes part in assembly occurrences. Default: 0.
    virtual int ask_occurrenceability_type();
    // Adds the entity's lines to an information listing. Default: nothing.
    virtual void annotation_info(ANNOT_INFO_data_t* data);
    // Whether the object manager is to tell the entity of a change with these flags. Default:
    // false.
    virtual bool notify_on_update(std::uint32_t /*changedFlags*/) const { return false; }
    // A new entity of the same class in the entity's own part, every attribute value (references
    // included) copied.
    virtual RM_entity* copy_object();
};

// Parameters and per-part records: entities that are not drawn.
class ES_base_parameter : public RM_entity {
public:
    ES_base_parameter(int value, void* pointer);
    ~ES_base_parameter() override;
    static Orvik::OM::ClassRegistrant* Register();
};

// An entity that is drawn: layer, colour, line font and width, blank state and orientation.
class RM_displayable_entity : public RM_entity {
public:
    static Orvik::OM::AttributeId layerAttId;
    static Orvik::OM::AttributeId colorAttId;
    static Orvik::OM::AttributeId fontAttId;
    static Orvik::OM::AttributeId widthAttId;
    static Orvik::OM::AttributeId blankedAttId;
    static Orvik::OM::AttributeId matrixAttId;

    RM_displayable_entity(int value, void* pointer);
    ~RM_displayable_entity() override;
    static Orvik::OM::ClassRegistrant* Register();

    // The display setters store the values; overrides call them first, then pass the change on.
    // set_display_data takes colour, font and width; layer and blank state have their own.
    virtual void set_display_data(const RM_display_data_t& data);
    virtual void set_color(int color);
    virtual void set_line_font(int font);
    virtual void set_line_width(int width);
    virtual void process_blank();
    virtual void process_unblank();
    // Blanked becomes shown and shown becomes blanked.
    virtual void process_reverse_blank();
    virtual void process_move_layer(int layer);
    // View dependency belongs to the drawing library; the defaults do nothing and
    // remove_dependent_in_view answers false (nothing removed).
    virtual void make_dependent_in_view(Tag view);
    virtual bool remove_dependent_in_view(Tag view);
    virtual void move_view_dependency(Tag fromView, Tag toView);
    // The entity takes the values of the matrix object (hostrel/matrix.hpp); this record manager
    // keeps an entity's matrix as values. A tag that is no matrix raises the bad-object error.
    virtual void set_matrix_tag(Tag matrix);

private:
    friend RM_display_data_t(::RM_ask_display_data)(const RM_displayable_entity* entity);
    friend void ::RM_set_display_data(RM_displayable_entity* entity, int color, int font, int width,
                                      int layer);
    friend RM_matrix_values_t(::RM_ask_entity_matrix)(const RM_displayable_entity* entity);
    friend void ::RM_set_entity_matrix(RM_displayable_entity* entity,
                                       const RM_matrix_values_t& values);
    static const Orvik::OM::ClassAttributeStruct* AttributeTable();

    // Null while it is the identity, as for nearly every entity. First, so that the flag at the
    // end leaves tail padding a derived class's small member can take.
    OM::CompactMatrix m_matrix;
    std::int32_t m_layer{};
    std::int32_t m_color{};
    std::int32_t m_font{};
    std::int32_t m_width{};
    bool m_blanked{};
};

}  // namespace Orvik
