#pragma once
// Spreadsheets of a part. Cells are addressed as the table engine addresses them: sheets and rows
// from 1, columns from 0 (column 0 is "A"). A cell holds a value or a formula ("=" then numbers,
// + - * / ^, parentheses, A1 references, EXPRVAL("name") over the part's expressions and
// ZTATTR("object","title") over user attributes, "PART" or "" naming the part), with a format, a
// precision, a font style (1 regular, 2 bold, 3 italic, 4 both) and a text effect (2 struck).
// Cells are attributes of the spreadsheet: undone, saved and loaded with it.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::Error {
inline constexpr int XS_ERR_BAD_CELL = 660101;  // a sheet, row or column out of range
}  // namespace Orvik::Error

inline constexpr int XS_MAX_SHEET = 255;
inline constexpr int XS_MAX_ROW = 1048576;
inline constexpr int XS_MAX_COL = 16383;
// References followed from one cell before the value is refused.
inline constexpr int XS_MAX_DEPTH = 256;

// Error texts a cell shows instead of a value.
inline constexpr const char* XS_ERROR_CYCLE = "#CYCLE!";
inline constexpr const char* XS_ERROR_NAME = "#NAME?";
inline constexpr const char* XS_ERROR_VALUE = "#VALUE!";
inline constexpr const char* XS_ERROR_DIV0 = "#DIV/0!";
inline constexpr const char* XS_ERROR_SYNTAX = "#SYNTAX!";
inline constexpr const char* XS_ERROR_DEPTH = "#DEPTH!";

struct XS_cell_style_t {
    int font_style = 1;
    int text_effect = 0;
};

namespace Orvik {

extern OM::ClassId XS_spreadsheetClassId;

class XS_spreadsheet : public OM::StorableObject {
public:
    XS_spreadsheet(int value, void* pointer) : OM::StorableObject(value, pointer) {}
    static OM::AttributeId is_stubAttId;
    static OM::AttributeId cellsAttId;
    static OM::AttributeId generationAttId;
    static OM::ClassRegistrant* Register();

    bool IsStub() const { return m_isStub; }
    void SetStub(bool stub);

    // Setting a cell recalculates what depends on it. A text beginning with "=" is a formula.
    void SetCell(int sheet, int row, int col, const std::string& content);
    void SetCellFormat(int sheet, int row, int col, int format, int precision);
    void SetCellStyle(int sheet, int row, int col, const XS_cell_style_t& style);
    // Empty for an empty cell.
    std::string AskCellContent(int sheet, int row, int col) const;
    // The value as shown: numbers with the precision's places for the number formats 2 and 3,
    // else as short as they read back; an error text where there is no value.
    std::string AskCellShown(int sheet, int row, int col) const;
    XS_cell_style_t AskCellStyle(int sheet, int row, int col) const;
    // Takes in what changed outside, such as expression values.
    void recalculate();
    int AskNmCells() const { return static_cast<int>(m_cells.size()); }

    struct Cell {
        int format = 0;
        int precision = 0;
        XS_cell_style_t style;
        std::string content;
    };

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    const std::unordered_map<std::uint64_t, std::size_t>& Index() const;
    std::optional<Cell> Find(int sheet, int row, int col) const;
    void Write(int sheet, int row, int col, const Cell& cell);

    bool m_isStub = false;
    std::vector<std::string> m_cells;  // one encoded cell each
    std::int32_t m_generation = 0;     // never repeats in a session, so undo finds its values
    // Session state, rebuilt when the generation it was made at is not the stored one.
    mutable std::int32_t m_indexGeneration = -1;
    mutable std::unordered_map<std::uint64_t, std::size_t> m_index;
    mutable std::int32_t m_valuesGeneration = -1;

    friend class XS_evaluator;
};

}  // namespace Orvik

// A spreadsheet in the part with the user name (none when null or empty).
Tag XS_create_spreadsheet(Tag part, const char* userName);
// The label of a colour number; "Color <n>" for one without a name.
std::string COLOR_ask_color_label(int color);
