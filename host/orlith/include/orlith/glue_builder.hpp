#pragma once
#include <array>
#include <memory>

#include "hostrel/builder.hpp"
#include "orlith/lettering.hpp"
#include "trivex/math.hpp"

// The annotation library's builders: where an annotation goes (origin), its leaders, its style,
// and the glue builder that joins them into one create-or-edit protocol.

namespace Orvik::Annot {

extern OM::ClassId OriginBuilderClassId;
extern OM::ClassId LeaderBuilderClassId;
extern OM::ClassId GlueBuilderClassId;
extern OM::ClassId StyleBuilderClassId;

// Where the annotation goes and how its plane is found.
class OriginBuilder : public JAX_BASE_BUILDER {
public:
    static OM::AttributeId locationAttId;
    static OM::AttributeId earlyFinishAttId;
    static OM::AttributeId hasAnnotationPlaneAttId;
    static OM::AttributeId annotationViewApplicableAttId;

    OriginBuilder(int value, void* pointer);
    ~OriginBuilder() override;
    static OM::ClassRegistrant* Register();

    Math::Point3 GetOriginLocation() const { return {m_location[0], m_location[1], m_location[2]}; }
    void SetOriginLocation(const Math::Point3& location);
    // Set when the command finishes before the user placed anything: an edit then keeps sizes.
    bool IsEarlyFinish() const { return m_earlyFinish; }
    void SetEarlyFinish(bool earlyFinish);
    bool HasAnnotationPlane() const { return m_hasAnnotationPlane; }
    void SetHasAnnotationPlane(bool has);
    bool IsAnnotationViewApplicable() const { return m_annotationViewApplicable; }
    void SetIsAnnotationViewApplicable(bool applicable);

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    std::array<double, 3> m_location{};
    bool m_earlyFinish = false;
    bool m_hasAnnotationPlane = true;
    bool m_annotationViewApplicable = true;
};

// The leaders a committed annotation gets.
class LeaderBuilder : public JAX_BASE_BUILDER {
public:
    static OM::AttributeId leaderCountAttId;

    LeaderBuilder(int value, void* pointer);
    ~LeaderBuilder() override;
    static OM::ClassRegistrant* Register();

    int GetLeaderCount() const { return m_leaderCount; }
    void SetLeaderCount(int count);

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    std::int32_t m_leaderCount = 0;
};

class OriginBuilderFactory {
public:
    // A new origin builder in the part; with an annotation (tag non-zero) it starts at its origin.
    static OriginBuilder* Create(Tag part, Tag annotation);
};
class LeaderBuilderFactory {
public:
    // A new leader builder in the part; with an annotation it holds as many leaders as it has.
    static LeaderBuilder* Create(Tag part, Tag annotation);
};

// What a glue builder hands to the creation and edit of its annotation: the origin and the
// annotation style (its lettering). Copyable; derived data adds its own records.
class GlueBuilderData {
public:
    // The lettering starts as the current lettering preferences.
    GlueBuilderData();
    GlueBuilderData(const GlueBuilderData&) = default;
    GlueBuilderData& operator=(const GlueBuilderData&) = default;
    virtual ~GlueBuilderData() = default;

    Math::Point3 GetOriginLocation() const { return m_origin; }
    void SetOriginLocation(const Math::Point3& origin) { m_origin = origin; }
    const ANN_GBL_lettering_t& GetLettering() const { return m_lettering; }
    void SetLettering(const ANN_GBL_lettering_t& lettering) { m_lettering = lettering; }

private:
    Math::Point3 m_origin{0, 0, 0};
    ANN_GBL_lettering_t m_lettering{};
};

// A builder that creates an annotation (without an object) or edits its object, with an origin
// and a leader sub-builder that the derived class holds.
class GlueBuilder : public JAX_BUILDER {
public:
    GlueBuilder(int value, void* pointer);
    ~GlueBuilder() override;
    static OM::ClassRegistrant* Register();

    // The glue's own checks: 0, or the message a test set.
    int validate_nothrow() override;
    // Fills glue data, then creates (no object) or edits the object, then applies the style.
    Tag commit() override;
    // Null (count untouched) by default.
    virtual Tag* GetCommittedObjects(int* count);
    virtual bool CanHaveMultipleCommittedObjects();
    virtual Tag CreateObject(GlueBuilderData& data);
    // Moves the annotation to the data's origin and gives it the leader builder's leaders.
    virtual void EditObject(GlueBuilderData& data, Tag object);
    virtual void GetGlueBuilderData(GlueBuilderData& data);
    virtual std::unique_ptr<GlueBuilderData> CreateGlueBuilderData();
    // The glue's own part of applying the style: nothing.
    virtual void EditObjectStyleFromGlueData(GlueBuilderData& data, Tag object);

    // The sub-builders the derived class holds; none by default.
    virtual OriginBuilder* ask_origin_builder() const;
    virtual LeaderBuilder* ask_leader_builder() const;
};

// A builder of an annotation's look; its object is the annotation styled.
class StyleBuilder : public JAX_BASE_BUILDER {
public:
    StyleBuilder(int value, void* pointer);
    ~StyleBuilder() override;
    static OM::ClassRegistrant* Register();

    // The builder in the part, styling the annotation (0 for a new one).
    void init_style_builder(Tag part, Tag annotation);
};

namespace LeaderUtils {
void SetTextToLineDistance(Tag annotation, double distance);
}  // namespace LeaderUtils

// What the glue's own validation answers from now on; 0 in a fresh session.
void GlueBuilder_set_validation_for_test(int message);

}  // namespace Orvik::Annot

// The host's message text of a literal: this host has one language, so the text itself.
const char* nat110(const char* text);
