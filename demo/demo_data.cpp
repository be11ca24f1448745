/*
 * Reads the demo table's text description into a Data, or throws a DataError naming the source
 * and, where there is one, the line. ReadData first collects the lines, which may come in any
 * order, then checks them against the number of columns in the header, and checks formulas last
 * because they may point at any row. The formula helpers share one word scanner, so finding
 * references and finding stray words cannot disagree about what an address is.
 */
#include "demo_data.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_fit_methods.hpp"

namespace Demo {

namespace {

// The format keywords of the data file, by format number from 1.
constexpr std::string_view kFormats[] = {
    "text",          "float",    "fixed",         "general",
    "monetary",      "comma",    "half_fraction", "three_quarter_fraction",
    "full_fraction", "percent",  "degrees",       "hex",
    "logic",         "date_dmy", "date_dm",       "date_my",
    "date_mdy",      "date_ymd", "date_y4md",     "date_dmy_dot",
    "time_hm",       "time_hms", "hidden",        "custom",
};
// A format's number is its index plus one, so the last name, "custom", must land on
// TABNOT_FORMAT_CUSTOM. This catches a name added or dropped, but not two names swapped.
static_assert(std::size(kFormats) == TABNOT_FORMAT_CUSTOM);

constexpr int kMaxPrecision = 15;
constexpr double kMaxWidth = 1000.0;  // millimetres; wider than any sheet

// The carriage return counts as blank because std::getline removes only the newline, so files with
// CRLF line ends read the same.
std::string Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Where an error is, so that every message names its place the same way.
class Place {
public:
    Place(const std::string& source, int line) : m_source(source), m_line(line) {}
    [[noreturn]] void Fail(const std::string& what) const {
        throw DataError(m_source + (m_line > 0 ? ":" + std::to_string(m_line) : "") + ": " + what);
    }

private:
    // Held by reference, so the source string must outlive the Place.
    const std::string& m_source;
    int m_line;
};

// Comma-separated fields; a field in double quotes may hold commas, and "" stands for a quote.
std::vector<std::string> SplitFields(std::string_view line, const Place& place) {
    // The result has at least one field, even for an empty line, which lets ReadData take the
    // front unchecked. A comma at the end adds an empty field: "row,1," gives "row", "1" and "".
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size()) place.Fail("a quoted field is not closed");
                if (line[at] == '"') {
                    // A doubled quote is tested before a closing one, so "5"" pipe" reads as 5"
                    // pipe.
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            // Blanks after the closing quote are dropped, while those inside the quotes are kept.
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
                ++at;
            if (at < line.size() && line[at] != ',')
                place.Fail("text follows a quoted field before the next comma");
        } else {
            // With no further comma, find answers npos; the minimum turns that into the end of the
            // line. A quote in the middle of an unquoted field is an ordinary character here.
            const std::size_t comma = std::min(line.find(',', at), line.size());
            field = Trim(line.substr(at, comma - at));
            at = comma;
        }
        fields.push_back(std::move(field));
        if (at >= line.size()) return fields;
        ++at;  // the comma
    }
}

// The whole text must be used up, so "12mm" fails, as do an empty text and a value out of range.
// std::from_chars ignores the locale and takes no leading blank or plus sign.
bool ReadNumber(const std::string& text, double* value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && stop == end && !text.empty();
}

// The field is a keyword and an optional precision: "fixed 2" gives format 3 with 2 places. An
// empty field leaves the column as it was.
void ReadFormat(const std::string& field, Column* column, const Place& place) {
    std::istringstream words(field);
    std::string name;
    std::string precision;
    std::string extra;
    words >> name >> precision >> extra;
    if (name.empty()) return;  // text
    const auto found = std::find(std::begin(kFormats), std::end(kFormats), name);
    if (found == std::end(kFormats))
        place.Fail("unknown format \"" + name + "\" of column \"" + column->name + "\"");
    column->format = static_cast<int>(found - std::begin(kFormats)) + 1;
    if (precision.empty()) return;
    // Refused here are "2.5" (stops at the point), "-1", "16" and anything after the precision,
    // such as "2 3".
    int places = -1;
    const char* end = precision.data() + precision.size();
    const auto [stop, error] = std::from_chars(precision.data(), end, places);
    if (error != std::errc() || stop != end || places < 0 || places > kMaxPrecision ||
        !extra.empty())
        place.Fail("format \"" + field + "\" of column \"" + column->name +
                   "\": the precision must be a whole number from 0 to " +
                   std::to_string(kMaxPrecision));
    column->precision = places;
}

void ReadFit(const std::string& field, Column* column, const Place& place) {
    std::istringstream words(field);
    int count = 0;
    for (std::string word; words >> word; ++count) {
        // Each word is parsed alone into fresh preferences, so a count other than 1 shows that
        // this very word was not understood and the message can name it.
        TABNOT_cell_prefs_t prefs{};
        TABNOT_cell_read_fit_methods(word.c_str(), &prefs);
        if (prefs.nm_fit_methods != 1)
            place.Fail("unknown fit method \"" + word + "\" of column \"" + column->name + "\"");
    }
    if (count > TABNOT_MAX_FIT_METHODS)
        place.Fail("column \"" + column->name + "\" has more than " +
                   std::to_string(TABNOT_MAX_FIT_METHODS) + " fit methods");
    // The field is stored as written; the parsing above serves only to check it.
    column->fit = field;
}

bool IsNumber(const std::string& value) {
    double number = 0.0;
    return ReadNumber(value, &number);
}

// Formulas may refer to cells of later rows, so they are checked once every row is read.
void CheckFormulas(const Data& data, const std::string& source) {
    // Needs rows already checked to have one value per column, since the references index straight
    // into them.
    for (const Row& row : data.rows) {
        for (const std::string& value : row.values) {
            if (!IsFormula(value)) continue;
            const Place place(source, row.line);
            // Function names and lower-case addresses such as "a1" are refused here too, because
            // they are words but not addresses.
            if (const std::string word = FirstNonAddressOf(value); !word.empty())
                place.Fail("formula \"" + value + "\" names \"" + word +
                           "\", which is not a cell address (a column letter and a row number "
                           "from 1)");
            for (const Reference& ref : ReferencesOf(value)) {
                const std::string address = AddressOf(ref);
                // Upper bounds are enough, as ForEachWord yields no negative index. With 3 columns
                // and 5 rows, D1 (column 3) and A6 (row index 5) are both outside.
                if (ref.column >= static_cast<int>(data.columns.size()) ||
                    ref.row >= static_cast<int>(data.rows.size()))
                    place.Fail("formula \"" + value + "\" refers to " + address +
                               ", which is outside the table");
                // A formula starts with '=' and so is no number: formulas cannot refer to other
                // formulas or to themselves, which rules out cycles.
                if (!IsNumber(data.rows[static_cast<std::size_t>(ref.row)]
                                  .values[static_cast<std::size_t>(ref.column)]))
                    place.Fail("formula \"" + value + "\" refers to " + address +
                               ", which is not a number");
            }
        }
    }
}

}  // namespace

// Quotes are already gone by now, so a quoted "=A1" is a formula as well.
bool IsFormula(const std::string& value) { return !value.empty() && value.front() == '='; }

namespace {

// Each whole word of the formula, and whether it is an address: one capital letter and a row
// number from 1, nothing else. Words that start with a digit are numbers.
template <class Visit>
void ForEachWord(const std::string& formula, Visit visit) {
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto word = [](char c) {
        // The cast matters: passing a negative char to std::isalnum is undefined.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    std::size_t i = 0;
    while (i < formula.size()) {
        if (!word(formula[i])) {
            ++i;
            continue;
        }
        // The word is taken to its full length before it is judged, so "AB1" is one word that is
        // no address, not an A followed by B1.
        std::size_t end = i;
        while (end < formula.size() && word(formula[end])) ++end;
        const std::string_view token(formula.data() + i, end - i);
        std::optional<Reference> ref;
        // A lone "A" is too short, and "A0" and "A01" fail on the leading zero.
        if (token.size() >= 2 && upper(token[0]) &&
            std::all_of(token.begin() + 1, token.end(), digit) && token[1] != '0') {
            // The letter and row become indexes from 0: "B12" gives column 1, row 11. A row number
            // too large for int leaves `ref` empty, so the word is reported as no address.
            int row = 0;
            const auto [stop, error] =
                std::from_chars(token.data() + 1, token.data() + token.size(), row);
            if (error == std::errc() && stop == token.data() + token.size())
                ref = Reference{token[0] - 'A', row - 1};
        }
        if (!digit(token[0])) visit(token, ref);
        i = end;
    }
}

}  // namespace

// References come in the order written and repeats are kept: "=A1+A1" gives two.
std::vector<Reference> ReferencesOf(const std::string& formula) {
    std::vector<Reference> refs;
    ForEachWord(formula, [&](std::string_view, const std::optional<Reference>& ref) {
        if (ref) refs.push_back(*ref);
    });
    return refs;
}

// An empty answer means that no such word was found, as a visited word has at least one character.
std::string FirstNonAddressOf(const std::string& formula) {
    std::string found;
    ForEachWord(formula, [&](std::string_view token, const std::optional<Reference>& ref) {
        if (!ref && found.empty()) found = token;
    });
    return found;
}

// The inverse of the reading above: column 1, row 11 gives "B12". It holds for columns 0 to 25,
// the single letters A to Z.
std::string AddressOf(const Reference& cell) {
    return std::string(1, static_cast<char>('A' + cell.column)) + std::to_string(cell.row + 1);
}

Data ReadData(std::istream& in, const std::string& source) {
    Data data;
    // These line numbers also tell whether the line was seen: lines count from 1, so 0 means not
    // yet.
    int titleLine = 0;
    int headerLine = 0;
    int widthLine = 0;
    int formatLine = 0;
    int fitLine = 0;
    std::vector<std::string> widths;
    std::vector<std::string> formats;
    std::vector<std::string> fits;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> rowLines;

    std::string text;
    // Blank and comment lines are counted too, so that messages give the line number an editor
    // shows.
    for (int number = 1; std::getline(in, text); ++number) {
        const Place place(source, number);
        // A cell text ends at a NUL on its way to the table: refuse it rather than cut the text.
        if (text.find('\0') != std::string::npos) place.Fail("a NUL character");
        const std::string trimmed = Trim(text);
        // Only a '#' at the start makes a comment; further along it is part of a field.
        if (trimmed.empty() || trimmed.front() == '#') continue;
        std::vector<std::string> fields = SplitFields(trimmed, place);
        const std::string kind = fields.front();
        fields.erase(fields.begin());
        struct Once {
            const char* kind;
            int* line;
            std::vector<std::string>* fields;
        };
        // The header has no field list because its names become columns at once; the others wait,
        // since their lines may come before the header.
        const Once once[] = {{"header", &headerLine, nullptr},
                             {"width", &widthLine, &widths},
                             {"format", &formatLine, &formats},
                             {"fit", &fitLine, &fits}};
        if (kind == "title") {
            if (titleLine)
                place.Fail("a second title (the first is on line " + std::to_string(titleLine) +
                           ")");
            if (fields.size() != 1)
                place.Fail("the title is one field (quote it if it has commas)");
            titleLine = number;
            data.title = fields.front();
            continue;
        }
        if (kind == "row") {
            // `rows` and `rowLines` grow together, so index i is the same row in both.
            rows.push_back(std::move(fields));
            rowLines.push_back(number);
            continue;
        }
        const auto found = std::find_if(std::begin(once), std::end(once),
                                        [&](const Once& o) { return kind == o.kind; });
        if (found == std::end(once))
            place.Fail("unknown line \"" + kind +
                       "\" (a line starts with title, header, width, format, fit or row)");
        // Tested before the number is stored, so a repeated line is refused and the first one's
        // number is still there for the message.
        if (*found->line)
            place.Fail("a second " + kind + " line (the first is on line " +
                       std::to_string(*found->line) + ")");
        *found->line = number;
        if (found->fields) {
            *found->fields = std::move(fields);
        } else {
            for (std::string& name : fields) data.columns.push_back({std::move(name), 0, 1, 0, {}});
        }
    }
    // The loop also ends on a read error; without this check a half-read source could pass for a
    // complete one.
    if (in.bad()) Place(source, 0).Fail("cannot be read");
    // Format and fit lines are optional, so they are not asked for here.
    if (!titleLine) Place(source, 0).Fail("no title line");
    if (!headerLine) Place(source, 0).Fail("no header line");
    if (!widthLine) Place(source, 0).Fail("no width line");
    if (rows.empty()) Place(source, 0).Fail("no row lines");

    const std::size_t count = data.columns.size();
    if (count == 0) Place(source, headerLine).Fail("the header names no columns");
    const auto counted = [](std::size_t n, const std::string& what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    const auto checkCount = [&](const std::vector<std::string>& fields, int line,
                                const char* what) {
        // Has to pass before a list is indexed by column, as the loops below run to `count`
        // without looking at the list's size.
        if (fields.size() != count)
            Place(source, line)
                .Fail(counted(fields.size(), what) + ", the header has " +
                      counted(count, "column"));
    };
    checkCount(widths, widthLine, "width");
    for (std::size_t j = 0; j < count; ++j) {
        double width = 0.0;
        // Written as !(width > 0.0) so that "nan", which std::from_chars accepts, is refused as
        // well. The message spells out 1000 and must be changed along with kMaxWidth.
        if (!ReadNumber(widths[j], &width) || !(width > 0.0) || width > kMaxWidth)
            Place(source, widthLine)
                .Fail("width \"" + widths[j] + "\" of column \"" + data.columns[j].name +
                      "\" is not a number of millimetres above 0 and up to 1000");
        data.columns[j].width = width;
    }
    if (formatLine) {
        checkCount(formats, formatLine, "format");
        for (std::size_t j = 0; j < count; ++j)
            ReadFormat(formats[j], &data.columns[j], Place(source, formatLine));
    }
    if (fitLine) {
        checkCount(fits, fitLine, "fit field");
        for (std::size_t j = 0; j < count; ++j)
            ReadFit(fits[j], &data.columns[j], Place(source, fitLine));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The count is checked before the row's values are moved away on the next line.
        checkCount(rows[i], rowLines[i], "value");
        data.rows.push_back({rowLines[i], std::move(rows[i])});
    }
    CheckFormulas(data, source);
    return data;
}

Data ReadDataFile(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw for a path that is missing; that case falls through to
    // the open below. Folders are tested apart because on some platforms opening one as a stream
    // succeeds.
    if (std::filesystem::is_directory(path, error)) throw DataError(path + ": is a folder");
    std::ifstream in(path);
    if (!in) throw DataError(path + ": cannot be opened");
    return ReadData(in, path);
}

}  // namespace Demo
