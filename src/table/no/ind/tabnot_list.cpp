// Table listings as padded, comma- or tab-separated text or as an HTML page.
#include "table/no/ind/tabnot_list.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "hostrel/part_file.hpp"
#include "oskaline/listwin.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_legacy.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "zentrak/error.hpp"
#include "zentrak/user_name.hpp"

namespace {

using namespace Orvik;

// Widths are compared by absolute value, so -0.0000005 counts as zero as well, while 0.00001 is a
// real width.
constexpr double kZeroWidth = 1e-6;
constexpr std::string_view kFixupMark = "<Z1><Z>";

// Takes UTF-8. The returned string is built before the temporary text is released, so it owns its
// bytes.
std::string Locale(const std::string& utf8) {
    const TEXT_owned_t text(TEXT_create(utf8.c_str()));
    return TEXT_ask_locale_string(text.get());
}

// Text that goes between HTML tags: it must not open elements or entities of its own.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands written here are not escaped again: "a<b&c"
    // becomes "a&lt;b&amp;c".
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// A separated field that would be split or misread is quoted, its quotes doubled.
std::string SeparatedField(const std::string& field, int format) {
    const char separator = format == TABNOT_OUTPUT_COMMA_SEPARATED ? ',' : '\t';
    // A comma forces quotes only in comma format and a tab only in tab format. Line feeds need no
    // test because Lines has already split the text at them. In comma format, 5" pipe, steel comes
    // out as "5"" pipe, steel".
    const bool quote =
        field.find_first_of(std::string{separator, '"', '\r'}) != std::string::npos ||
        (!field.empty() && (field.front() == ' ' || field.front() == '\t'));
    if (!quote) return field;
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The result has at least one entry: an empty text gives one empty line, and "a\nb\n" gives "a",
// "b" and "". Carriage returns stay in the lines, which is why SeparatedField looks for them.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Does one listing of one table. Table and file are borrowed and must outlive the writer; the one
// thing it has to give back is the listing window that Open may have opened.
class Writer {
public:
    Writer(const TABNOT* table, int location, std::FILE* file, int format)
        : m_table(table), m_location(location), m_file(file), m_format(format) {}
    // Reached with the flag still set only when Run was left before Close, for instance by an
    // exception while a row was being evaluated.
    ~Writer() {
        if (m_windowOpen) BASE_LISTWIN_close_device();
    }
    // A copy would carry the open flag along and close the window a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Run() {
        Open();
        // The flag flips after each row, header rows included, so the body carries on the header's
        // alternation: after one header row the first body row gets false. Only the HTML output
        // uses it.
        bool alternate = true;
        for (int i = 0; i < m_table->ask_nm_header_rows(); ++i) {
            WriteRow(m_table->ask_ith_header_row(i), true, alternate);
            alternate = !alternate;
        }
        for (int i = 0; i < m_table->ask_nm_rows(); ++i) {
            WriteRow(m_table->ask_ith_row(i), false, alternate);
            alternate = !alternate;
        }
        Close();
    }

private:
    void Put(const std::string& text) {
        // The stream's error flag is sticky, so a failure that an earlier buffered write left
        // behind is noticed here too. The window output does not come through here, as its file
        // may be null.
        if (std::fputs(text.c_str(), m_file) == EOF || std::ferror(m_file))
            GM_RAISE(TABNOT_LIST_ERR_WRITE, "the listing file refused a write");
    }

    // A position past the last column has no width to test and is not treated as hidden, so a row
    // longer than the column list still shows its extra cells.
    bool ZeroWidth(int position) const {
        const TABNOT_col* col =
            position < m_table->ask_nm_cols() ? m_table->ask_ith_col(position) : nullptr;
        return col && std::abs(col->ask_width()) < kZeroWidth;
    }

    void Open() {
        if (m_location == TABNOT_OUTPUT_LISTING_WINDOW) {
            BASE_LISTWIN_open_device();
            // Set only after the device has opened, so a failed opening is not followed by a
            // close.
            m_windowOpen = true;
        }
        if (m_location == TABNOT_OUTPUT_HTML_FILE) {
            const bool partsList = dynamic_cast<const PLIST*>(m_table) != nullptr;
            // The name is converted first and escaped afterwards, so the escaping works on the
            // very bytes that go into the page.
            const std::string file =
                HtmlEscaped(Locale(PART_ask_filename_of_part(m_table->GetOwningPart())));
            Put("<HTML>\n");
            Put("<HEAD>\n");
            Put(std::string("<TITLE>Brondel ") + (partsList ? "Parts List" : "Tabular Note") +
                " from part " + file + "</TITLE>\n");
            Put("</HEAD>\n\n");
            Put("<BODY>\n");
            const UString name = OM::UserObjectName::Get(m_table->GetTag());
            if (!name.empty())
                Put("<CENTER><FONT SIZE=\"+1\"><B>" + HtmlEscaped(Locale(name.utf8_str())) +
                    "</B></FONT></CENTER>\n");
            Put("    <TABLE BORDER=\"1\" WIDTH=\"100%\" CELLPADDING=\"5\" CELLSPACING=\"0\">\n");
            return;
        }
        // Window and text file both get here, whatever the format; HTML has returned, as the
        // browser lays out its columns. Zero-width columns keep their entry, so that a cell's
        // position in its row can index the widths directly.
        m_widths.assign(static_cast<std::size_t>(m_table->ask_nm_cols()), 0);
        for (int j = 0; j < m_table->ask_nm_cols(); ++j) {
            const TABNOT_col* col = m_table->ask_ith_col(j);
            std::size_t& width = m_widths[static_cast<std::size_t>(j)];
            // Keeps the largest character count seen in the column: texts of 4, 9 and 6 characters
            // give 9. Null cells leave it alone.
            const auto widen = [&width](const TABNOT_cell* cell) {
                if (!cell) return;
                const TEXT_owned_t text(cell->ask_eval_string());
                width = std::max(width, TEXT_count_characters(text.get()));
            };
            for (int h = 0; h < m_table->ask_nm_header_rows(); ++h) {
                const TABNOT_row* header = m_table->ask_ith_header_row(h);
                // A header row may hold fewer cells than the table has columns.
                if (j < header->ask_nm_cells()) widen(header->ask_ith_cell(j));
            }
            for (int i = 0; i < col->ask_nm_items(); ++i) widen(col->ask_ith_item(i));
        }
    }

    void Close() {
        if (m_windowOpen) {
            // Cleared before the call, so that the destructor does not close the device again,
            // even if closing fails with an exception.
            m_windowOpen = false;
            BASE_LISTWIN_close_device();
        }
        if (m_location == TABNOT_OUTPUT_HTML_FILE) {
            Put("    </TABLE>\n");
            Put("</BODY>\n");
            Put("</HTML>\n");
        }
    }

    bool Skipped(const TABNOT_row* row) const {
        // Only locked rows can drop out. A locked parts list row without members still shows if it
        // was added by hand, unless it was also removed by hand.
        if (const auto* partsListRow = dynamic_cast<const PLIST_row*>(row)) {
            return partsListRow->is_locked() &&
                   ((partsListRow->ask_nm_members() == 0 && !partsListRow->is_manual()) ||
                    partsListRow->is_manually_removed());
        }
        // The exact class is asked for, so in a table of a derived class a row that is no parts
        // list row is not skipped.
        return OM::IsExactClass(m_table, TABNOTClassId) && row->IsLocked() &&
               row->IsManuallyRemoved();
    }

    // The cell's text as listed, UTF-8.
    std::string ListedText(const TABNOT_cell* cell, bool html) const {
        TEXT_owned_t text(cell->ask_eval_string());
        std::string utf8 = TEXT_convert_to_utf8(text.get());
        // A text that still holds a '<' after the first evaluation is evaluated once more through
        // the cell; others skip that work.
        if (utf8.find('<') != std::string::npos) {
            utf8 = cell->EvaluateString(UString(), UString(utf8)).utf8_str();
            // The ASCII test and the fixup below read this object, not the string, so the two must
            // be kept in step.
            text.reset(TEXT_create(utf8.c_str()));
        }
        // HTML text goes through the fixup in any case, plain listings only when the text is
        // ASCII. A text that is "M8<Z1><Z>a" at this point is listed as "M8".
        if (html || TEXT_is_ascii(text.get())) {
            const TEXT_owned_t fixed(TABNOT_fixup_string(text.get()));
            utf8 = TEXT_convert_to_utf8(fixed.get());
        }
        return utf8;
    }

    void WriteRow(const TABNOT_row* row, bool header, bool alternate) {
        if (!row || Skipped(row)) return;
        if (m_location == TABNOT_OUTPUT_HTML_FILE) {
            WriteHtmlRow(row, header, alternate);
            return;
        }
        // Hidden and null cells get no entry, so an index here is not a column position; each
        // field therefore carries its own width.
        struct Field {
            std::size_t width;
            std::vector<std::string> lines;
        };
        std::vector<Field> fields;
        std::size_t lineCount = 0;
        for (int i = 0; i < row->ask_nm_cells(); ++i) {
            const TABNOT_cell* cell = row->ask_ith_cell(i);
            if (!cell || ZeroWidth(i)) continue;
            const std::size_t width = static_cast<std::size_t>(i) < m_widths.size()
                                          ? m_widths[static_cast<std::size_t>(i)]
                                          : 0;
            fields.push_back({width, Lines(ListedText(cell, false))});
            lineCount = std::max(lineCount, fields.back().lines.size());
        }
        // Cells of several lines are set side by side: "a\nb" next to "c" gives two output lines,
        // the second with "b" and an empty field. A row without listed cells has a line count of 0
        // and writes nothing.
        for (std::size_t k = 0; k < lineCount; ++k) {
            std::string line;
            for (const Field& field : fields) {
                const std::string utf8 = k < field.lines.size() ? field.lines[k] : std::string();
                std::string shown = Locale(utf8);
                if (m_format == TABNOT_OUTPUT_PADDED) {
                    const TEXT_owned_t text(TEXT_create(utf8.c_str()));
                    // Characters are counted on the UTF-8 text, since the byte length of the
                    // converted string would misalign columns with multi-byte characters.
                    const std::size_t count = TEXT_count_characters(text.get());
                    // The listed text can be longer than the one Open measured, as it may have
                    // been evaluated again; without the test the unsigned subtraction would wrap
                    // to a huge padding.
                    if (count < field.width) shown.append(field.width - count, ' ');
                    line += shown;
                    line += "     ";
                } else {
                    line += SeparatedField(shown, m_format);
                    line += m_format == TABNOT_OUTPUT_COMMA_SEPARATED ? ", " : "\t";
                }
            }
            if (m_location == TABNOT_OUTPUT_LISTING_WINDOW)
                base_ListWin_OutputLine(line.c_str());
            else
                Put(line + "\n");
        }
    }

    void WriteHtmlRow(const TABNOT_row* row, bool header, bool alternate) {
        bool opened = false;
        for (int i = 0; i < row->ask_nm_cells(); ++i) {
            const TABNOT_cell* cell = row->ask_ith_cell(i);
            if (!cell || ZeroWidth(i)) continue;
            if (!opened) {
                Put(std::string("        <TR BGCOLOR=\"") +
                    (header      ? "#FFFFFF"
                     : alternate ? "#FFCCCC"
                                 : "#CCCCFF") +
                    "\">\n");
                opened = true;
            }
            WriteHtmlCell(cell);
        }
        Put("        </TR>\n");
    }

    void WriteHtmlCell(const TABNOT_cell* cell) {
        // The spans of the merge parent cover this place; a cell of its own would push the rest of
        // the row to the right.
        if (cell->is_merge_child()) return;
        int colspan = 1;
        int rowspan = 1;
        if (cell->is_merge_parent()) {
            const TABNOT_row* row = cell->ask_row();
            const TABNOT_col* col = cell->ask_col();
            // Only children in the parent's own row or column count, so a 2 by 2 block with three
            // children gives 2 and 2: the diagonal child adds to neither.
            for (const TABNOT_cell* child : cell->ask_merged_cell_children()) {
                if (!child) continue;
                if (child->ask_row() == row && child->ask_col() != col) ++colspan;
                if (child->ask_col() == col && child->ask_row() != row) ++rowspan;
            }
        }
        Table::Note::HeldCellPrefs prefs;
        cell->ask_prefs(&prefs.record);
        const char* align = prefs.record.horiz_just == 2   ? "ALIGN=\"CENTER\""
                            : prefs.record.horiz_just == 3 ? "ALIGN=\"RIGHT\""
                                                           : "ALIGN=\"LEFT\"";
        const char* valign = prefs.record.vert_just == 2 ? "VALIGN=\"CENTER\"" : "VALIGN=\"TOP\"";
        Put("            <TD COLSPAN=\"" + std::to_string(colspan) + "\", ROWSPAN=\"" +
            std::to_string(rowspan) + "\", " + align + " " + valign + ">\n");
        // Escaping has to come last, because ListedText looks for a literal '<' both to evaluate
        // again and to find the fixup mark.
        Put("                " + HtmlEscaped(Locale(ListedText(cell, true))) +
            (m_format == TABNOT_OUTPUT_COMMA_SEPARATED ? "," : "") + "<BR>\n");
        Put("            </TD>\n");
    }

    const TABNOT* m_table;
    int m_location;
    std::FILE* m_file;
    int m_format;
    // Indexed by column position; stays empty for HTML.
    std::vector<std::size_t> m_widths;
    bool m_windowOpen = false;
};

}  // namespace

// The arguments are checked before the table, so a bad location or format is reported even when
// the table is null; a null table with good arguments lists nothing.
void TABNOT_list(const Orvik::TABNOT* table, int location, std::FILE* file, int format) {
    if (location < TABNOT_OUTPUT_LISTING_WINDOW || location > TABNOT_OUTPUT_HTML_FILE)
        GM_INTERNAL("Invalid output location type %d", location);
    if (format < TABNOT_OUTPUT_PADDED || format > TABNOT_OUTPUT_TAB_SEPARATED)
        GM_RAISE(TABNOT_LIST_ERR_BAD_FORMAT, "invalid listing format %d", format);
    if (location != TABNOT_OUTPUT_LISTING_WINDOW && !file)
        GM_RAISE(TABNOT_LIST_ERR_NO_FILE, "listing to a file without a file");
    if (!table) return;
    Writer(table, location, file, format).Run();
}

// The caller owns the result. A mark at the very start gives an empty text.
TEXT_s* TABNOT_fixup_string(const TEXT_s* text) {
    const std::string utf8 = TEXT_convert_to_utf8(text);
    const std::size_t mark = utf8.find(kFixupMark);
    return TEXT_create(mark == std::string::npos ? utf8.c_str() : utf8.substr(0, mark).c_str());
}
