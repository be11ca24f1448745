/*
 * Carries the size, position and texts of a table as plain values to the code that builds it.
 * TabularNoteData is fixed once constructed, while TableCreationData can be filled by its
 * constructor or changed later one field at a time. No value is checked here and no field adjusts
 * another, so the counts and the number of texts agree only if the caller keeps them in step.
 */
#pragma once
#include <vector>

#include "trivex/math.hpp"
#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Table {

// What the section builder hands to the table factory.
class TabularNoteData {
public:
    TabularNoteData(double rowHeight, double columnWidth, int rows, int columns,
                    const Math::Point3& origin)
        : m_rowHeight(rowHeight),
          m_columnWidth(columnWidth),
          m_rows(rows),
          m_columns(columns),
          m_origin(origin) {}
    double GetRowHeight() const { return m_rowHeight; }
    double GetColumnWidth() const { return m_columnWidth; }
    int GetNumRows() const { return m_rows; }
    int GetNumColumns() const { return m_columns; }
    // The pointer leads into this object: it is not null, and it dangles once the object is gone.
    const Math::Point3* GetOrigin() const { return &m_origin; }

private:
    double m_rowHeight;
    double m_columnWidth;
    int m_rows;
    int m_columns;
    Math::Point3 m_origin;
};

// A table as callers outside the library describe it: its size, its texts row by row, and
// where it goes.
class TableCreationData {
public:
    TableCreationData() = default;
    TableCreationData(int rows, int columns, std::vector<UString> texts, const Math::Point3& origin,
                      int alignment, Tag view)
        : m_rows(rows),
          m_columns(columns),
          m_texts(std::move(texts)),
          m_origin(origin),
          m_alignment(alignment),
          m_view(view) {}
    TableCreationData(const TableCreationData&) = default;
    TableCreationData& operator=(const TableCreationData&) = default;
    virtual ~TableCreationData() = default;

    int GetNumRows() const { return m_rows; }
    // Changes the count alone: raising 2 rows to 3 in a table of 3 columns leaves the 6 texts as
    // they were.
    void SetNumRows(int rows) { m_rows = rows; }
    int GetNumColumns() const { return m_columns; }
    void SetNumColumns(int columns) { m_columns = columns; }
    const Math::Point3& GetOrigin() const { return m_origin; }
    void SetOrigin(const Math::Point3& origin) { m_origin = origin; }
    int GetAlignmentPosition() const { return m_alignment; }
    void SetAlignmentPosition(int alignment) { m_alignment = alignment; }
    Tag GetView() const { return m_view; }
    void SetView(Tag view) { m_view = view; }
    // Refers to the record's own vector, so a later SetCellText changes what a held reference
    // shows.
    const std::vector<UString>& GetCellText() const { return m_texts; }
    void SetCellText(const std::vector<UString>& texts) { m_texts = texts; }

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<UString> m_texts;
    Math::Point3 m_origin{0, 0, 0};
    int m_alignment = 1;
    Tag m_view = NULL_TAG;
};

// One section of a table when its rows are dealt out again.
struct TableSectionData {
    Tag view = NULL_TAG;
    Math::Point3 origin{0, 0, 0};
    int attachPoint = 1;
    int numberOfRows = 0;
};

}  // namespace Orvik::Table
