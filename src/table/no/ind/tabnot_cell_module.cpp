// Cell-module functions: corner cells, merge command, spreadsheet formula conversion, complex
// texts and the information listing of cell preferences.
#include "table/no/ind/tabnot_cell_module.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostrel/update.hpp"
#include "orlith/info.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_legacy.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "yarrowby/font.hpp"
#include "yarrowby/spreadsheet.hpp"

using Orvik::TABNOT_cell;

namespace {

// Supports commands on table note cells: it puts two picked cells in corner order, merges a set of
// cells, rewrites spreadsheet formulas as text references, tests whether a text is more than one
// reference or number, and lists cell preferences. The functions keep no state between calls; each
// works from its arguments and the table objects reached through them. The first group of helpers
// parses formulas; the rest turn preference codes into words for the listing, whose lines are all
// added at the level below. Merging is the one operation here that changes a table, and it runs
// its own checks before it asks the parent cell to take the others.
constexpr int kLevel = 3;

// --- Spreadsheet formulas --------------------------------------------------------------------

bool HoldsReferenceMarks(std::string_view text) {
    return text.find_first_of("<>@") != std::string_view::npos;
}

// The quoted text that starts at `at` (a quote); moves past its closing quote. Nothing when it
// does not close or holds a character that would end a reference early.
std::optional<std::string> QuotedAt(std::string_view text, std::size_t* at) {
    // On success the position lands just past the closing quote; on failure it is left alone. In
    // EXPRVAL("len") it enters as 8, the closing quote is at 12, the result is len and the
    // position becomes 13. There is no escape for a quote inside the text: the next quote closes
    // it.
    if (*at >= text.size() || text[*at] != '"') return std::nullopt;
    const std::size_t close = text.find('"', *at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string quoted(text.substr(*at + 1, close - *at - 1));
    // These characters delimit the references built from this text, so one inside a name would
    // change where the reference ends. An empty quoted text passes and comes back as an empty
    // string, not as nothing.
    if (HoldsReferenceMarks(quoted)) return std::nullopt;
    *at = close + 1;
    return quoted;
}

// Just the two given spellings match; a mixed one such as Exprval is not recognised and the
// conversion ends in null.
bool StartsWithEither(std::string_view text, std::string_view upper, std::string_view lower) {
    return text.starts_with(upper) || text.starts_with(lower);
}

// --- Information listing ---------------------------------------------------------------------

const char* FormatName(int format) {
    static constexpr const char* kNames[] = {"Text",
                                             "##02Number",
                                             "##02Number",
                                             "##45General",
                                             "Currency",
                                             "Comma",
                                             "Half Size Fraction",
                                             "Three Quarter Size Fraction",
                                             "Full Size Fraction",
                                             "Percent",
                                             "Degrees/Minutes/Seconds",
                                             "Hexadecimal",
                                             "Logic",
                                             "Date (dd-mm-yy)",
                                             "Date (dd-mm)",
                                             "Date (mm-yy)",
                                             "Date (mm-dd-yy)",
                                             "Date (yy-mm-dd)",
                                             "Date (yyyy-mm-dd)",
                                             "Date (dd.mm.yy)",
                                             "Time (hh:mm)",
                                             "Time (hh:mm:ss)",
                                             "Hidden",
                                             "Custom"};
    // Codes start at 1, so code 1 reads entry 0 and code 24 the last entry. The range test must
    // change together with the table, or the index runs past it.
    return format >= 1 && format <= 24 ? kNames[format - 1] : "Unknown";
}

const char* ZeroName(int zero) {
    switch (zero) {
        case 0: return "Zero (0)";
        case 1: return "Dash (-)";
        case 2: return "Empty (display nothing)";
        default: return "Unknown";
    }
}

// Both codes run from 1 to 3: vertical 2 with horizontal 3 reads entry [1][2], "Middle Right".
// Outside that range the answer is null rather than "Unknown", and the listing then leaves the
// line out.
const char* AlignmentName(int vertical, int horizontal) {
    static constexpr const char* kNames[3][3] = {{"Top Left", "Top Center", "Top Right"},
                                                 {"Middle Left", "Middle Center", "Middle Right"},
                                                 {"Bottom Left", "Bottom Center", "Bottom Right"}};
    if (vertical < 1 || vertical > 3 || horizontal < 1 || horizontal > 3) return nullptr;
    return kNames[vertical - 1][horizontal - 1];
}

const char* DensityName(int density) {
    switch (density) {
        case 0: return "##77Normal";
        case 1: return "##01Heavy";
        case 2: return "##30Thin";
        case 3: return "Entity";
        default: return "Unknown";
    }
}

const char* LineFontName(int font) {
    static constexpr const char* kNames[] = {"Invisible",   "##69Solid",     "Dashed",
                                             "Phantom",     "Centerline",    "Dotted",
                                             "Long Dashed", "Dotted Dashed", "Entity"};
    // Unlike the format and fit method codes, line fonts count from 0, so the code is the index
    // itself.
    return font >= 0 && font <= 8 ? kNames[font] : "Unknown";
}

const char* FitMethodName(int method) {
    static constexpr const char* kNames[] = {
        "Overwrite Border", "Auto Size Text Width", "##05Wrap",         "Abbreviate",
        "Remove Spaces",    "Auto Size Row",        "Auto Size Column", "Truncate"};
    return method >= 1 && method <= 8 ? kNames[method - 1] : "Unknown";
}

// The value -1 is answered here and never reaches the colour lookup. The result is a string by
// value, so a caller may use its characters only within the statement that makes the call.
std::string ColorName(int color) { return color == -1 ? "Entity" : COLOR_ask_color_label(color); }

// The caller supplies the negative wording because the lines of the listing use different texts
// for it.
const char* YesNo(bool yes, const char* no) { return yes ? "Yes" : no; }

void AddText(ANNOT_INFO_data_t* info, const char* label, const TEXT_s* text) {
    const std::string value = TEXT_convert_to_utf8(text);
    ANNOT_INFO_add_info_string(info, kLevel, label, value.empty() ? "(None)" : value.c_str());
}

// The array holds colour, font and width of one line, picked by the TABNOT_CFW indices. The labels
// are kept in named strings so that their characters stay valid during the calls.
void AddLine(ANNOT_INFO_data_t* info, const char* where, const int cfw[3]) {
    const std::string color = std::string("Color of Line ") + where + ":";
    const std::string font = std::string("Font of Line ") + where + ":";
    const std::string density = std::string("Density of Line ") + where;
    ANNOT_INFO_add_info_string(info, kLevel, color.c_str(),
                               ColorName(cfw[TABNOT_CFW_COLOR]).c_str());
    ANNOT_INFO_add_info_string(info, kLevel, font.c_str(), LineFontName(cfw[TABNOT_CFW_FONT]));
    ANNOT_INFO_add_info_string(info, kLevel, density.c_str(), DensityName(cfw[TABNOT_CFW_WIDTH]));
}

}  // namespace

// Rows and columns are ordered independently, so the results can be cells other than the two
// passed in. Cells at row 3, column 1 and row 1, column 4 become row 1, column 1 and row 3, column
// 4.
void TABNOT_cell_order_cells(TABNOT_cell** first, TABNOT_cell** second) {
    if (!first || !second || !*first || !*second) return;
    Orvik::TABNOT_row* rowA = (*first)->ask_row();
    Orvik::TABNOT_row* rowB = (*second)->ask_row();
    Orvik::TABNOT_col* colA = (*first)->ask_col();
    Orvik::TABNOT_col* colB = (*second)->ask_col();
    if (!rowA || !rowB || !colA || !colB || (*first)->ask_tabnote() != (*second)->ask_tabnote())
        return;
    if (rowB->compare(rowA) < 0) std::swap(rowA, rowB);
    if (colB->compare(colA) < 0) std::swap(colA, colB);
    TABNOT_cell* topLeft = TABNOT_ask_cell_at_row_col(rowA, colA);
    TABNOT_cell* bottomRight = TABNOT_ask_cell_at_row_col(rowB, colB);
    // Both corners must exist before either pointer is written, so the caller never gets one old
    // and one new cell.
    if (!topLeft || !bottomRight) return;
    *first = topLeft;
    *second = bottomRight;
}

int TABNOT_cell_merge_cells(TABNOT_cell* const* cells, int count) {
    if (count < 2 || !cells) return TABNOT_CELL_MERGE_TOO_FEW;
    // The whole list is tested for null first, since the code below dereferences the entries,
    // starting with the first.
    for (int i = 0; i < count; ++i) {
        if (!cells[i]) return TABNOT_CELL_MERGE_FAILED;
    }
    // The section of the first cell is the yardstick for the whole set: each cell either has a
    // shadow in it or has none.
    const Orvik::TABNOT_section* section = cells[0]->ask_section();
    Orvik::TABNOT* table = cells[0]->ask_tabnote();
    bool shadowed = false;
    bool plain = false;
    for (int i = 0; i < count; ++i) {
        if (cells[i]->ask_tabnote() != table) return TABNOT_CELL_MERGE_FAILED;
        (section && cells[i]->ask_shadow(section) ? shadowed : plain) = true;
    }
    // Shadowed and plain cells cannot share a set. With no section every cell counts as plain, so
    // this answer cannot occur.
    if (shadowed && plain) return TABNOT_CELL_MERGE_HEADER_MIX;
    for (int i = 0; i < count; ++i) {
        const auto* column = dynamic_cast<const Orvik::PLIST_col*>(cells[i]->ask_col());
        // The refusal needs both a parts list cell and a parts list column marked as key; an
        // ordinary cell or column fails its cast and passes.
        if (dynamic_cast<const Orvik::PLIST_cell*>(cells[i]) && column && column->is_key_column())
            return TABNOT_CELL_MERGE_KEY_COLUMN;
    }

    TABNOT_cell* parent = cells[0];
    for (int i = 0; i < count; ++i) {
        // The text handed out belongs to this function and is freed in each round, before the loop
        // can end. A text object with no characters counts as no text, so the search goes on.
        if (TEXT_s* text = cells[i]->ask_cell_text()) {
            const bool hasText = TEXT_ask_nm_chars(text) > 0;
            TEXT_free(text);
            if (hasText) {
                parent = cells[i];
                break;
            }
        }
    }
    // The full list is passed, the parent itself included.
    const int code = parent->add_merge_children(count, cells);
    // The code is a set of bits and the first match wins: if it reports both a bad shape and
    // another section, the caller hears about the shape. Any other nonzero code becomes the
    // general failure.
    if (code != 0) {
        if (code & TABNOT_MERGE_NOT_RECTANGLE) return TABNOT_CELL_MERGE_NOT_RECTANGLE;
        if (code & TABNOT_MERGE_OTHER_SECTION) return TABNOT_CELL_MERGE_OTHER_SECTION;
        if (code & TABNOT_MERGE_KEY_COLUMN) return TABNOT_CELL_MERGE_PARTS_LIST_KEY;
        return TABNOT_CELL_MERGE_FAILED;
    }
    if (dynamic_cast<Orvik::PLIST_cell*>(parent)) parent->erase();
    // Reached only after a successful merge; every refusal has returned by now, without an update
    // or redisplay.
    if (table) {
        TABNOT_log_for_edit_operation(table);
        UPDATE_do_update();
        TABNOT_display(table);
    }
    return TABNOT_CELL_MERGE_OK;
}

TEXT_s* TABNOT_cell_convert_ss_text_to_pmtext(const TEXT_s* text, int places) {
    if (!text) return nullptr;
    const std::string whole = TEXT_convert_to_utf8(text);
    std::string_view formula = whole;
    // Both marks are optional but are taken in this order, so "=@EXPRVAL(" and "EXPRVAL(" are read
    // alike, while "@=EXPRVAL(" keeps its "=" and is not recognised.
    if (formula.starts_with('=')) formula.remove_prefix(1);
    if (formula.starts_with('@')) formula.remove_prefix(1);
    if (StartsWithEither(formula, "EXPRVAL(\"", "exprval(\"")) {
        std::size_t at = std::string_view("EXPRVAL(").size();
        const std::optional<std::string> name = QuotedAt(formula, &at);
        if (!name || name->empty()) return nullptr;
        std::string reference = *name;
        // Only the part before the first "::" is quoted. With 2 places, the name a::b gives
        // <X2.2@"a"::b>, and a plain name len gives <X2.2@len>.
        if (const std::size_t scope = reference.find("::"); scope != std::string::npos)
            reference = "\"" + reference.substr(0, scope) + "\"" + reference.substr(scope);
        const std::string result =
            "<X" + std::to_string(places) + "." + std::to_string(places) + "@" + reference + ">";
        return TEXT_create(result.c_str());
    }
    if (StartsWithEither(formula, "ZTATTR(\"", "ztattr(\"")) {
        std::size_t at = std::string_view("ZTATTR(").size();
        std::optional<std::string> object = QuotedAt(formula, &at);
        if (!object) return nullptr;
        // Skips whatever stands between the two arguments, such as the comma and blanks, up to the
        // quote that opens the title.
        at = formula.find('"', at);
        if (at == std::string_view::npos) return nullptr;
        const std::optional<std::string> title = QuotedAt(formula, &at);
        if (!title) return nullptr;
        // An empty object leaves nothing between the W and the "@", so the object PART with the
        // title DESC gives <W@DESC>. Other capitalisations, such as Part, stay as object names.
        if (*object == "PART" || *object == "part") object->clear();
        const std::string result = "<W" + *object + "@" + *title + ">";
        return TEXT_create(result.c_str());
    }
    return nullptr;
}

bool TABNOT_cell_is_string_complex(const TEXT_s* text, bool numericTest) {
    const std::string whole = TEXT_convert_to_utf8(text);
    std::string_view trimmed = whole;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
    // Four characters are the shortest form, as in <X@>.
    if (trimmed.size() >= 4 && trimmed[0] == '<' &&
        std::string_view("XxWw").find(trimmed[1]) != std::string_view::npos) {
        // The first ">" after the "@" must be the last character. Thus "<X2.2@a>" is a single
        // reference, while "<X2.2@a> mm" or two references in a row go on to the numeric test.
        const std::size_t at = trimmed.find('@', 2);
        if (at != std::string_view::npos && trimmed.find('>', at) == trimmed.size() - 1)
            return false;
    }
    if (!numericTest) return false;
    // This runs over the untrimmed text, so blanks count too: "12.5" and an empty text are not
    // complex, but "-5" and " 12" are.
    for (const char c : whole) {
        if (!(c >= '0' && c <= '9') && c != '.') return true;
    }
    return false;
}

// The lines appear in the order of the calls. Both the listing and the preferences are used
// without a null test, so the caller must supply them.
void TABNOT_cell_output_info(ANNOT_INFO_data_t* info, const TABNOT_cell_prefs_t* prefs,
                             Tag fontTable) {
    ANNOT_INFO_add_info_string(info, kLevel, "Cell Format", FormatName(prefs->format));
    // Format 1 and formats 12 to 24 show no number of places; 2 to 11 do, and so does a code
    // outside the table, next to its "Unknown".
    if (!(prefs->format == 1 || (prefs->format >= 12 && prefs->format <= 24)))
        ANNOT_INFO_add_info_integer(info, kLevel, "Number of Places", prefs->precision);
    ANNOT_INFO_add_info_string(
        info, kLevel, "Evaluate as an Expression Formula:", YesNo(prefs->is_a_formula, "##165No"));
    ANNOT_INFO_add_info_string(info, kLevel,
                               "Method to Display Numeric Zero:", ZeroName(prefs->zero_display));
    ANNOT_INFO_add_info_string(info, kLevel, "Text Font",
                               ZTFONT_ask_font_name(prefs->text_font, fontTable).c_str());
    ANNOT_INFO_add_info_double(info, kLevel, "Text Height", prefs->text_height);
    ANNOT_INFO_add_info_double(info, kLevel, "Text Aspect Ratio", prefs->text_aspect_ratio);
    if (const char* alignment = AlignmentName(prefs->vert_just, prefs->horiz_just))
        ANNOT_INFO_add_info_string(info, kLevel, "Text Alignment", alignment);
    ANNOT_INFO_add_info_double(info, kLevel, "Text Angle", prefs->text_angle);
    ANNOT_INFO_add_info_double(info, kLevel, "Text Slant", prefs->text_slant);
    ANNOT_INFO_add_info_string(info, kLevel, "Text is Vertical",
                               YesNo(prefs->is_vertical, "##166No"));
    ANNOT_INFO_add_info_string(info, kLevel, "Text is Strikethru",
                               YesNo(prefs->strikethru, "##167No"));
    ANNOT_INFO_add_info_double(info, kLevel, "Text Line Space Factor:", prefs->line_space_factor);
    ANNOT_INFO_add_info_double(info, kLevel,
                               "Text Character Space Factor:", prefs->char_space_factor);
    ANNOT_INFO_add_info_string(info, kLevel, "Text Color:", ColorName(prefs->text_color).c_str());
    ANNOT_INFO_add_info_string(info, kLevel, "Text Density", DensityName(prefs->text_density));
    AddLine(info, "Below Cell", prefs->bottom_line_cfw);
    AddLine(info, "Right of Cell", prefs->right_line_cfw);

    std::string methods;
    // The stored count is clamped before it bounds the index: a negative count lists nothing, and
    // one that is too large stops at the maximum.
    const int count = std::clamp(prefs->nm_fit_methods, 0, TABNOT_MAX_FIT_METHODS);
    for (int i = 0; i < count; ++i) {
        // The separator goes before every name but the first, so methods 1 and 8 read "Overwrite
        // Border, Truncate".
        if (!methods.empty()) methods += ", ";
        methods += FitMethodName(prefs->fit_methods[i]);
    }
    ANNOT_INFO_add_info_string(info, kLevel,
                               "Fit Methods:", methods.empty() ? "##708None" : methods.c_str());

    // Sheet, row and column are listed only for a cell that refers to a spreadsheet; otherwise a
    // single negative line stands in their place.
    if (prefs->referenced_spreadsheet) {
        ANNOT_INFO_add_info_string(info, kLevel, "Spreadsheet Cell", "Yes");
        ANNOT_INFO_add_info_integer(info, kLevel, "Referenced Sheet of Spreadsheet",
                                    prefs->ss_sheet);
        ANNOT_INFO_add_info_integer(info, kLevel, "Spreadsheet Row", prefs->ss_row);
        ANNOT_INFO_add_info_integer(info, kLevel, "Spreadsheet Column", prefs->ss_col);
    } else {
        ANNOT_INFO_add_info_string(info, kLevel, "Spreadsheet Cell", "##165No");
    }
    AddText(info, "Prefix", prefs->prefix);
    AddText(info, "Suffix", prefs->suffix);
    AddText(info, "URL", prefs->url);
}
