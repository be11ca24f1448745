#pragma once
#include <array>
#include <string>

#include "hostrel/entity.hpp"
#include "trivex/math.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

extern OM::ClassId DRAFT_baseClassId;
extern OM::ClassId ANNOT_annotationClassId;
extern OM::ClassId PMTEXTClassId;

// Drafting objects of the annotation library.
class DRAFT_base : public RM_displayable_entity {
public:
    using RM_displayable_entity::RM_displayable_entity;
};

// An annotation placed on a sheet: an origin and the annotation algorithm version it was made by.
class ANNOT_annotation : public DRAFT_base {
public:
    ANNOT_annotation(int value, void* pointer) : DRAFT_base(value, pointer) {}
    static OM::AttributeId originAttId;
    static OM::AttributeId algorithm_versionAttId;

    virtual Math::Point3 ask_origin() const { return {origin[0], origin[1], origin[2]}; }
    virtual void set_origin(const Math::Point3& point);
    int ask_algorithm_version() const { return algorithm_version; }
    void set_algorithm_version(int version);
    // The annotation's plane: the rows of the matrix are its x, y and z axes in part space.
    TRIVEX_matrix_t ask_matrix() const;
    void set_matrix(const TRIVEX_matrix_t& matrix);

protected:
    std::array<double, 3> origin{};
    std::int32_t algorithm_version = 0;
    friend struct AnnotationRegistration;
};

// Parametric text: the raw string a user typed and the algorithm version of its resolution.
class PMTEXT : public DRAFT_base {
public:
    PMTEXT(int value, void* pointer) : DRAFT_base(value, pointer) {}
    static OM::AttributeId raw_stringAttId;
    static OM::AttributeId algorithm_versionAttId;

    // New texts owned by the caller.
    TEXT_s* ask_raw_string() const { return TEXT_create(raw_string.c_str()); }
    virtual TEXT_s* ask_resulting_string(int format) const;
    void replace(const TEXT_s* text);
    int ask_algorithm_version() const { return algorithm_version; }
    void set_algorithm_version(int version);

protected:
    std::string raw_string;
    std::int32_t algorithm_version = 0;
    friend struct AnnotationRegistration;
};

}  // namespace Orvik
