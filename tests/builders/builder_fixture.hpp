/*
 * Gives each builder test a new inch part, made both work part and current part, with known table
 * defaults. SetUp runs the base fixture first, then creates the part, then sets the defaults; a
 * test adds a sheet or a section builder when it needs one.
 */
#pragma once
// An inch work part with the shipped table defaults, and builders made in it.
#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "lusmere/pman.hpp"
#include "molvane/drawing.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/table_cell_style_builder.hpp"
#include "table/no/ind/table_section_builder.hpp"
#include "table/no/ind/table_section_style_builder.hpp"
#include "table/no/ind/table_style_builder.hpp"
#include "table/no/ind/tabular_note_style_builder.hpp"

class BuilderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("builders", PART_UNITS_INCH);
        CONTEXT_set_work_part(part);
        RM_set_current_part(part);
        // The defaults are fixed here so that expected values in tests do not hang on the settings
        // of the machine.
        cdUI_set_default_for_test("Drafting_tabnoteCellFormat", CDUI_OPTION, 1);
        cdUI_set_default_for_test("Drafting_tabnoteCellHorizJust", CDUI_OPTION, 1);
        cdUI_set_default_for_test("Drafting_tabnoteCellVertJust", CDUI_OPTION, 2);
        cdUI_set_default_for_test("Drafting_tabnoteSectionHeaderLocation", CDUI_OPTION, 1);
        cdUI_set_default_for_test("Drafting_tabnoteSectionOverflowDirection", CDUI_OPTION, 2);
        cdUI_set_default_for_test("Drafting_tabnoteSectionAttachPoint", CDUI_OPTION, 1);
        cdUI_set_length_default_for_test("Drafting_tabnoteSectionOverflowSpacing", 2, 0.5);
    }

    // An 8.5 x 11 inch sheet, current.
    Tag MakeSheet(int units = DWG_UNITS_INCH, double height = 8.5, double width = 11) {
        // The array takes height before width, so the standard arguments give a sheet wider than
        // it is tall.
        const double size[2] = {height, width};
        const double scale[2] = {1, 1};
        const Tag sheet = DWG_create_drawing_no_display("SHEET 1", size, scale, units, 1);
        // The sheet is created without display, so it is made current in a separate step.
        DWG_set_current_drawing(sheet);
        return sheet;
    }

    Orvik::Table::TableSectionBuilder* NewSectionBuilder(Tag section = NULL_TAG) {
        // Exactly one of the two tags is passed: the section alone when one is given, otherwise
        // the part with a null section.
        return Orvik::Table::TableSectionBuilderFactory::Create(section ? NULL_TAG : part, section);
    }

    Tag part = NULL_TAG;
};
