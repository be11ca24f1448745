/*
 * Covers the host's memory blocks, variable table, module and interface registries, and debug
 * tokens and flags. Blocks belong to the caller, who gives them back with SM_free. The other
 * services are tables that a test fills by name and then asks, expecting null or false for a name
 * that is not there. ResetSession empties these tables, so what was set or registered before it
 * has to be entered again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host_fixture.hpp"
#include "zentrak/env.hpp"
#include "zentrak/error.hpp"
#include "zentrak/loader.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/rdebug.hpp"

using Orvik::System::LibraryCallbackRegistrant;

namespace {

// Plays a module's entry point; the 42 proves that the address found by name leads back to this
// function.
int RulesEntry() { return 42; }

}  // namespace

class MemoryTest : public HostTest {};

TEST_F(MemoryTest, BlocksKeepTheirContentsAndZeroSizeStillGivesABlock) {
    auto* block = static_cast<char*>(SM_alloc(4));
    // Four bytes are the three letters and the terminating zero, which fill the block exactly.
    std::memcpy(block, "abc", 4);
    // Growing may move the block, so the answer must replace the old pointer.
    block = static_cast<char*>(SM_realloc(block, 4096));
    EXPECT_STREQ(block, "abc");
    // Shrinking to zero does not count as freeing: the answer is a block that the caller still has
    // to free.
    block = static_cast<char*>(SM_realloc(block, 0));
    EXPECT_NE(block, nullptr);
    SM_free(block);

    void* first = SM_alloc_persistent(0);
    void* second = SM_alloc(0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    // Each empty block needs an address of its own, because each is freed separately.
    EXPECT_NE(first, second);
    SM_free(first);
    SM_free(second);
    SM_free(nullptr);
}

TEST_F(MemoryTest, ImpossibleSizesRaiseInsteadOfAnsweringNull) {
    // Converted to an unsigned size, -8 becomes SIZE_MAX - 7, the kind of huge request that a
    // negative count turns into.
    const std::size_t negativeCount = static_cast<std::size_t>(-8);
    // The second size is the first one above half the range, so the limit is tested without
    // relying on a value close to SIZE_MAX.
    for (std::size_t size : {negativeCount, SIZE_MAX / 2 + 1}) {
        try {
            SM_alloc(size);
            ADD_FAILURE() << size;
        } catch (const Orvik::Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Orvik::Error::SM_ERR_NO_MEMORY);
        }
        EXPECT_THROW(SM_alloc_persistent(size), Orvik::Error::Exception);
    }
    void* block = SM_alloc(8);
    EXPECT_THROW(SM_realloc(block, negativeCount), Orvik::Error::Exception);
    SM_free(block);  // still the caller's after the failed realloc
}

TEST_F(MemoryTest, StringCopyIsIndependent) {
    const char original[] = "TABNOT";
    char* copy = SM_string_copy(original);
    ASSERT_NE(copy, original);
    EXPECT_STREQ(copy, "TABNOT");
    copy[0] = 'x';
    EXPECT_STREQ(original, "TABNOT");
    SM_free(copy);
    // Null is copied as null, so there is no block to free.
    EXPECT_EQ(SM_string_copy(nullptr), nullptr);
}

class EnvTest : public HostTest {};

TEST_F(EnvTest, SessionTableOnlyNeverTheProcessEnvironment) {
    EXPECT_EQ(ENV_translate_variable("KVEL_TABLE_TEMPLATES"), nullptr);
    EXPECT_EQ(ENV_translate_variable(nullptr), nullptr);
    // PATH must really be set in the process, or the null answer below would prove nothing.
    ASSERT_NE(std::getenv("PATH"), nullptr);
    EXPECT_EQ(ENV_translate_variable("PATH"), nullptr);

    ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", "/templates");
    ENV_set_variable_for_test("KVEL_IGNORE_INTERNAL_PLIST", "");
    EXPECT_STREQ(ENV_translate_variable("KVEL_TABLE_TEMPLATES"), "/templates");
    EXPECT_STREQ(ENV_translate_variable("KVEL_IGNORE_INTERNAL_PLIST"), "");  // set, if empty
    // A null value removes the variable, whereas the empty text above leaves it set.
    ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", nullptr);
    EXPECT_EQ(ENV_translate_variable("KVEL_TABLE_TEMPLATES"), nullptr);

    Orvik::Host::ResetSession();
    EXPECT_EQ(ENV_translate_variable("KVEL_IGNORE_INTERNAL_PLIST"), nullptr);
    EXPECT_THROW(ENV_set_variable_for_test(nullptr, "x"), Orvik::Error::Exception);
}

class LoaderTest : public HostTest {};

TEST_F(LoaderTest, FindsOnlyRegisteredModulesAndSymbols) {
    EXPECT_EQ(LDR_load_image("plakkard", 0), nullptr);
    EXPECT_EQ(LDR_load_image(nullptr, 0), nullptr);
    EXPECT_EQ(LDR_find_symbol(nullptr, "Vorsland_GetTableRulesAPI"), nullptr);

    LDR_register_module("plakkard",
                        {{"Vorsland_GetTableRulesAPI", reinterpret_cast<void*>(&RulesEntry)}});
    LDR_handle_t image = LDR_load_image("plakkard", 0);
    ASSERT_NE(image, nullptr);
    // Loading a module again gives the same handle, not a second image.
    EXPECT_EQ(LDR_load_image("plakkard", 0), image);
    void* entry = LDR_find_symbol(image, "Vorsland_GetTableRulesAPI");
    ASSERT_NE(entry, nullptr);
    // The table holds plain void pointers, so a caller must cast back to the exact type of the
    // registered function before calling it.
    EXPECT_EQ(reinterpret_cast<int (*)()>(entry)(), 42);
    EXPECT_EQ(LDR_find_symbol(image, "Missing"), nullptr);
    EXPECT_EQ(LDR_find_symbol(image, nullptr), nullptr);

    // Registering the name again replaces its whole symbol table instead of adding to it, and the
    // handle obtained earlier sees the new table.
    LDR_register_module("plakkard", {{"Other", reinterpret_cast<void*>(&RulesEntry)}});
    EXPECT_EQ(LDR_find_symbol(image, "Vorsland_GetTableRulesAPI"), nullptr);
    EXPECT_NE(LDR_find_symbol(image, "Other"), nullptr);
}

TEST_F(LoaderTest, HandleKeptAcrossAResetFindsNothingUntilRegisteredAgain) {
    LDR_register_module("plakkard",
                        {{"Vorsland_GetTableRulesAPI", reinterpret_cast<void*>(&RulesEntry)}});
    LDR_handle_t kept = LDR_load_image("plakkard", 0);
    Orvik::Host::ResetSession();
    EXPECT_EQ(LDR_load_image("plakkard", 0), nullptr);
    // The handle outlives the registration it came from, so a lookup through it has to answer null
    // rather than fail.
    EXPECT_EQ(LDR_find_symbol(kept, "Vorsland_GetTableRulesAPI"), nullptr);
}

TEST_F(LoaderTest, InterfacesByLibraryAndTypeName) {
    // Just the addresses of these two matter; being different, they show which registration gave
    // the answer.
    int halvex = 0;
    int trellwin = 0;
    LibraryCallbackRegistrant::InstallInterface("halvex", "Orvik::Halvex::IHalvexTabnot", &halvex);
    LibraryCallbackRegistrant::InstallInterface("trellwin", "Orvik::Mornet::IMornetTabnot",
                                                &trellwin);
    struct Case {
        const char* library;
        const char* typeName;
        void* expected;
    };
    // Library and type name must both match, so the swapped pairs find nothing. In the fifth case
    // the two names joined give the same text as the first pair joined, which a key made by plain
    // joining would wrongly find.
    const Case cases[] = {
        {"halvex", "Orvik::Halvex::IHalvexTabnot", &halvex},
        {"trellwin", "Orvik::Mornet::IMornetTabnot", &trellwin},
        {"halvex", "Orvik::Mornet::IMornetTabnot", nullptr},
        {"trellwin", "Orvik::Halvex::IHalvexTabnot", nullptr},
        {"halvexOrvik::Halvex::", "IHalvexTabnot", nullptr},  // names do not run together
        {nullptr, "Orvik::Halvex::IHalvexTabnot", nullptr},
        {"halvex", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Null names are replaced in the message because streaming a null character pointer is
        // undefined.
        EXPECT_EQ(LibraryCallbackRegistrant::GetInterfaceInternal(c.library, c.typeName),
                  c.expected)
            << (c.library ? c.library : "(null)") << " " << (c.typeName ? c.typeName : "(null)");
    }

    LibraryCallbackRegistrant::RemoveInterface("halvex", "Orvik::Halvex::IHalvexTabnot");
    EXPECT_EQ(
        LibraryCallbackRegistrant::GetInterfaceInternal("halvex", "Orvik::Halvex::IHalvexTabnot"),
        nullptr);
    // The trellwin entry was not removed by hand, so its absence afterwards is the work of the
    // reset.
    Orvik::Host::ResetSession();
    EXPECT_EQ(
        LibraryCallbackRegistrant::GetInterfaceInternal("trellwin", "Orvik::Mornet::IMornetTabnot"),
        nullptr);
}

class RdebugTest : public HostTest {};

TEST_F(RdebugTest, TokensAreListedOnceAndFlagsAreOffUntilSet) {
    RDEBUG_register_token("TABNOT_spreadsheet");
    RDEBUG_register_token("ZTMGR_plist_debug");
    // A repeated token adds no second entry and keeps its first place in the list.
    RDEBUG_register_token("TABNOT_spreadsheet");
    EXPECT_EQ(RDEBUG_ask_registered_tokens(),
              (std::vector<std::string>{"TABNOT_spreadsheet", "ZTMGR_plist_debug"}));
    EXPECT_FALSE(RDEBUG_ask_flag("TABNOT_spreadsheet"));  // registering turns nothing on
    EXPECT_FALSE(RDEBUG_ask_flag(nullptr));

    RDEBUG_set_flag_for_test("ZTMGR_plist_debug", true);
    EXPECT_TRUE(RDEBUG_ask_flag("ZTMGR_plist_debug"));
    RDEBUG_set_flag_for_test("ZTMGR_plist_debug", false);
    EXPECT_FALSE(RDEBUG_ask_flag("ZTMGR_plist_debug"));

    // Turned on again so that the reset, not the earlier switch-off, is what clears it.
    RDEBUG_set_flag_for_test("ZTMGR_plist_debug", true);
    Orvik::Host::ResetSession();
    EXPECT_FALSE(RDEBUG_ask_flag("ZTMGR_plist_debug"));
    EXPECT_TRUE(RDEBUG_ask_registered_tokens().empty());
}
