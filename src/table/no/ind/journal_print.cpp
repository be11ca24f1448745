/*
 * Writes one object for API printing from a table of property records. Print opens an optional tag
 * line, PrintProperty picks the print call from each record's kind, and the subobjects and
 * superclass follow. When printing is off for the class that middle part is skipped, but the
 * custom print function is still called.
 */
#include "table/no/ind/journal_print.hpp"

namespace Orvik::Table::Journal {

namespace {

constexpr const char* kComponentBuilder = "GeometricUtilities.IComponentBuilder";

void PrintProperty(const Unit& unit, const PrintedProperty& p, Tag tag) {
    switch (p.kind) {
        case PrintKind::Enum:
            // The handle is looked up by index in the unit, which answers null for an index past
            // its list or before initialisation.
            JAM_test_print_enum_prop(p.getter, tag, unit.Enumeration(p.enumIndex), p.intReader,
                                     p.valueName, p.enumName);
            break;
        case PrintKind::Integer:
            JAM_test_print_int_prop(p.getter, tag, p.intReader, p.valueName);
            break;
        case PrintKind::Double:
            JAM_test_print_double_prop(p.getter, tag, p.doubleReader, p.valueName);
            break;
        case PrintKind::Logical:
            JAM_test_print_logical_prop(p.getter, tag, p.logicalReader, p.valueName);
            break;
        case PrintKind::Text:
            JAM_test_print_text_prop(p.getter, tag, p.textReader, p.valueName);
            break;
    }
}

}  // namespace

void Print(const Unit& unit, const PrintDescription& print, const Tag* object, const char* label,
           int indent) {
    const Tag tag = *object;
    const char* className = unit.Description().name;
    if (label) JAM_test_print_tag_start(tag, label, indent);
    if (JAM::Autotest::APIPrintEnabled(className)) {
        for (const PrintedProperty& property : print.properties) PrintProperty(unit, property, tag);
        // At any other nesting level the subobjects are left out.
        if (JAM::Autotest::m_subobjectNesting == 1)
            JAM_test_print_subobjects_of_object(object, label, 0);
        JAM_test_print_tag_of_class(tag, print.printedSuperclass, nullptr, 0);
        if (print.componentBuilder) JAM_test_print_tag_of_class(tag, kComponentBuilder, nullptr, 0);
    }
    JAM_test_print_call_custom_print_fn(object, label, className);
    // Paired with the start call through the same test, so a null label writes neither.
    if (label) JAM_test_print_tag_end();
}

}  // namespace Orvik::Table::Journal
