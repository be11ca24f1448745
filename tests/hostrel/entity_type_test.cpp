/*
 * Checks how classes are mapped to pairs of type and subtype, and what rests on those pairs: the
 * type of an object, the entities of a type in a part, and the checkers run for a type. A mapping
 * reaches derived classes without one of their own and also objects that were made before it.
 * Mappings and checkers last until the session is reset. The sample checkers note the tags they
 * are given in a shared list, which the tests compare with the entities they made.
 */
#include "hostrel/entity_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "hostrel/test_classes.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

namespace E = Orvik::Error;

class HostrelEntityTypeTest : public HostrelTest::Fixture {
protected:
    // Static because checkers are plain function pointers and have no test object to write to. It
    // therefore outlives a test, and SetUp has to empty it.
    static inline std::vector<Tag> checked;
    void SetUp() override {
        HostrelTest::Fixture::SetUp();
        checked.clear();
    }
    static int AcceptAll(Tag entity) {
        checked.push_back(entity);
        return 0;
    }
    // Reports 5, the worst finding among the sample checkers, and notes its tag like AcceptAll.
    static int Complain(Tag entity) {
        checked.push_back(entity);
        return 5;
    }
    // Reports 2 without noting the tag, so a run of this checker shows in the answer but not in
    // the list.
    static int Grumble(Tag) { return 2; }
};

// Makes a new object on each call, so an earlier answer for another object cannot stand in for
// this one.
RM_type_subtype_t TypeOf(ClassId cls) {
    return RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(OM_create_object(cls)));
}

TEST_F(HostrelEntityTypeTest, TypeComesFromTheNearestMappedClass) {
    RM_set_type_class_mapping(53, 46, Orvik::RM_entityClassId);
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    struct Case {
        ClassId cls;
        int type;
        int subtype;
    };
    // ES_base_parameter has no mapping and takes 53/46 from RM_entity. RM_displayable_entity has
    // its own, which wins over its base and passes on to the probe. The part class has no mapped
    // base and gets 0/0.
    const Case cases[] = {
        {Orvik::RM_entityClassId, 53, 46},
        {Orvik::ES_base_parameterClassId, 53, 46},
        {Orvik::RM_displayable_entityClassId, 165, 1},
        {HostrelTest::ProbeClassId, 165, 1},
        {PART_partClassId, 0, 0},
    };
    for (const Case& c : cases) {
        const RM_type_subtype_t pair = TypeOf(c.cls);
        EXPECT_EQ(pair.type, c.type) << c.cls;
        EXPECT_EQ(pair.subtype, c.subtype) << c.cls;
    }
    EXPECT_EQ(RM_ask_type_and_subtype(nullptr).type, 0);
}

TEST_F(HostrelEntityTypeTest, ClassesShareAPairAndARemappingReplacesIt) {
    RM_set_type_class_mapping(218, 2, Orvik::RM_displayable_entityClassId);
    // Two classes may hold 218/2 together. The next line moves only the probe to subtype 3, and
    // its base keeps 2.
    RM_set_type_class_mapping(218, 2, HostrelTest::ProbeClassId);
    RM_set_type_class_mapping(218, 3, HostrelTest::ProbeClassId);
    EXPECT_EQ(TypeOf(Orvik::RM_displayable_entityClassId).subtype, 2);
    EXPECT_EQ(TypeOf(HostrelTest::ProbeClassId).subtype, 3);
}

TEST_F(HostrelEntityTypeTest, AnObjectsTypeFollowsMappingsMadeAfterItWasAsked) {
    const Tag probe = OM_create_object(HostrelTest::ProbeClassId);
    // Asks the object afresh on each call, so the checks follow one probe from 0 to 165 through
    // its base, to 218 through its own class, and to 53.
    const auto typeOfProbe = [&] { return RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(probe)); };
    EXPECT_EQ(typeOfProbe().type, 0);
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    EXPECT_EQ(typeOfProbe().type, 165);
    RM_set_type_class_mapping(218, 2, HostrelTest::ProbeClassId);
    EXPECT_EQ(typeOfProbe().type, 218);
    EXPECT_EQ(typeOfProbe().subtype, 2);
    // A type set on the object itself goes before the mapping of its class, which still says 218.
    RM_set_object_type(probe, 53, 4);
    EXPECT_EQ(typeOfProbe().type, 53);
}

TEST_F(HostrelEntityTypeTest, AWalkOverSeveralClassesComesInTagOrderHoweverTheirObjectsInterleave) {
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    // The classes in the order their objects are made: 'd' the displayable entity, 'p' the probe.
    for (const char* order : {"ddpp", "ppdd", "dpdpd", "pddp", "d", ""}) {
        // The order is part of the name, so each round gets a part with its own name.
        const Tag part = PART_create_part((std::string("walk ") + order).c_str(), PART_UNITS_MM);
        std::vector<Tag> made;
        {
            // Objects made while the scope lasts go into this part. It ends before the walk.
            const Orvik::OM::CreationPartScope scope(part);
            for (const char* c = order; *c; ++c)
                made.push_back(OM_create_object(*c == 'd' ? Orvik::RM_displayable_entityClassId
                                                          : HostrelTest::ProbeClassId));
        }
        // The list is in creation order, which must also be tag order. For "dpdpd" a walk of one
        // class after the other would give the three d first and fail here. An empty order must
        // give an empty list.
        EXPECT_EQ(ES_cycle_entities_by_type(part, 165), made) << order;
    }
}

TEST_F(HostrelEntityTypeTest, APartsEntitiesOfATypeFollowTheMappingsAsTheyChange) {
    const Tag part = PART_create_part("typed", PART_UNITS_MM);
    Tag table = NULL_TAG;
    Tag probe = NULL_TAG;
    {
        const Orvik::OM::CreationPartScope scope(part);
        table = OM_create_object(Orvik::RM_displayable_entityClassId);
        probe = OM_create_object(HostrelTest::ProbeClassId);
    }
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    // The objects were made before the mapping and are found all the same, the probe through its
    // base class.
    EXPECT_EQ(ES_cycle_entities_by_type(part, 165), (std::vector<Tag>{table, probe}));
    EXPECT_EQ(RM_ask_entities_of_type(part, 165, 1), (std::vector<Tag>{table, probe}));

    // Asked once, the answers must still follow a later mapping of the derived class.
    RM_set_type_class_mapping(218, 2, HostrelTest::ProbeClassId);
    EXPECT_EQ(ES_cycle_entities_by_type(part, 165), std::vector<Tag>{table});
    EXPECT_EQ(ES_cycle_entities_by_type(part, 218), std::vector<Tag>{probe});
    EXPECT_EQ(RM_ask_entities_of_type(part, 218, 2), std::vector<Tag>{probe});
    EXPECT_EQ(RM_ask_entities_of_type(part, 165, 1), std::vector<Tag>{table});
    // Type 218 has an entity, but not with subtype 3: both numbers must match.
    EXPECT_TRUE(RM_ask_entities_of_type(part, 218, 3).empty());
    EXPECT_TRUE(ES_cycle_entities_by_type(part, 53).empty());
}

TEST_F(HostrelEntityTypeTest, BadMappingsAreRefused) {
    // Turns the outcome into a number: the error's code, or 0 when the mapping was accepted.
    auto codeOf = [](int type, ClassId cls) {
        try {
            RM_set_type_class_mapping(type, 0, cls);
        } catch (const E::Exception& error) {
            return error.askCode();
        }
        return 0;
    };
    // A type must be greater than 0, since 0 is the answer for an object without a type.
    EXPECT_EQ(codeOf(0, Orvik::RM_entityClassId), E::RM_ERR_BAD_ENTITY_TYPE);
    EXPECT_EQ(codeOf(-4, Orvik::RM_entityClassId), E::RM_ERR_BAD_ENTITY_TYPE);
    EXPECT_EQ(codeOf(5, 99999), E::OM_ERR_NO_SUCH_CLASS);
    EXPECT_THROW(RM_add_entity_checker(0, &AcceptAll), E::Exception);
}

TEST_F(HostrelEntityTypeTest, CheckersRunForTheirTypeAndAnswerTheWorstFinding) {
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    RM_set_type_class_mapping(53, 46, Orvik::ES_base_parameterClassId);
    // The findings 2, 5 and 0 are added with the worst in the middle, so the answer 5 is neither
    // the first, the last nor the sum.
    RM_add_entity_checker(165, &Grumble);
    RM_add_entity_checker(165, &Complain);
    RM_add_entity_checker(165, &AcceptAll);
    RM_add_entity_checker(53, &AcceptAll);
    const Tag table = OM_create_object(Orvik::RM_displayable_entityClassId);
    const Tag root = OM_create_object(Orvik::ES_base_parameterClassId);
    const Tag part = PART_create_part("untyped", PART_UNITS_MM);

    EXPECT_EQ(RM_run_entity_checkers(table), 5);
    // Complain and AcceptAll each noted the table, so a finding does not keep later checkers from
    // running.
    EXPECT_EQ(checked, (std::vector<Tag>{table, table}));
    checked.clear();
    EXPECT_EQ(RM_run_entity_checkers(root), 0);
    EXPECT_EQ(checked, std::vector<Tag>{root});
    // The part has no type, so no checker is run and the answer is 0. A tag that names no object
    // throws instead.
    EXPECT_EQ(RM_run_entity_checkers(part), 0);
    EXPECT_THROW(RM_run_entity_checkers(9999), E::Exception);
}

TEST_F(HostrelEntityTypeTest, SessionResetForgetsMappingsAndCheckers) {
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    RM_add_entity_checker(165, &Complain);
    Orvik::Host::ResetSession();
    const Tag table = OM_create_object(Orvik::RM_displayable_entityClassId);
    EXPECT_EQ(RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(table)).type, 0);
    // The class is mapped again so that the 0 below comes from the forgotten checker and not from
    // a missing type.
    RM_set_type_class_mapping(165, 1, Orvik::RM_displayable_entityClassId);
    EXPECT_EQ(RM_run_entity_checkers(table), 0);
    EXPECT_TRUE(checked.empty());
}

}  // namespace
