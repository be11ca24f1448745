#pragma once
// Conversion of the report-based parts lists of the oldest releases into current parts lists.
#include <string>
#include <string_view>
#include <vector>

#include "table/no/ind/plist_prefs.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {
class PLIST;
class PLIST_row;
class TABNOT_col;
}  // namespace Orvik

// Raised for an old report whose records cannot make a parts list; nothing of it is converted.
inline constexpr int PLIST_ERR_BAD_OLD_REPORT = 1176202;

// Every old report of the work part becomes a parts list; the reports, their entries and (for a
// full conversion) their notes are logged for deletion.
void PLIST_convert_to_qj2();
// The new parts list, or null for a report without fields or members worth one.
Orvik::PLIST* PLIST_old_convert_report(Tag report);
bool PLIST_old_report_has_members(Tag report);
// The order of rows by the number of their key member's record in its report.
int PLIST_old_compare_rows(const Orvik::PLIST_row* a, const Orvik::PLIST_row* b);
// A per-column callback: the colour (an int) becomes the text colour of a parts-list column's
// cells; false for any other column.
bool PLIST_old_set_column_text_color(Orvik::TABNOT_col* column, void* color);

namespace Orvik::Table::PartsList::Old {

// What a field's format text says; missing pieces are empty.
struct FieldFormat {
    int horiz_just = 1;
    std::string prefix;
    std::string suffix;
    int format = 1;
    int precision = 0;
};
FieldFormat ParseFieldFormat(std::string_view frmt);

// The font header's width ratio and character gap, or the values without note for a header that
// is too short.
struct FontMetrics {
    double width_ratio = 1.0;
    double gap = 0.0;
};
FontMetrics MetricsOfHeader(const std::vector<std::uint8_t>& header, double gapFactor, double cs);

// The fit methods of the fit codes, and the compression mode they set (0 none).
struct FitList {
    std::vector<int> methods;
    int compression = 0;
};
FitList FitListOf(const std::vector<int>& codes, bool hasCompression, int ccsize);

// The symbol type of an ID-symbol mode.
int SymbolTypeOfIdMode(int idmode);
// The wrapped text of a cell whose evaluated string has `length` characters in a field of the
// width, or empty when the mode leaves it alone.
std::string CompressionPrefix(int mode, int cwidth, int length);

}  // namespace Orvik::Table::PartsList::Old
