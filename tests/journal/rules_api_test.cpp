// Finding the table-rules interface in its module.
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "table/no/ind/annot_table_irules_api.hpp"
#include "zentrak/error.hpp"
#include "zentrak/loader.hpp"

namespace {

using Orvik::Annot::Table::IRulesAPI;

// Only the address of this object matters: the tests compare it with what GetIRulesAPI returns.
IRulesAPI g_rules;
int g_entryCalls = 0;
IRulesAPI* Entry() {
    ++g_entryCalls;
    return &g_rules;
}

class RulesApiTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The count is a global and would carry over from one test to the next.
        g_entryCalls = 0;
    }
    // Not part of SetUp, because one test needs the module to be absent at first.
    static void Provide() {
        LDR_register_module("plakkard",
                            {{"Vorsland_GetTableRulesAPI", reinterpret_cast<void*>(&Entry)}});
    }
};

TEST_F(RulesApiTest, LoadsTheModuleOnceAndCallsTheEntryEachTime) {
    Provide();
    EXPECT_EQ(IRulesAPI::GetIRulesAPI(), &g_rules);
    EXPECT_EQ(IRulesAPI::GetIRulesAPI(), &g_rules);
    // Two requests cause one load, but the entry is asked both times, so its result is not kept.
    EXPECT_EQ(LDR_ask_load_count_for_test("plakkard"), 1);
    EXPECT_EQ(g_entryCalls, 2);
}

TEST_F(RulesApiTest, NoModuleOrNoEntryGivesNull) {
    EXPECT_EQ(IRulesAPI::GetIRulesAPI(), nullptr);
    // Now the module is there but has no entry of the wanted name.
    LDR_register_module("plakkard", {});
    EXPECT_EQ(IRulesAPI::GetIRulesAPI(), nullptr);
}

TEST_F(RulesApiTest, LoadErrorsOfTheRetryRangeGiveNullAndTryAgain) {
    Provide();
    // Both ends of the range count as belonging to it.
    for (const int code : {3600000, 3600044}) {
        LDR_set_load_error_for_test("plakkard", code);
        const int before = LDR_ask_load_count_for_test("plakkard");
        EXPECT_EQ(IRulesAPI::GetIRulesAPI(), nullptr) << code;
        EXPECT_EQ(IRulesAPI::GetIRulesAPI(), nullptr) << code;
        // Each of the two requests tried a load of its own, so a failure is not remembered.
        EXPECT_EQ(LDR_ask_load_count_for_test("plakkard"), before + 2) << code;
    }
    LDR_set_load_error_for_test("plakkard", 0);
    EXPECT_EQ(IRulesAPI::GetIRulesAPI(), &g_rules);
}

TEST_F(RulesApiTest, OtherLoadErrorsTravelStampedWithWhereTheyPassed) {
    Provide();
    // One above the range, one below it, and a code far from it.
    for (const int code : {3600045, 3599999, 1}) {
        LDR_set_load_error_for_test("plakkard", code);
        try {
            IRulesAPI::GetIRulesAPI();
            // Reached only when no exception came.
            ADD_FAILURE() << code << " was dropped";
        } catch (const Orvik::Error::Severe& e) {
            EXPECT_EQ(e.askCode(), code);
            ASSERT_FALSE(e.askTrace().empty());
            EXPECT_NE(e.askTrace().back().file.find("annot_table_irules_api"), std::string::npos);
        }
    }
    // A failed load ends the request before the entry is called.
    EXPECT_EQ(g_entryCalls, 0);
}

}  // namespace
