// The registry after the entry, walked class by class against the registration table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/om.hpp"

using namespace Orvik;
using OM::Registry;

namespace {

// Expected data of one schema. Class rows point at it by name, so these values are written once
// and checked again for each class that belongs to the schema.
struct SchemaCase {
    const char* name;
    // Compared as an ordered list, short name first. An empty list also makes AliasesOf expect no
    // alias for the classes of the schema.
    std::vector<std::string> aliases;
    std::uint32_t version;
};

// The rows with version 0 hold only classes whose property is 4096. A new class that is its own
// schema needs a row here too, because SchemaOf then searches by the class name.
const SchemaCase kSchemas[] = {
    {"Orvik::TABNOT", {"TABNOT", "Orvik::TABNOT"}, 12},
    {"Orvik::PLIST", {"PLIST", "Orvik::PLIST"}, 17},
    {"Orvik::TABNOT_OLD", {"TABNOT_OLD", "Orvik::TABNOT_OLD"}, 1},
    {"Orvik::TABNOT_OLD2", {"TABNOT_OLD2", "Orvik::TABNOT_OLD2"}, 1},
    {"Orvik::PLIST_OLD", {"PLIST_OLD", "Orvik::PLIST_OLD"}, 1},
    {"Orvik::Formboard::CutSheetAnnotationStubs", {}, 1},
    {"Orvik::Formboard::ObjectAttributeAnnotationStubs", {}, 1},
    {"Orvik::Formboard::PinListAnnotationStubs", {}, 1},
    {"Orvik::Table::Context", {}, 1},
    {"Orvik::Table::GroupSymbolData", {}, 1},
    {"Orvik::Table::PartsList::CalloutGroupInfo", {}, 3},
    {"Orvik::Table::PartsList::CalloutObj", {}, 1},
    {"Orvik::Table::PartsList::ObjectValueToken", {}, 0},
    {"Orvik::Table::CalloutGroupBuilder", {}, 0},
    {"Orvik::Table::TableCellStyleBuilder", {}, 0},
    {"Orvik::Table::TableSectionBuilder", {}, 0},
    {"Orvik::Table::TableSectionStyleBuilder", {}, 0},
    {"Orvik::Table::TableStyleBuilder", {}, 0},
    {"Orvik::Table::TabularNoteStyleBuilder", {}, 0},
};

// Expected data of one class. A number is unique only within its schema: 1000 comes back in many
// of them, and CalloutGroupBuilder and TabularNoteStyleBuilder both have 0x80000004. Lookup by
// number therefore takes the schema name as well.
struct ClassCase {
    const char* name;
    const char* schema;  // null: the schema named like the class
    std::uint32_t number;
    // The value 1 goes with a missing size function, as for TABNOT_array; rows with 0, 512 or 4096
    // must have one. In kClasses, 4096 stands exactly on the rows whose number is 0x80000000 or
    // above.
    std::uint32_t property;
    // Counts what the class adds itself, without inherited attributes: TABNOT_shadow_cell has 1
    // although its base TABNOT_cell has 32.
    std::size_t attributes;
    // The direct base only. A longer chain is spread over several rows: PLIST_row names
    // TABNOT_row, which in turn names TABNOT_array.
    const char* base;
};

// Gives the null a readable name in the rows below; the first test then hands the class name to
// SchemaOf instead.
constexpr const char* kOwn = nullptr;
// The three stub schemas number their classes in parallel: 1000 for the Tabnot stub, 2000 Col,
// 3000 Row, 4000 HeaderRow and 5000 Cell. ObjectAttribute has no HeaderRow stub, so its numbers go
// from 3000 straight to 5000.
constexpr const char* kCutSheet = "Orvik::Formboard::CutSheetAnnotationStubs";
constexpr const char* kObjectAttribute = "Orvik::Formboard::ObjectAttributeAnnotationStubs";
constexpr const char* kPinList = "Orvik::Formboard::PinListAnnotationStubs";

// The order of the rows matters. The test over every attribute walks this table with one running
// index into registry_attributes.inc, so moving a class here means moving its block of attributes
// there. A new row also changes the totals at the end of the first test.
const ClassCase kClasses[] = {
    {"Orvik::TABNOT", "Orvik::TABNOT", 1000, 0, 28, "Orvik::RM_displayable_entity"},
    {"Orvik::TABNOT_section", "Orvik::TABNOT", 2000, 0, 15, "Orvik::ANNOT_annotation"},
    {"Orvik::TABNOT_array", "Orvik::TABNOT", 3000, 1, 2, "Orvik::RM_displayable_entity"},
    {"Orvik::TABNOT_row", "Orvik::TABNOT", 4000, 0, 10, "Orvik::TABNOT_array"},
    {"Orvik::TABNOT_col", "Orvik::TABNOT", 5000, 0, 5, "Orvik::TABNOT_array"},
    {"Orvik::TABNOT_cell", "Orvik::TABNOT", 6000, 0, 32, "Orvik::PMTEXT"},
    {"Orvik::TABNOT_ss_cell", "Orvik::TABNOT", 7000, 0, 7, "Orvik::TABNOT_cell"},
    {"Orvik::TABNOT_shadow_cell", "Orvik::TABNOT", 8000, 0, 1, "Orvik::TABNOT_cell"},
    {"Orvik::TABNOT_root", "Orvik::TABNOT", 9000, 0, 44, "Orvik::ES_base_parameter"},
    {"Orvik::TABNOT_session_root", "Orvik::TABNOT", 0x80000006, 4096, 0, "Orvik::OM::TaggedObject"},
    {"Orvik::TABNOT_general_node", "Orvik::TABNOT", 0x80000007, 4096, 1,
     "Orvik::OM::MethodicObject"},
    {"Orvik::PLIST", "Orvik::PLIST", 1000, 0, 32, "Orvik::TABNOT"},
    {"Orvik::PLIST_row", "Orvik::PLIST", 2000, 0, 13, "Orvik::TABNOT_row"},
    {"Orvik::PLIST_col", "Orvik::PLIST", 3000, 1, 4, "Orvik::TABNOT_col"},
    {"Orvik::PLIST_general_col", "Orvik::PLIST", 4000, 0, 0, "Orvik::PLIST_col"},
    {"Orvik::PLIST_qty_col", "Orvik::PLIST", 5000, 0, 1, "Orvik::PLIST_col"},
    {"Orvik::PLIST_callout_col", "Orvik::PLIST", 6000, 0, 0, "Orvik::PLIST_col"},
    {"Orvik::PLIST_cell", "Orvik::PLIST", 7000, 0, 3, "Orvik::TABNOT_cell"},
    {"Orvik::PLIST_root", "Orvik::PLIST", 8000, 0, 18, "Orvik::ES_base_parameter"},
    {"Orvik::PLIST_module_root", "Orvik::PLIST", 0x80000002, 4096, 0, "Orvik::OM::TaggedObject"},
    {"Orvik::TABNOT_entity", "Orvik::TABNOT_OLD", 1000, 0, 27, "Orvik::ANNOT_annotation"},
    {"Orvik::TABNOT_pre_qj2_cell", "Orvik::TABNOT_OLD", 2000, 0, 19, "Orvik::PMTEXT"},
    {"Orvik::TABNOT_client_object", "Orvik::TABNOT_OLD", 3000, 1, 0, "Orvik::OM::StorableObject"},
    {"Orvik::TABNOT_pre_qj2_row", "Orvik::TABNOT_OLD", 4000, 0, 0, "Orvik::TABNOT_row"},
    {"Orvik::TABNOT_pre_qj2_col", "Orvik::TABNOT_OLD", 5000, 0, 0, "Orvik::TABNOT_col"},
    {"Orvik::TABNOT_xess_client_object", "Orvik::TABNOT_OLD2", 1000, 0, 4,
     "Orvik::TABNOT_client_object"},
    {"Orvik::PLIST_pre_qj2", "Orvik::PLIST_OLD", 1000, 0, 0, "Orvik::REPRT"},
    {"Orvik::PLIST_entry", "Orvik::PLIST_OLD", 2000, 0, 0, "Orvik::REPRT_entry"},
    {"Orvik::Table::Context", kOwn, 10000, 1, 0, "Orvik::OM::VersionedObject"},
    {"Orvik::Table::GroupSymbolData", kOwn, 1000, 0, 7, "Orvik::Annot::ApplicationData"},
    {"Orvik::Table::PartsList::CalloutGroupInfo", kOwn, 1000, 512, 9, "Orvik::OM::SubObject"},
    {"Orvik::Table::PartsList::CalloutObj", kOwn, 1000, 512, 13, "Orvik::OM::SubObject"},
    {"Orvik::Table::PartsList::ObjectValueToken", kOwn, 0x80000000, 4096, 0,
     "Orvik::Annot::ParametricText::ObjectValueToken"},
    {"Orvik::Table::CalloutGroupBuilder", kOwn, 0x80000004, 4096, 4, "Orvik::JAX_BUILDER"},
    {"Orvik::Table::TableCellStyleBuilder", kOwn, 0x80000011, 4096, 17, "Orvik::JAX_BASE_BUILDER"},
    {"Orvik::Table::TableSectionBuilder", kOwn, 0x80000008, 4096, 8, "Orvik::Annot::GlueBuilder"},
    {"Orvik::Table::TableSectionStyleBuilder", kOwn, 0x80000009, 4096, 9,
     "Orvik::JAX_BASE_BUILDER"},
    {"Orvik::Table::TableStyleBuilder", kOwn, 0x80000003, 4096, 3, "Orvik::Annot::StyleBuilder"},
    {"Orvik::Table::TabularNoteStyleBuilder", kOwn, 0x80000004, 4096, 4, "Orvik::JAX_BASE_BUILDER"},
    {"Orvik::Formboard::CutSheetTabnotStub", kCutSheet, 1000, 1, 0, "Orvik::TABNOT"},
    {"Orvik::Formboard::ObjectAttributeTabnotStub", kObjectAttribute, 1000, 1, 0, "Orvik::TABNOT"},
    {"Orvik::Formboard::PinListTabnotStub", kPinList, 1000, 1, 0, "Orvik::TABNOT"},
    {"Orvik::Formboard::CutSheetColStub", kCutSheet, 2000, 1, 0, "Orvik::TABNOT_col"},
    {"Orvik::Formboard::ObjectAttributeColStub", kObjectAttribute, 2000, 1, 0, "Orvik::TABNOT_col"},
    {"Orvik::Formboard::PinListColStub", kPinList, 2000, 1, 0, "Orvik::TABNOT_col"},
    {"Orvik::Formboard::CutSheetRowStub", kCutSheet, 3000, 1, 0, "Orvik::TABNOT_row"},
    {"Orvik::Formboard::ObjectAttributeRowStub", kObjectAttribute, 3000, 1, 0, "Orvik::TABNOT_row"},
    {"Orvik::Formboard::PinListRowStub", kPinList, 3000, 1, 0, "Orvik::TABNOT_row"},
    {"Orvik::Formboard::CutSheetHeaderRowStub", kCutSheet, 4000, 1, 0, "Orvik::TABNOT_row"},
    {"Orvik::Formboard::PinListHeaderRowStub", kPinList, 4000, 1, 0, "Orvik::TABNOT_row"},
    {"Orvik::Formboard::CutSheetCellStub", kCutSheet, 5000, 1, 0, "Orvik::TABNOT_cell"},
    {"Orvik::Formboard::ObjectAttributeCellStub", kObjectAttribute, 5000, 1, 0,
     "Orvik::TABNOT_cell"},
    {"Orvik::Formboard::PinListCellStub", kPinList, 5000, 1, 0, "Orvik::TABNOT_cell"},
};

// Linear search by full name; aliases are not tried, so "TABNOT" alone finds nothing.
const SchemaCase& SchemaOf(const char* name) {
    for (const auto& s : kSchemas)
        if (std::strcmp(s.name, name) == 0) return s;
    // Static because the function returns a reference, which has to outlive the call when no
    // schema matches.
    static const SchemaCase none{"", {}, 0};
    return none;
}

// The one alias of a class is its name without the namespace, in the schemas that have aliases.
std::vector<std::string> AliasesOf(const ClassCase& c, const SchemaCase& schema) {
    // Classes of the stub schemas and of those that are their own schema end here.
    if (schema.aliases.empty()) return {};
    const std::string name = c.name;
    // For "Orvik::TABNOT_row" the last "::" is at index 5, so the text from index 7 on,
    // "TABNOT_row", is the alias. The name must contain "::", as each name in kClasses does.
    return {name.substr(name.rfind("::") + 2)};
}

}  // namespace

// Adds nothing to HostTest; it gives the tests below a suite name of their own.
class RegistryWalkTest : public HostTest {};

// Looks up each row of kClasses by name, compares the class data and its schema data, then asks
// again by schema and number. Most checks are EXPECT, so one run shows all differing fields of a
// class.
TEST_F(RegistryWalkTest, EveryClassAsItsRegistrationTableHasIt) {
    std::size_t registered = 0, attributes = 0;
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        const OM::ClassInfo* info = Registry::FindByName(c.name);
        // Has to be an ASSERT, since the lines below dereference info. The first class that is
        // absent therefore ends the whole walk.
        ASSERT_NE(info, nullptr) << "not registered";
        ++registered;
        attributes += info->attributes.size();
        const SchemaCase& schema = SchemaOf(c.schema ? c.schema : c.name);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->aliases, AliasesOf(c, schema));
        EXPECT_EQ(info->schema, schema.name);
        EXPECT_EQ(info->schemaAliases, schema.aliases);
        EXPECT_EQ(info->schemaVersion, schema.version);
        EXPECT_EQ(info->number, c.number);
        EXPECT_EQ(info->property, c.property);
        EXPECT_EQ(info->baseName, c.base);
        EXPECT_EQ(info->attributes.size(), c.attributes);
        EXPECT_NE(info->create, nullptr) << "every class has a create callback";
        // Both sides are booleans, so this checks two directions at once: property 1 without a
        // size function, and a size function for each other property.
        EXPECT_EQ(info->size == nullptr, c.property == 1) << "size function";
        // Compares pointers: both lookups must lead to the same ClassInfo object, not merely to
        // one with equal contents.
        EXPECT_EQ(Registry::FindByNumber(schema.name, c.number), info);
        // The registry keeps the address of a variable outside the entry that receives the class
        // id. Code using that variable and code asking the registry must see the same id.
        ASSERT_NE(info->idVariable, nullptr);
        EXPECT_EQ(*info->idVariable, info->id);
        for (const auto& entry : info->attributes) {
            // Offset 76 of every entry: two 32-bit values -1.
            EXPECT_EQ(entry.reserved3[0], -1) << entry.name;
            EXPECT_EQ(entry.reserved3[1], -1) << entry.name;
        }
    }
    // One count per row found, so this pins the length of kClasses and shows a row that was
    // dropped by accident.
    EXPECT_EQ(registered, 53u);
    // The sum of the sizes the registry reports, which is also the number of rows the last test
    // needs in its own table.
    EXPECT_EQ(attributes, 340u);
}

// Attributes
// --------------------------------------------------------------------------------------

namespace {

// Finds an attribute in the class that declares it; bases are not searched, so "items" is found
// under TABNOT_array but not under TABNOT_row. The result points into the registry entry and is
// not a copy.
const OM::ClassAttributeStruct* AttributeOf(const char* cls, const char* name) {
    const OM::ClassInfo* info = Registry::FindByName(cls);
    // An unknown class and an unknown attribute both give null, so callers need a single check.
    if (!info) return nullptr;
    for (const auto& entry : info->attributes)
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// A selection of attributes, each with its full storage word. The last test repeats the comparison
// for the complete set.
struct StorageCase {
    const char* cls;
    const char* attribute;
    // Compared as a whole, so a single differing bit fails: "rows" and "header_rows" of TABNOT
    // differ in 0x8000000 alone.
    std::uint32_t storage;
};

// The storage words the registration table names, attribute by attribute.
const StorageCase kStorage[] = {
    {"Orvik::TABNOT_cell", "fit_methods", 0x200},
    {"Orvik::TABNOT_section", "col_header_line_display", 0x200},
    {"Orvik::Table::TableCellStyleBuilder", "m_fitMethods", 0x201},
    {"Orvik::TABNOT", "m_continuationNoteString", 0x10000200},
    {"Orvik::Table::TableCellStyleBuilder", "m_prefix", 0x10000201},
    {"Orvik::PLIST", "configuration", 0x404000},
    {"Orvik::TABNOT_shadow_cell", "shadow_parent", 0x404000},
    {"Orvik::Table::PartsList::CalloutGroupInfo", "m_parentComponentTag", 0x404000},
    {"Orvik::Table::PartsList::CalloutObj", "m_leaderTerminatorView", 0x404000},
    {"Orvik::TABNOT_root", "current_section", 0x404001},
    {"Orvik::PLIST", "primary_autoballoon_view", 0x404001},
    {"Orvik::Table::TableSectionBuilder", "m_tabularNote", 0x4001},
    {"Orvik::TABNOT_cell", "merged_cell_children", 0x404200},
    {"Orvik::PLIST_row", "main_symbols", 0x404200},
    {"Orvik::PLIST_row", "parent", 0x604000},
    {"Orvik::TABNOT_ss_cell", "referenced_spreadsheet", 0x604000},
    {"Orvik::Table::TableStyleBuilder", "m_tableCellStyleBuilder", 0x804001},
    {"Orvik::PLIST", "pre_qj2_plist_note", 0x1404000},
    {"Orvik::PLIST_qty_col", "parent_occ", 0x2404000},
    {"Orvik::PLIST_row", "members", 0x2604000},
    {"Orvik::PLIST", "obsolete_views", 0x440c000},
    {"Orvik::PLIST_row", "obsolete_main_symbols", 0x540c000},
    {"Orvik::PLIST_row", "obsolete_reference_symbols", 0x540c000},
    {"Orvik::TABNOT", "sections", 0x9c04200},
    {"Orvik::TABNOT", "rows", 0x9c04200},
    {"Orvik::TABNOT", "cols", 0x9c04200},
    {"Orvik::TABNOT", "header_rows", 0x1c04200},
    {"Orvik::TABNOT_section", "rows", 0x9404200},
    {"Orvik::TABNOT_section", "cols", 0x9404200},
    {"Orvik::TABNOT_array", "items", 0x9804200},
    {"Orvik::PLIST_col", "cell_prefs_cell", 0x9804000},
    {"Orvik::TABNOT_section", "m_continuationNote", 0xe04001},
    {"Orvik::TABNOT_section", "m_cornerPoints", 0xe04201},
    {"Orvik::TABNOT", "m_context", 0x1e0c000},
    {"Orvik::PLIST", "m_calloutGroup", 0x10200},
    {"Orvik::Table::PartsList::CalloutGroupInfo", "m_calloutObj", 0x10200},
    {"Orvik::TABNOT_pre_qj2_cell", "client_object", 0x1000000},
    {"Orvik::TABNOT_root", "nav", 0x1},
    {"Orvik::TABNOT_general_node", "data", 0x1},
    {"Orvik::TABNOT_ss_cell", "m_updateSpreadsheetText", 0x1},
};

}  // namespace

// Checks a hand-picked set of attributes against numbers written out here, independent of the
// included table that the last test uses.
TEST_F(RegistryWalkTest, AttributesAsTheirClassesDeclareThem) {
    // Number, type word (low 16 bits the type code, high 16 bits the count, 0xFFFF variable) and
    // referenced class, as the classes' own attribute lists give them.
    constexpr std::uint32_t kVariable = 0xFFFF0000;
    const struct {
        const char* cls;
        const char* attribute;
        // Numbers count up from the class number but may have gaps: PLIST_col is 3000 and has four
        // attributes, yet m_protectCells is 3006. The position in the list can't stand in for the
        // number.
        std::uint32_t number;
        // A variable list of code 4 is 0xFFFF0000 | 4 = 0xFFFF0004, while a plain 3 has a count of
        // 0. In these rows, codes 4, 9 and 18 come with a referenced class and the others without.
        std::uint32_t type;
        const char* referenced;  // null: none
    } cases[] = {
        {"Orvik::TABNOT", "sections", 1001, kVariable | 4, "Orvik::TABNOT_section"},
        {"Orvik::TABNOT_array", "items", 3001, kVariable | 4, "Orvik::OM::TaggedObject"},
        {"Orvik::TABNOT_array", "vla_index", 3002, 3, nullptr},
        {"Orvik::TABNOT_row", "vla_local_index", 4001, 3, nullptr},
        {"Orvik::TABNOT_row", "height", 4002, 5, nullptr},
        {"Orvik::TABNOT_row", "m_isLockedFromTemplate", 4010, 0, nullptr},
        {"Orvik::TABNOT_ss_cell", "cached_text", 7002, 16, nullptr},
        {"Orvik::TABNOT_ss_cell", "ss_sheet", 7003, 3, nullptr},
        {"Orvik::TABNOT_ss_cell", "is_a_ss_formula", 7006, 0, nullptr},
        {"Orvik::TABNOT_ss_cell", "m_updateSpreadsheetText", 0x80000002, 0, nullptr},
        {"Orvik::TABNOT_root", "nav", 0x80000004, 15, nullptr},
        {"Orvik::TABNOT_general_node", "data", 0x80000005, 15, nullptr},
        {"Orvik::PLIST_col", "is_key_field", 3001, 0, nullptr},
        {"Orvik::PLIST_col", "default_string", 3005, 16, nullptr},
        {"Orvik::PLIST_col", "m_protectCells", 3006, 0, nullptr},
        {"Orvik::PLIST_row", "members", 2001, kVariable | 18, "Orvik::RM_entity"},
        {"Orvik::PLIST_row", "main_symbols", 2012, kVariable | 4, "Orvik::ANNOT_annotation"},
        {"Orvik::PLIST_cell", "cell_text", 7001, 16, nullptr},
        {"Orvik::PLIST_cell", "alternate_cell_text", 7002, 16, nullptr},
        {"Orvik::PLIST_cell", "blanked", 7003, 0, nullptr},
        {"Orvik::Table::GroupSymbolData", "m_isSymbolInGroup", 1001, 0, nullptr},
        {"Orvik::Table::GroupSymbolData", "m_groupStyle", 1002, 3, nullptr},
        {"Orvik::Table::GroupSymbolData", "m_groupParent", 1003, 9, "Orvik::Annot::IdSymbol"},
        {"Orvik::Table::GroupSymbolData", "m_symbolViewTag", 1004, 9, "Orvik::VIEW_base"},
        {"Orvik::Table::GroupSymbolData", "m_componentTag", 1005, 9, "Orvik::OCC_part_occurrence"},
        {"Orvik::Table::GroupSymbolData", "m_isLastSymbolInGroup", 1007, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "::" + c.attribute);
        const OM::ClassAttributeStruct* entry = AttributeOf(c.cls, c.attribute);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->number, c.number);
        EXPECT_EQ(entry->type, c.type);
        // Bit 0x10000 and the pointer must agree: the bit set with a class name present, or the
        // bit clear with a null pointer.
        EXPECT_EQ((entry->flags & 0x10000) != 0, c.referenced != nullptr) << "class flag";
        if (c.referenced) {
            ASSERT_NE(entry->referencedClass, nullptr);
            // The field points to a name pointer rather than to the text, hence the index before
            // the string comparison.
            EXPECT_STREQ(entry->referencedClass[0], c.referenced);
        } else {
            EXPECT_EQ(entry->referencedClass, nullptr);
        }
    }
}

// Reports each differing word under its class and attribute; only an attribute that can't be found
// stops the loop.
TEST_F(RegistryWalkTest, StorageWordsAsTheTableNamesThem) {
    for (const StorageCase& c : kStorage) {
        SCOPED_TRACE(std::string(c.cls) + "::" + c.attribute);
        const OM::ClassAttributeStruct* entry = AttributeOf(c.cls, c.attribute);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->storage, c.storage);
    }
}

// Flags say which of the three values exist, and the type code says how wide each one is. Both
// must be right before a value can be read.
TEST_F(RegistryWalkTest, DefaultsAndRangesAsTheTableGivesThem) {
    struct Range {
        const char* cls;
        const char* attribute;
        // Bit i belongs to values[i]: 0x6 for m_plistUpgradeData means minimum 0 and maximum 1,
        // with no default.
        std::uint32_t flags;  // 0x1 default, 0x2 minimum, 0x4 maximum
        // In the order default, minimum, maximum. Positions the flags leave out are filled with 0
        // and are not compared, so start_row with 0x2 checks only its minimum of -1.
        double values[3];
    };
    const Range cases[] = {
        {"Orvik::TABNOT", "m_ldrMethod", 0x7, {1, 1, 4}},
        {"Orvik::TABNOT_root", "m_ldrMethod", 0x7, {1, 1, 4}},
        {"Orvik::TABNOT", "m_displayContinuationNote", 0x7, {0, 0, 2}},
        {"Orvik::TABNOT_section", "m_displayContinuationNote", 0x7, {0, 0, 2}},
        {"Orvik::TABNOT_root", "m_displayContinuationNote", 0x7, {0, 0, 2}},
        {"Orvik::TABNOT", "start_row", 0x2, {0, -1, 0}},
        {"Orvik::TABNOT", "update_flags", 0x2, {0, 0, 0}},
        {"Orvik::TABNOT_row", "height", 0x2, {0, 0, 0}},
        {"Orvik::TABNOT_col", "sort_index", 0x2, {0, 0, 0}},
        {"Orvik::TABNOT_ss_cell", "ss_col", 0x2, {0, 0, 0}},
        {"Orvik::PLIST", "m_plistUpgradeData", 0x6, {0, 0, 1}},
        {"Orvik::PLIST_row", "callout_index", 0x3, {-1, -1, 0}},
        {"Orvik::PLIST_root", "manual_text_color", 0x2, {0, 0, 0}},
        {"Orvik::Table::PartsList::CalloutObj", "m_groupOrder", 0x1, {0, 0, 0}},
    };
    for (const Range& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "::" + c.attribute);
        const OM::ClassAttributeStruct* entry = AttributeOf(c.cls, c.attribute);
        ASSERT_NE(entry, nullptr);
        // Masked because the same word carries other bits, such as 0x10000 for a referenced class.
        EXPECT_EQ(entry->flags & 0x7, c.flags);
        // Each row sets at least one flag, so the array must exist before the loop reads it.
        ASSERT_NE(entry->values, nullptr);
        for (int i = 0; i < 3; ++i) {
            if (!(c.flags & (1u << i))) continue;
            double value = 0;
            // The values are untyped storage, and the index steps by the size of the cast type: 4
            // bytes for codes 3 and 5, 8 for code 6 and 1 for code 7. A cast that doesn't fit the
            // code would read the wrong bytes.
            switch (OM::TypeCodeOf(entry->type)) {
                case 3: value = static_cast<const std::int32_t*>(entry->values)[i]; break;
                case 5: value = static_cast<const float*>(entry->values)[i]; break;
                case 6: value = static_cast<const double*>(entry->values)[i]; break;
                case 7: value = static_cast<const std::uint8_t*>(entry->values)[i]; break;
                default: ADD_FAILURE() << "type " << OM::TypeCodeOf(entry->type);
            }
            // Exact equality works because int32, float and uint8 all widen to double without
            // loss.
            EXPECT_EQ(value, c.values[i]) << "value " << i;
        }
    }
}

// Goes over all attributes of the listed classes instead of naming them, so a real added later
// without a unit fails here too.
TEST_F(RegistryWalkTest, RealsOfTheStoredTableClassesCarryTheirUnit) {
    const char* const tableClasses[] = {"Orvik::TABNOT",        "Orvik::TABNOT_section",
                                        "Orvik::TABNOT_row",    "Orvik::TABNOT_col",
                                        "Orvik::TABNOT_cell",   "Orvik::TABNOT_root",
                                        "Orvik::TABNOT_entity", "Orvik::TABNOT_pre_qj2_cell"};
    for (const char* cls : tableClasses) {
        const OM::ClassInfo* info = Registry::FindByName(cls);
        ASSERT_NE(info, nullptr) << cls;
        for (const auto& entry : info->attributes) {
            const auto code = OM::TypeCodeOf(entry.type);
            // Codes 5 and 6 are the ones stored as float and double; the rest carry no demand for
            // a unit in this test.
            if (code != 5 && code != 6) continue;
            SCOPED_TRACE(std::string(cls) + "::" + entry.name);
            ASSERT_NE(entry.units, nullptr);
            EXPECT_EQ(entry.units->count, 1u);
            // The count above is only an EXPECT; the code comes from the first entry either way.
            const auto unit = entry.units->entries[0].code;
            EXPECT_TRUE(unit == 2185 || unit == 2184) << unit;
        }
    }
    // A length and a plain factor, each once.
    EXPECT_EQ(AttributeOf("Orvik::TABNOT_row", "height")->units->entries[0].code, 2185u);
}

// Compares the complete attribute lists, field by field, with a table included as source text.
// Where the tests above pick examples, this one also proves that nothing is added, missing or out
// of order.
TEST_F(RegistryWalkTest, EveryAttributeWithItsNumberTypeStorageRangeClassAndUnit) {
    // The included lines are initializers for this struct, so they follow the order of its fields.
    // Adding, removing or moving a field means rewriting registry_attributes.inc in the same step.
    const struct {
        const char* cls;
        const char* attribute;
        std::uint32_t number;
        std::uint32_t type;
        std::uint32_t storage;
        std::uint32_t flags;
        // Kept apart from the flags, so the presence of the value array is checked in its own
        // right.
        bool hasValues;
        double values[3];  // default, minimum, maximum; those the flags name are compared
        const char* referenced;
        // Expected number of unit entries; 0 means the attribute must have no unit pointer at all,
        // and then the code in the next field is not looked at.
        std::uint64_t units;
        std::uint64_t unit;
    } cases[] = {
#include "registry_attributes.inc"
    };
    // The table lists each class's attributes in registration order, so a dropped, added or
    // reordered attribute shows as a mismatch at its position.
    std::size_t next = 0;
    // The running index crosses class borders: TABNOT with 28 attributes uses rows 0 to 27, and
    // TABNOT_section goes on at row 28.
    for (const ClassCase& c : kClasses) {
        const OM::ClassInfo* info = Registry::FindByName(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        for (const auto& entry : info->attributes) {
            // Guards the access below. Reaching the end here means that the registry has more
            // attributes than the table lists.
            ASSERT_LT(next, std::size(cases)) << c.name << "::" << entry.name << " is not listed";
            const auto& want = cases[next++];
            SCOPED_TRACE(std::string(want.cls) + "::" + want.attribute);
            // Class and attribute name are ASSERTs because after one shift each later row would be
            // held against the wrong attribute and bury the real cause.
            ASSERT_STREQ(c.name, want.cls);
            ASSERT_STREQ(entry.name, want.attribute);
            EXPECT_EQ(entry.number, want.number);
            EXPECT_EQ(entry.type, want.type);
            EXPECT_EQ(entry.storage, want.storage);
            EXPECT_EQ(entry.flags, want.flags);
            ASSERT_EQ(entry.values != nullptr, want.hasValues);
            // An attribute without a value array skips the loop, whatever its low flag bits say.
            for (int i = 0; i < 3 && entry.values; ++i) {
                if (!(entry.flags & (1u << i))) continue;
                double value = 0;
                switch (OM::TypeCodeOf(entry.type)) {
                    // Code 0 is read as one byte, like code 7. The shorter table of ranges above
                    // has no attribute of that code.
                    case 0:
                    case 7: value = static_cast<const std::uint8_t*>(entry.values)[i]; break;
                    case 3: value = static_cast<const std::int32_t*>(entry.values)[i]; break;
                    // The listed number must equal the widened float: 0.5 matches, whereas a plain
                    // 0.1 would not equal 0.1f.
                    case 5: value = static_cast<const float*>(entry.values)[i]; break;
                    case 6: value = static_cast<const double*>(entry.values)[i]; break;
                    default: ADD_FAILURE() << "type " << OM::TypeCodeOf(entry.type);
                }
                EXPECT_EQ(value, want.values[i]) << "value " << i;
            }
            if (want.referenced) {
                ASSERT_NE(entry.referencedClass, nullptr);
                EXPECT_STREQ(entry.referencedClass[0], want.referenced);
            } else {
                EXPECT_EQ(entry.referencedClass, nullptr);
            }
            if (want.units) {
                ASSERT_NE(entry.units, nullptr);
                EXPECT_EQ(entry.units->count, want.units);
                EXPECT_EQ(entry.units->entries[0].code, want.unit);
            } else {
                EXPECT_EQ(entry.units, nullptr);
            }
        }
    }
    // The opposite case to the ASSERT_LT above: rows left over after the last class. With the
    // total of the first test, the index ends at 340.
    EXPECT_EQ(next, std::size(cases)) << "listed attributes that are not registered";
}
