// The journal's registry of units, classes and enumerations, its pauses, and the host owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "kandor/classes.hpp"
#include "kandor/interface.hpp"
#include "kandor/journal_pause.hpp"
#include "kandor/property_mapper.hpp"
#include "zentrak/error.hpp"

namespace {

using namespace Orvik;
using JAM::FileInitializer;

// Kept at namespace scope because the lambdas that bump them capture nothing; SetUp puts both back
// to zero before each test.
int g_initialised = 0;
int g_terms = 0;

// Runs the action and gives the code of the Orvik exception it raised, or 0 if it returned
// normally. An exception of another type passes through and fails the test. The parameter is a
// plain function pointer, so the lambdas handed in cannot capture and must reach what they need by
// name.
int Code(void (*action)()) {
    try {
        action();
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

class JournalRegistryTest : public HostTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so a callback run during it would not be left in the
        // counts.
        HostTest::SetUp();
        g_initialised = g_terms = 0;
    }
};

TEST_F(JournalRegistryTest, FileInitializersRunByNameUntilTheyGo) {
    {
        // The inner block bounds the unit's life: its destructor runs the term function and takes
        // the name out of the registry.
        FileInitializer unit(
            "Test.Unit", [] { ++g_initialised; }, [] { ++g_terms; });
        FileInitializer::Initialize("Test.Unit");
        // The registry does not remember that the function has run, so a second request runs it
        // again and the count reaches 2.
        FileInitializer::Initialize("Test.Unit");
        EXPECT_EQ(g_initialised, 2);  // the unit's own flag stops a second declaration
        EXPECT_EQ(g_terms, 0);
    }
    // One term run for two initialisations, since it is tied to the object's end and not to the
    // number of requests.
    EXPECT_EQ(g_terms, 1);
    // With the unit gone its name is an error, not a request that is quietly ignored. A null name
    // gives the same code.
    EXPECT_EQ(Code([] { FileInitializer::Initialize("Test.Unit"); }),
              Error::JAM_ERR_BAD_DECLARATION);
    EXPECT_EQ(Code([] { FileInitializer::Initialize(nullptr); }), Error::JAM_ERR_BAD_DECLARATION);
}

TEST_F(JournalRegistryTest, ClassInitializersHandOutBothInterfacesByName) {
    // Two objects of one type, told apart by address alone, so a mix-up of the two lookups would
    // show. The identifier is not looked at here.
    struct Interface : JAM::IJAInterface {
        std::uint32_t GetInterfaceIdentifier() const override { return 1; }
    } journalled, unjournalled;
    {
        // The registry hands back the very pointers given here, so both interfaces have to outlive
        // the names under which they are found.
        JAM::ClassInitializer cls("Test.Class", &journalled, &unjournalled);
        EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface("Test.Class"), &journalled);
        EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface("Test.Class"), &unjournalled);
        // An unknown class name is answered with null, where FileInitializer raises for an unknown
        // unit.
        EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface("Test.Other"), nullptr);
    }
    // The interface objects are still alive here; the answer is null because the ClassInitializer
    // left its scope.
    EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface("Test.Class"), nullptr);
}

TEST_F(JournalRegistryTest, ClassesAreDeclaredOnceAndWithdrawnWithWhatWasDeclaredForThem) {
    JAM_class_t cls = JAM_create_class("Test.Class", "TaggedObject");
    // Looking up a class that was already created gives its handle back, while JAM_create_class on
    // the same name is refused.
    EXPECT_EQ(JAM_lookup_or_create_class("Test.Class"), cls);
    EXPECT_EQ(Code([] { JAM_create_class("Test.Class", "TaggedObject"); }),
              Error::JAM_ERR_BAD_DECLARATION);
    // From here on, one of each kind of thing is attached to the class, so that the withdrawal
    // below has something to remove in each place.
    JAM_test_register_print_fn("Test.Class", [](const Tag*, const char*, int) {});
    JAM_register_initialisation_function("Test.Class", [](Tag, bool) { ++g_initialised; });
    JAM_declare_ptr_property_accessor(cls, "Style", nullptr, 0, true);
    JAM_add_interface(cls, "GeometricUtilities.IComponentBuilder");
    // The result tells whether a function was registered for the name. It is called at once, which
    // takes the count to 1.
    EXPECT_TRUE(JAM_run_initialisation_function("Test.Class", 7, false));
    EXPECT_EQ(g_initialised, 1);
    ASSERT_NE(JAM::FindClassRecord("Test.Class"), nullptr);
    EXPECT_EQ(JAM::FindClassRecord("Test.Class")->pointerProperties,
              std::vector<std::string>{"Style"});

    // Destroying the class clears its record but does not remove it: the lookup still finds the
    // record, with the created flag down and its lists empty. This is what lets a handle survive a
    // withdrawal.
    JAM_destroy_class("Test.Class", "TaggedObject");
    const JAM_class_s* withdrawn = JAM::FindClassRecord("Test.Class");
    EXPECT_FALSE(withdrawn->created);
    EXPECT_TRUE(withdrawn->pointerProperties.empty());
    EXPECT_TRUE(withdrawn->interfaces.empty());
    EXPECT_EQ(JAM::FindPrintFunction("Test.Class"), nullptr);
    // The initialisation function went with the class, so there is nothing to run and the answer
    // is false.
    EXPECT_FALSE(JAM_run_initialisation_function("Test.Class", 7, false));
    // Declared again under its old handle; destroying an undeclared class does nothing.
    EXPECT_EQ(JAM_create_class("Test.Class", "TaggedObject"), cls);
    JAM_destroy_class("Test.Never", "TaggedObject");
}

TEST_F(JournalRegistryTest, EnumerationMembersTakeOneValueEach) {
    JAM_enum_t location = JAM_lookup_or_create_enum("Test.Location", 4, 4);
    JAM_add_enum_member(location, "Above", 0);
    JAM_add_enum_member(location, "Below", 1);
    // The same name with the same value is accepted and adds nothing, so the size stays at 2 after
    // three calls.
    JAM_add_enum_member(location, "Above", 0);
    EXPECT_EQ(JAM::FindEnumRecord("Test.Location")->members.size(), 2u);
    EXPECT_STREQ(JAM_ask_enum_member_name(location, 1), "Below");
    // A value that no member has is answered with null and raises nothing.
    EXPECT_EQ(JAM_ask_enum_member_name(location, 5), nullptr);
    // "Above" already stands for 0, so giving it 3 is a clash. The enumeration is looked up again
    // inside the lambda because the handle cannot be captured.
    EXPECT_EQ(Code([] {
                  JAM_add_enum_member(JAM_lookup_or_create_enum("Test.Location", 4, 4), "Above", 3);
              }),
              Error::JAM_ERR_BAD_DECLARATION);
    // The name is new in this test, so it is the pair 4 and 8 that is refused, not a clash with an
    // earlier declaration.
    EXPECT_EQ(Code([] { JAM_lookup_or_create_enum("Test.Wide", 4, 8); }),
              Error::JAM_ERR_BAD_DECLARATION);
}

TEST_F(JournalRegistryTest, AHostResetWithdrawsTheSessionsDeclarations) {
    JAM_class_t cls = JAM_create_class("Test.Class", "TaggedObject");
    JAM_add_enum_member(JAM_lookup_or_create_enum("Test.Location", 4, 4), "Above", 0);
    // Has one of the host's own units declare its class, so the reset is tried on a host class as
    // well as on one made by the test.
    FileInitializer::Initialize("Builder");
    Host::ResetSession();
    // After the reset the records can still be found by name, but they are no longer marked as
    // created and hold no members.
    EXPECT_FALSE(JAM::FindClassRecord("Test.Class")->created);
    EXPECT_FALSE(JAM::FindClassRecord("Builder")->created);
    EXPECT_TRUE(JAM::FindEnumRecord("Test.Location")->members.empty());
    EXPECT_TRUE(JAM::JournalRegistry().trace.empty());
    // The handle is the one from before the reset, so a handle kept by a caller still denotes the
    // class once it is declared again.
    EXPECT_EQ(JAM_create_class("Test.Class", "TaggedObject"), cls);
    // The host's own units declare themselves again in the new session.
    FileInitializer::Initialize("Builder");
    EXPECT_TRUE(JAM::FindClassRecord("Builder")->created);
}

TEST_F(JournalRegistryTest, PausesNest) {
    EXPECT_FALSE(JAM::JournalPauser::IsPaused());
    {
        const JAM::JournalPauser outer;
        {
            const JAM::JournalPauser inner;
            EXPECT_TRUE(JAM::JournalPauser::IsPaused());
        }
        // The end of the inner pauser must not resume the journal while the outer one lives. A
        // plain flag cleared by the destructor would fail here.
        EXPECT_TRUE(JAM::JournalPauser::IsPaused());
    }
    EXPECT_FALSE(JAM::JournalPauser::IsPaused());
}

// An owner that answers nothing itself, to register under test names.
class PassingOwner : public JAM::TaggedObjectPropertyOwner {
public:
    // Leaves the list as it came, so nothing is reported as answered.
    void GetProperties(OM::TaggedObject*, Property::List&) override {}
    void SetProperties(OM::TaggedObject*, const Property::List&) override {}
    // Null is how an owner says that it has no such property.
    std::unique_ptr<Property::Value> GetProperty(OM::TaggedObject*, const char*) override {
        return nullptr;
    }
    int SetProperty(OM::TaggedObject*, const char*, const Property::Value&) override { return 0; }
};

TEST_F(JournalRegistryTest, OwnersRegisterOncePerNameAndFindTheirSuperclassOwner) {
    using JAM::PropertyMapper;
    PassingOwner first, second;
    PropertyMapper::RegisterPropertyOwner("Test.Styled", "Annotations.StyleBuilder", &first);
    EXPECT_EQ(PropertyMapper::GetPropertyOwner("Test.Styled"), &first);
    // The superclass was given by name only; the lookup has to arrive at the owner registered
    // under that name.
    EXPECT_EQ(PropertyMapper::GetSuperclassOwner(&first),
              PropertyMapper::GetPropertyOwner("Annotations.StyleBuilder"));
    // Written out instead of going through Code(), because the action needs the local owner and a
    // capturing lambda does not convert to a function pointer.
    try {
        PropertyMapper::RegisterPropertyOwner("Test.Styled", "Builder", &second);
        ADD_FAILURE() << "a second owner of one name was taken";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), Error::JAM_ERR_BAD_OWNER);
    }
    // The refused owner going takes nothing of the registered one's.
    PropertyMapper::UnregisterPropertyOwner(&second);
    EXPECT_EQ(PropertyMapper::GetPropertyOwner("Test.Styled"), &first);
    PropertyMapper::UnregisterPropertyOwner(&first);
    EXPECT_EQ(PropertyMapper::GetPropertyOwner("Test.Styled"), nullptr);
}

TEST_F(JournalRegistryTest, HostOwnerChainsEndAtTaggedObject) {
    using JAM::PropertyMapper;
    // Each chain starts with the owner asked and ends with the root, in the order in which the
    // owners are expected to be tried.
    const struct {
        const char* owner;
        std::vector<std::string> chain;
    } cases[] = {
        {"Annotations.StyleBuilder", {"Annotations.StyleBuilder", "Builder", "TaggedObject"}},
        {"Annotations.Annotation", {"Annotations.Annotation", "DisplayableObject", "TaggedObject"}},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty trace; otherwise the second comparison would also see the
        // entries of the first.
        Host::ResetSession();
        auto* owner = PropertyMapper::GetPropertyOwner(c.owner);
        ASSERT_NE(owner, nullptr) << c.owner;
        // No owner in the chain knows the name, so the request runs to the root. Reading then
        // gives null, and writing returns an error code without raising.
        EXPECT_EQ(owner->GetProperty(nullptr, "Nothing"), nullptr);
        EXPECT_EQ(owner->SetProperty(nullptr, "Nothing", Property::Integer(1)),
                  Error::JAM_ERR_NO_SUCH_PROPERTY);
        std::vector<std::string> expected;
        // The read passes the whole chain before the write begins. For "Annotations.StyleBuilder"
        // that makes six entries: three for GetProperty, then the same three owners for
        // SetProperty.
        for (const std::string& name : c.chain) expected.push_back(name + " GetProperty Nothing");
        for (const std::string& name : c.chain) expected.push_back(name + " SetProperty Nothing");
        EXPECT_EQ(PropertyMapper::HostOwnerTrace(), expected) << c.owner;
    }
}

}  // namespace
