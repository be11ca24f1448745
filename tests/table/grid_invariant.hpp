/*
 * Walks a table from the outside in and returns a gtest result that names the first rule found
 * broken. Columns come first, then body rows against columns, header rows, sections with their
 * shadow rows, and last the arrays the caller says were removed. The order matters, because later
 * steps index and dereference without checking what earlier steps have already proved. Tags are
 * turned into objects only to read their stored attributes, and the table is left unchanged.
 */
#pragma once
// The sharing invariant of a table's grid, checked through the stored attributes alone so that
// it does not trust the operations it is used to test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_array.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"

namespace GridInvariant {

// The pointer form of dynamic_cast gives null when the object is of another type, so a wrong tag
// becomes a value the caller can test instead of an exception.
inline const Orvik::TABNOT_array* ArrayOf(Tag tag) {
    return dynamic_cast<const Orvik::TABNOT_array*>(TAG_ask_pointer_of_tag(tag));
}

// Item j of body row i is item i of column j; every row and column index equals its position;
// every header row has one cell per column, of its own; every section lists every column in
// order with one header-line triple per column; every shadow row of a section has one shadow
// cell per column, each repeating the header cell of its column; each of `removed` has index -2.
inline ::testing::AssertionResult Holds(
    const Orvik::TABNOT* table, std::initializer_list<const Orvik::TABNOT_array*> removed = {}) {
    // The result is returned at once, so a broken table reports one violation and no later check
    // runs on data that has already failed.
    const auto fail = [](const std::string& what) { return ::testing::AssertionFailure() << what; };
    const auto& rows = table->att_rows();
    const auto& cols = table->att_cols();
    // Once this loop has passed, each column is known to be an array with rows.size() items. The
    // loops below rely on that when they dereference ArrayOf(cols[j]) and read item i without a
    // test.
    for (std::size_t j = 0; j < cols.size(); ++j) {
        const Orvik::TABNOT_array* col = ArrayOf(cols[j]);
        if (!col) return fail("column " + std::to_string(j) + " is not an array");
        if (col->att_vla_index() != static_cast<int>(j))
            return fail("column " + std::to_string(j) + " has index " +
                        std::to_string(col->att_vla_index()));
        if (col->att_items().size() != rows.size())
            return fail("column " + std::to_string(j) + " has " +
                        std::to_string(col->att_items().size()) + " cells for " +
                        std::to_string(rows.size()) + " rows");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Orvik::TABNOT_array* row = ArrayOf(rows[i]);
        if (!row) return fail("row " + std::to_string(i) + " is not an array");
        if (row->att_vla_index() != static_cast<int>(i))
            return fail("row " + std::to_string(i) + " has index " +
                        std::to_string(row->att_vla_index()));
        // This has to come before the cell loop, which reads items up to cols.size() - 1.
        if (row->att_items().size() != cols.size())
            return fail("row " + std::to_string(i) + " has " +
                        std::to_string(row->att_items().size()) + " cells for " +
                        std::to_string(cols.size()) + " columns");
        for (std::size_t j = 0; j < cols.size(); ++j) {
            const Tag cell = row->att_items()[j];
            // Tested before the comparison, since a null tag in both the row and the column would
            // otherwise pass as a shared cell.
            if (cell == NULL_TAG)
                return fail("no cell at " + std::to_string(i) + "," + std::to_string(j));
            // Compares tags, so two separate cells with equal text do not count as shared. In a
            // grid of 2 rows and 3 columns, item 2 of row 1 must be the very tag that is item 1 of
            // column 2.
            if (ArrayOf(cols[j])->att_items()[i] != cell)
                return fail("row " + std::to_string(i) + " and column " + std::to_string(j) +
                            " hold different cells");
        }
    }
    for (std::size_t h = 0; h < table->att_header_rows().size(); ++h) {
        const Orvik::TABNOT_array* header = ArrayOf(table->att_header_rows()[h]);
        if (!header) return fail("header row " + std::to_string(h) + " is not an array");
        // A header row has no place among the body rows, so it carries the same -2 that removed
        // arrays must have.
        if (header->att_vla_index() != -2)
            return fail("header row " + std::to_string(h) + " has an index");
        if (header->att_items().size() != cols.size())
            return fail("header row " + std::to_string(h) + " has " +
                        std::to_string(header->att_items().size()) + " cells for " +
                        std::to_string(cols.size()) + " columns");
        // Header cell j is compared with the cells of column j, which hold body cells only: the
        // column loop fixed their number at rows.size(), with no room for header cells.
        for (std::size_t j = 0; j < cols.size(); ++j)
            for (const Tag cell : ArrayOf(cols[j])->att_items())
                if (cell == header->att_items()[j])
                    return fail("header row " + std::to_string(h) + " shares a cell with a column");
    }
    for (std::size_t s = 0; s < table->att_sections().size(); ++s) {
        const auto* section = dynamic_cast<const Orvik::TABNOT_section*>(
            TAG_ask_pointer_of_tag(table->att_sections()[s]));
        // Comparing whole vectors covers length, tags and order in one step.
        if (section->att_cols().ToVector() != cols.ToVector())
            return fail("section " + std::to_string(s) + " does not list the table's columns");
        // With 4 columns the list must hold 12 values.
        if (section->att_col_header_line_display().size() != 3 * cols.size())
            return fail("section " + std::to_string(s) + " has " +
                        std::to_string(section->att_col_header_line_display().size()) +
                        " header-line values for " + std::to_string(cols.size()) + " columns");
        for (const Tag rowTag : section->att_rows()) {
            const Orvik::TABNOT_array* row = ArrayOf(rowTag);
            if (!row) return fail("a row of section " + std::to_string(s) + " is not an array");
            // The first cell decides what kind of row this is. The size test keeps items[0] from
            // being read in an empty row, which then counts as having no shadow cell.
            const auto& items = row->att_items();
            const auto* first = items.size() > 0 ? dynamic_cast<const Orvik::TABNOT_shadow_cell*>(
                                                       TAG_ask_pointer_of_tag(items[0]))
                                                 : nullptr;
            // A section may list ordinary rows beside shadow rows; those, and empty rows, are
            // passed over here.
            if (!first) continue;
            const std::string where = "shadow row in section " + std::to_string(s);
            if (items.size() != cols.size())
                return fail(where + " has " + std::to_string(items.size()) + " cells for " +
                            std::to_string(cols.size()) + " columns");
            // The header row being repeated is found through the parent of the first shadow cell.
            // The candidates need no null test, because the header loop above has already returned
            // if one of them was not an array.
            const Orvik::TABNOT_array* header = nullptr;
            for (const Tag headerTag : table->att_header_rows()) {
                const Orvik::TABNOT_array* candidate = ArrayOf(headerTag);
                if (!candidate->att_items().empty() &&
                    candidate->att_items()[0] == first->att_shadow_parent())
                    header = candidate;
            }
            if (!header) return fail(where + " repeats no header row");
            // Cell 0 matches by the way the header was chosen, so the real test starts at cell 1:
            // a row that mixes the cells of two header rows fails at the first one that strays.
            // Reading header item j is in range because header rows were shown to have cols.size()
            // items.
            for (std::size_t j = 0; j < cols.size(); ++j) {
                const auto* shadow = dynamic_cast<const Orvik::TABNOT_shadow_cell*>(
                    TAG_ask_pointer_of_tag(items[j]));
                if (!shadow || shadow->att_shadow_parent() != header->att_items()[j])
                    return fail(where + ": cell " + std::to_string(j) +
                                " does not repeat the header cell of its column");
            }
        }
    }
    // The caller's pointers are used directly, so these arrays must still exist after their
    // removal from the table. With the default empty list nothing is checked.
    for (const Orvik::TABNOT_array* array : removed)
        if (array->att_vla_index() != -2)
            return fail("a removed array has index " + std::to_string(array->att_vla_index()));
    return ::testing::AssertionSuccess();
}

}  // namespace GridInvariant
