/*
 * Checks how objects are linked to the prototype they are occurrences of. The fixture builds one
 * linked pair and one unrelated object. The tests then ask about them, try links that must be
 * refused, repeat the marking of the prototype and reset the session. After each of these the
 * queries are asked again, since a refused or repeated call must leave the existing link as it
 * was.
 */
#include "peldrin/occurrence.hpp"
#include "host_fixture.hpp"
#include "hostrel/entity.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace {

namespace Err = Orvik::Error;

// A prototype made occurrenced with one occurrence, and an object that is neither.
class OccurrenceTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        prototype = NewEntity();
        occurrence = NewEntity();
        plain = NewEntity();
        // The prototype must be marked before the link is made: linking to an unmarked one raises
        // OCC_ERR_NOT_OCCURRENCED.
        OCC_made_occurrenced(prototype);
        OCC_make_occurrence_for_test(prototype, occurrence);
    }
    static Tag NewEntity() { return OM_create_object(Orvik::RM_displayable_entityClassId); }

    Tag prototype = NULL_TAG, occurrence = NULL_TAG, plain = NULL_TAG;
};

TEST_F(OccurrenceTest, OccurrencesAnswerTheirPrototypeOthersThemselves) {
    struct Case {
        const char* what;
        Tag object;
        bool madeOccurrenced;
        bool isOccurrence;
        Tag prototype;
    };
    // Only a real occurrence answers with another object. Everything else, the null tag included,
    // gets its own tag back without an error.
    const Case cases[] = {
        {"prototype", prototype, true, false, prototype},
        {"occurrence", occurrence, false, true, prototype},
        {"plain object", plain, false, false, plain},
        {"no object", NULL_TAG, false, false, NULL_TAG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OCC_is_made_occurrenced(c.object), c.madeOccurrenced) << c.what;
        EXPECT_EQ(OCC_is_occurrence(c.object), c.isOccurrence) << c.what;
        EXPECT_EQ(OCC_ask_prototype(c.object), c.prototype) << c.what;
    }
}

TEST_F(OccurrenceTest, BadOccurrencesRaiseAndChangeNothing) {
    const Tag dead = NewEntity();
    OM_delete_object(dead);
    const Tag fresh = NewEntity();
    const Tag otherPrototype = NewEntity();
    // Marked, so that the second case below can fail only because the occurrence already has a
    // prototype.
    OCC_made_occurrenced(otherPrototype);
    struct Case {
        const char* what;
        Tag prototype;
        Tag occurrence;
        int code;
    };
    const Case cases[] = {
        {"prototype not occurrenced", plain, fresh, Err::OCC_ERR_NOT_OCCURRENCED},
        {"already an occurrence", otherPrototype, occurrence, Err::OCC_ERR_ALREADY_OCCURRENCE},
        {"occurrence of itself", prototype, prototype, Err::OM_ERR_BAD_OBJECT},
        {"deleted prototype", dead, fresh, Err::OM_ERR_DELETED_TAG},
        {"deleted occurrence", prototype, dead, Err::OM_ERR_DELETED_TAG},
        {"no occurrence", prototype, NULL_TAG, Err::OM_ERR_DELETED_TAG},
    };
    for (const Case& c : cases) {
        try {
            OCC_make_occurrence_for_test(c.prototype, c.occurrence);
            // A non-fatal failure, so the remaining cases still run when one raises nothing.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Err::Exception& error) {
            EXPECT_EQ(error.askCode(), c.code) << c.what;
        }
    }
    // The fresh entity was offered to an unmarked and to a deleted prototype; neither attempt may
    // have left a link behind.
    EXPECT_FALSE(OCC_is_occurrence(fresh));
    EXPECT_FALSE(OCC_is_occurrence(prototype));
    EXPECT_EQ(OCC_ask_prototype(occurrence), prototype);

    EXPECT_THROW(OCC_made_occurrenced(dead), Err::Exception);
    // Marking a deleted object raises, but asking about it just answers false.
    EXPECT_FALSE(OCC_is_made_occurrenced(dead));
}

TEST_F(OccurrenceTest, TellingAgainKeepsTheOccurrences) {
    OCC_made_occurrenced(prototype);
    EXPECT_TRUE(OCC_is_made_occurrenced(prototype));
    EXPECT_EQ(OCC_ask_prototype(occurrence), prototype);
}

TEST_F(OccurrenceTest, SessionResetForgetsEverything) {
    // The old tags are still asked about after the reset; they now answer like objects that were
    // never marked or linked.
    Orvik::Host::ResetSession();
    EXPECT_FALSE(OCC_is_made_occurrenced(prototype));
    EXPECT_FALSE(OCC_is_occurrence(occurrence));
    EXPECT_EQ(OCC_ask_prototype(occurrence), occurrence);
}

}  // namespace
