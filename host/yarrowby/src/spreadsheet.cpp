/*
 * Stores spreadsheet cells as encoded strings in object attributes and works out what each cell
 * shows, including formulas. Setters merge their change into the existing cell and pass it to
 * Write(), which stores the string and gives the sheet a new generation number. That number is
 * what makes the cell index and the cached values stale, so cells must not be changed by another
 * route. AskCellShown() takes a cached value or runs an XS_evaluator, whose recursive-descent
 * parser calls back into CellValue() for references. Failures inside formulas travel as error
 * values and are shown as text, while bad addresses are raised.
 */
#include "yarrowby/spreadsheet.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "hostrel/expression.hpp"
#include "hostrel/user_attributes.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"
#include "zentrak/user_name.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

constinit OM::ClassId XS_spreadsheetClassId = 0;
constinit OM::AttributeId XS_spreadsheet::is_stubAttId{};
constinit OM::AttributeId XS_spreadsheet::cellsAttId{};
constinit OM::AttributeId XS_spreadsheet::generationAttId{};

namespace {

// One counter serves all spreadsheets, so within a session two writes never get the same
// generation, even on different sheets.
std::int32_t& Generations() {
    static std::int32_t generations = 0;
    return generations;
}
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { Generations() = 0; }), true);

// Sheets and rows count from 1, columns from 0. Key() does not check its arguments, so public
// entry points call this first.
void CheckAddress(int sheet, int row, int col) {
    if (sheet < 1 || sheet > XS_MAX_SHEET || row < 1 || row > XS_MAX_ROW || col < 0 ||
        col > XS_MAX_COL)
        GM_RAISE(Error::XS_ERR_BAD_CELL, "no spreadsheet cell at sheet %d, row %d, column %d",
                 sheet, row, col);
}

// Packs an address into one integer: the column in the low 16 bits, the row from bit 16, the sheet
// from bit 40. Sheet 1, row 2, column 3 gives 1099511627776 + 131072 + 3. Addresses stay distinct
// only while the column fits 16 bits and the row 24.
std::uint64_t Key(int sheet, int row, int col) {
    return (std::uint64_t(sheet) << 40) | (std::uint64_t(row) << 16) | std::uint64_t(col);
}

// "sheet row col format precision font effect|content"
std::string Encode(int sheet, int row, int col, const XS_spreadsheet::Cell& cell) {
    return std::to_string(sheet) + ' ' + std::to_string(row) + ' ' + std::to_string(col) + ' ' +
           std::to_string(cell.format) + ' ' + std::to_string(cell.precision) + ' ' +
           std::to_string(cell.style.font_style) + ' ' + std::to_string(cell.style.text_effect) +
           '|' + cell.content;
}

// Reverses Encode(). Nothing is written to key or cell unless all seven numbers can be read.
bool Decode(const std::string& text, std::uint64_t* key, XS_spreadsheet::Cell* cell) {
    // The part before the first bar holds only numbers and blanks, so later bars belong to the
    // content: "1 4 0 2 3 0 0|a|b" gives the content "a|b".
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) return false;
    int fields[7] = {};
    const char* at = text.data();
    const char* end = text.data() + bar;
    for (int& field : fields) {
        while (at < end && *at == ' ') ++at;
        const auto [next, error] = std::from_chars(at, end, field);
        if (error != std::errc()) return false;
        at = next;
    }
    *key = Key(fields[0], fields[1], fields[2]);
    cell->format = fields[3];
    cell->precision = fields[4];
    cell->style = {fields[5], fields[6]};
    cell->content = text.substr(bar + 1);
    return true;
}

// The default is the number 0, which is also what a missing cell counts as. An error has number
// set to false, so code that shows text values shows its message without a special case.
struct Value {
    bool number = true;
    double real = 0.0;
    std::string text;  // a text value, or an error text when error is set
    bool error = false;
    static Value Error(const char* text) { return {false, 0.0, text, true}; }
};

std::string Shortest(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string(XS_ERROR_VALUE);
}

// The largest double has 309 digits before the point, so the buffer also leaves room for dozens of
// decimals. If the places asked for do not fit, the shortest form is used instead.
std::string Fixed(double value, int places) {
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return error == std::errc() ? std::string(buffer, end) : Shortest(value);
}

// A cell's plain content read as a number when the whole of it is one.
std::optional<double> AsNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // from_chars does not accept a leading plus, so it is dropped here.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects "12 mm", which would otherwise read as 12. The finite check rejects
    // words such as "inf" and "nan", which from_chars takes as numbers.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

// Formulas of one spreadsheet, each cell's value computed once per generation.
class XS_evaluator {
public:
    explicit XS_evaluator(const XS_spreadsheet& sheet) : m_sheet(sheet) {}

    // Returns a cell's value, evaluating its formula and, through it, the cells it refers to. A
    // missing cell counts as 0. Content without a leading '=' is a number if all of it reads as
    // one, and text otherwise.
    Value CellValue(int sheet, int row, int col) {
        const std::uint64_t key = Key(sheet, row, col);
        if (const auto known = m_done.find(key); known != m_done.end()) return known->second;
        const std::optional<XS_spreadsheet::Cell> cell = m_sheet.Find(sheet, row, col);
        if (!cell) return Value{};
        if (cell->content.empty() || cell->content.front() != '=') {
            if (const auto number = AsNumber(cell->content)) return Value{true, *number, {}, false};
            return Value{false, 0.0, cell->content, false};
        }
        // Meeting a cell that is still being computed means its formula leads back to itself. With
        // A1 "=B1" and B1 "=A1", asking for A1 visits B1, which meets A1 again and gets the cycle
        // error.
        if (m_visiting.count(key)) return Value::Error(XS_ERROR_CYCLE);
        // Each nested reference uses several stack frames, so a long chain of cells is stopped
        // here before it can exhaust the stack.
        if (m_visiting.size() >= static_cast<std::size_t>(XS_MAX_DEPTH))
            return Value::Error(XS_ERROR_DEPTH);
        m_visiting.insert(key);
        // The parser keeps only a view of this string, so it must outlive the parser.
        const std::string formula = cell->content.substr(1);
        Formula parser(*this, formula, sheet);
        Value value = parser.Parse();
        // The erase must come before the test below; otherwise the outermost cell would still find
        // itself in the set and its error would not be kept.
        m_visiting.erase(key);
        // A value met inside a cycle is the cycle's, not this cell's alone: keep it only when
        // no cell is still being computed.
        if (m_visiting.empty() || !value.error) m_done[key] = value;
        return value;
    }

private:
    // Recursive-descent parser that evaluates as it reads. Sum, Product, Unary and Primary go from
    // loosest to tightest binding, and m_at moves forward through the text they share.
    class Formula {
    public:
        Formula(XS_evaluator& owner, std::string_view text, int sheet)
            : m_owner(owner), m_text(text), m_sheet(sheet) {}
        Value Parse() {
            Value value = Sum(0);
            Blanks();
            // An error goes out before the check for leftover text, because a failed parse often
            // stops early and its own message says more than a syntax error.
            if (value.error) return value;
            return m_at == m_text.size() ? value : Value::Error(XS_ERROR_SYNTAX);
        }

    private:
        static constexpr int kMaxNesting = 64;
        void Blanks() {
            while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t')) ++m_at;
        }
        bool Take(char c) {
            Blanks();
            if (m_at < m_text.size() && m_text[m_at] == c) {
                ++m_at;
                return true;
            }
            return false;
        }
        // Converts an operand for arithmetic. Errors pass through, text that reads as a number
        // becomes one, empty text counts as 0 and other text is a value error.
        static Value Number(const Value& v) {
            if (v.error || v.number) return v;
            if (const auto number = AsNumber(v.text)) return Value{true, *number, {}, false};
            return v.text.empty() ? Value{} : Value::Error(XS_ERROR_VALUE);
        }
        // The left operand is checked first, so when both sides fail the left error is the one
        // reported.
        static Value Apply(char op, const Value& left, const Value& right) {
            const Value a = Number(left);
            if (a.error) return a;
            const Value b = Number(right);
            if (b.error) return b;
            double result = 0.0;
            switch (op) {
                case '+': result = a.real + b.real; break;
                case '-': result = a.real - b.real; break;
                case '*': result = a.real * b.real; break;
                case '/':
                    // Tested before dividing so that this case gets its own message rather than
                    // the general one for results that are not finite.
                    if (b.real == 0.0) return Value::Error(XS_ERROR_DIV0);
                    result = a.real / b.real;
                    break;
                default: result = std::pow(a.real, b.real); break;
            }
            // Catches overflow as well as powers without a real result, such as (-8)^0.5.
            return std::isfinite(result) ? Value{true, result, {}, false}
                                         : Value::Error(XS_ERROR_VALUE);
        }
        // The loop folds each term into left, which makes the operators left-associative: 10-3-2
        // gives 7 - 2 = 5. Product() works the same way.
        Value Sum(int depth) {
            Value left = Product(depth);
            for (;;) {
                if (Take('+'))
                    left = Apply('+', left, Product(depth));
                else if (Take('-'))
                    left = Apply('-', left, Product(depth));
                else
                    return left;
            }
        }
        Value Product(int depth) {
            Value left = Unary(depth);
            for (;;) {
                if (Take('*'))
                    left = Apply('*', left, Unary(depth));
                else if (Take('/'))
                    left = Apply('/', left, Unary(depth));
                else
                    return left;
            }
        }
        Value Unary(int depth) {
            // The depth grows with each sign, exponent and parenthesis, which bounds recursion
            // within one formula; XS_MAX_DEPTH bounds it across cells.
            if (depth > kMaxNesting) return Value::Error(XS_ERROR_DEPTH);
            // The sign applies to a whole Unary, power included, so -2^2 is 0 - 4 = -4.
            if (Take('-')) return Apply('-', Value{}, Unary(depth + 1));
            if (Take('+')) return Number(Unary(depth + 1));
            Value base = Primary(depth);
            // Parsing the exponent as another Unary makes powers group from the right, so 2^3^2 is
            // 2^9 = 512, and allows a signed exponent as in 2^-1.
            if (Take('^')) return Apply('^', base, Unary(depth + 1));
            return base;
        }
        Value Primary(int depth) {
            Blanks();
            if (m_at >= m_text.size()) return Value::Error(XS_ERROR_SYNTAX);
            if (Take('(')) {
                Value inner = Sum(depth + 1);
                return Take(')') ? inner : Value::Error(XS_ERROR_SYNTAX);
            }
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (std::isdigit(c) || c == '.') return Literal();
            if (std::isalpha(c)) return Word();
            return Value::Error(XS_ERROR_SYNTAX);
        }
        // Takes digits and points only. "1.2.3" fails because the conversion stops at the second
        // point, and "1e5" reads as 1 with text left over, which Parse() turns into a syntax
        // error.
        Value Literal() {
            const std::size_t start = m_at;
            while (m_at < m_text.size() &&
                   (std::isdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '.'))
                ++m_at;
            double value = 0.0;
            const auto [end, error] =
                std::from_chars(m_text.data() + start, m_text.data() + m_at, value);
            if (error != std::errc() || end != m_text.data() + m_at)
                return Value::Error(XS_ERROR_SYNTAX);
            return Value{true, value, {}, false};
        }
        // Reads up to the next double quote. There is no escape, so a name containing one cannot
        // be written in a formula.
        std::optional<std::string> Quoted() {
            if (!Take('"')) return std::nullopt;
            const std::size_t close = m_text.find('"', m_at);
            if (close == std::string_view::npos) return std::nullopt;
            std::string text(m_text.substr(m_at, close - m_at));
            m_at = close + 1;
            return text;
        }
        // Letters are upper-cased, so "a1" and "A1" are the same cell. An opening parenthesis
        // makes the word a function name; otherwise digits must follow.
        Value Word() {
            const std::size_t start = m_at;
            while (m_at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_at])))
                ++m_at;
            std::string word(m_text.substr(start, m_at - start));
            for (char& ch : word)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (Take('(')) return Call(word);
            // A reference: column letters, then the row.
            const std::size_t digits = m_at;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                ++m_at;
            // Three letters at most keep the column sum small, with ZZZ giving 18278, so it cannot
            // overflow.
            if (digits == m_at || word.size() > 3) return Value::Error(XS_ERROR_NAME);
            int col = 0;
            // Letters act as base-26 digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, which is
            // column 27 once counted from 0.
            for (char letter : word) col = col * 26 + (letter - 'A' + 1);
            int row = 0;
            const auto [end, error] =
                std::from_chars(m_text.data() + digits, m_text.data() + m_at, row);
            if (error != std::errc() || end != m_text.data() + m_at || row < 1 ||
                row > XS_MAX_ROW || col - 1 > XS_MAX_COL)
                return Value::Error(XS_ERROR_NAME);
            // References carry no sheet number, so they stay on the sheet of the cell being
            // evaluated.
            return m_owner.CellValue(m_sheet, row, col - 1);
        }
        Value Call(const std::string& name) {
            if (name == "EXPRVAL") {
                const auto expression = Quoted();
                if (!expression || !Take(')')) return Value::Error(XS_ERROR_SYNTAX);
                const Tag tag =
                    EXP_ask_exp_tag_of_var(m_owner.m_sheet.GetOwningPart(), expression->c_str());
                double value = 0.0;
                // An unknown expression and one that cannot be evaluated both give the name error.
                if (tag == NULL_TAG || EXP_zvq_ask_value_of_exp(tag, 1, &value) != EXP_OK)
                    return Value::Error(XS_ERROR_NAME);
                return Value{true, value, {}, false};
            }
            if (name == "ZTATTR") {
                const auto object = Quoted();
                if (!object || !Take(',')) return Value::Error(XS_ERROR_SYNTAX);
                const auto title = Quoted();
                if (!title || !Take(')')) return Value::Error(XS_ERROR_SYNTAX);
                return Attribute(*object, *title);
            }
            return Value::Error(XS_ERROR_NAME);
        }
        // Reads an attribute of the part itself or of a named object in it. A number comes back as
        // a number; other types come back as their text, which arithmetic may still convert
        // through Number().
        Value Attribute(const std::string& object, const std::string& title) const {
            const Tag part = m_owner.m_sheet.GetOwningPart();
            Tag holder = NULL_TAG;
            if (object.empty() || object == "PART" || object == "part") {
                holder = part;
            } else {
                for (const Tag named : OM::UserObjectName::Find(UString(object))) {
                    const OM::Object* found = TAG_ask_pointer_of_tag(named);
                    // The name search is not limited to this part, so hits elsewhere are passed
                    // over and the first one owned by the same part is taken.
                    if (found && found->GetOwningPart() == part) {
                        holder = named;
                        break;
                    }
                }
            }
            ES_attribute_value_t value;
            if (holder == NULL_TAG ||
                !ES_read_att_by_title(holder, title.c_str(), ES_ATTR_TYPE_ANY, &value))
                return Value::Error(XS_ERROR_NAME);
            if (value.type == ES_ATTR_TYPE_NUMBER) return Value{true, value.number, {}, false};
            return Value{false, 0.0, value.text, false};
        }

        XS_evaluator& m_owner;
        std::string_view m_text;
        int m_sheet;
        std::size_t m_at = 0;
    };

    const XS_spreadsheet& m_sheet;
    // Lives as long as the evaluator, so a cell referred to twice in one evaluation is normally
    // computed once.
    std::unordered_map<std::uint64_t, Value> m_done;
    // Cells whose formulas are being computed now; its size is also the current reference depth.
    std::unordered_set<std::uint64_t> m_visiting;
};

namespace {

// The values of every spreadsheet, by tag, made at the generation recorded in the spreadsheet.
std::unordered_map<Tag, std::unordered_map<std::uint64_t, Value>>& AllValues() {
    static std::unordered_map<Tag, std::unordered_map<std::uint64_t, Value>> values;
    return values;
}
[[maybe_unused]] const bool resetValues =
    (Host::AddSessionReset([] { AllValues().clear(); }), true);

}  // namespace

// Leaves the generation alone, so the index and cached values remain in use.
void XS_spreadsheet::SetStub(bool stub) { OM::Store::Value(this, is_stubAttId, m_isStub, stub); }

const std::unordered_map<std::uint64_t, std::size_t>& XS_spreadsheet::Index() const {
    // The test is for a different generation, not a higher one, so a stored generation that goes
    // back to an earlier value also causes a rebuild.
    if (m_indexGeneration != m_generation) {
        m_index.clear();
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            std::uint64_t key = 0;
            Cell cell;
            // Strings that cannot be decoded are left out, so their cells count as missing. If two
            // strings have the same address, the later one wins.
            if (Decode(m_cells[i], &key, &cell)) m_index[key] = i;
        }
        m_indexGeneration = m_generation;
    }
    return m_index;
}

std::optional<XS_spreadsheet::Cell> XS_spreadsheet::Find(int sheet, int row, int col) const {
    const auto& index = Index();
    const auto found = index.find(Key(sheet, row, col));
    if (found == index.end()) return std::nullopt;
    std::uint64_t key = 0;
    Cell decoded;
    if (!Decode(m_cells[found->second], &key, &decoded)) return std::nullopt;
    return decoded;
}

void XS_spreadsheet::Write(int sheet, int row, int col, const Cell& cell) {
    CheckAddress(sheet, row, col);
    const auto& index = Index();
    const auto found = index.find(Key(sheet, row, col));
    // A known cell is overwritten in place; a new one gets the position just past the end, which
    // appends it.
    const int position =
        found == index.end() ? static_cast<int>(m_cells.size()) : static_cast<int>(found->second);
    const std::string encoded = Encode(sheet, row, col, cell);
    OM::Store::VlaElement(this, cellsAttId, m_cells, position, encoded);
    // Without the new generation, Index() would not list an appended cell and AskCellShown() would
    // go on giving old values.
    OM::Store::Value(this, generationAttId, m_generation, ++Generations());
}

void XS_spreadsheet::SetCell(int sheet, int row, int col, const std::string& content) {
    CheckAddress(sheet, row, col);
    // The existing cell is read first so that a change of content keeps its format and style. The
    // other two setters do the same for the fields they leave alone.
    const std::optional<Cell> existing = Find(sheet, row, col);
    Cell cell = existing ? *existing : Cell{};
    cell.content = content;
    Write(sheet, row, col, cell);
}

void XS_spreadsheet::SetCellFormat(int sheet, int row, int col, int format, int precision) {
    CheckAddress(sheet, row, col);
    const std::optional<Cell> existing = Find(sheet, row, col);
    // Formatting a cell that does not exist creates it, since Write() stores whatever it is given.
    Cell cell = existing ? *existing : Cell{};
    cell.format = format;
    cell.precision = precision;
    Write(sheet, row, col, cell);
}

void XS_spreadsheet::SetCellStyle(int sheet, int row, int col, const XS_cell_style_t& style) {
    CheckAddress(sheet, row, col);
    const std::optional<Cell> existing = Find(sheet, row, col);
    Cell cell = existing ? *existing : Cell{};
    cell.style = style;
    Write(sheet, row, col, cell);
}

// Returns the content as entered, so a formula comes back with its '=' and not its result. A
// missing cell gives an empty string.
std::string XS_spreadsheet::AskCellContent(int sheet, int row, int col) const {
    CheckAddress(sheet, row, col);
    const std::optional<Cell> cell = Find(sheet, row, col);
    return cell ? cell->content : std::string();
}

XS_cell_style_t XS_spreadsheet::AskCellStyle(int sheet, int row, int col) const {
    CheckAddress(sheet, row, col);
    const std::optional<Cell> cell = Find(sheet, row, col);
    return cell ? cell->style : XS_cell_style_t{};
}

// Text and error values are shown as they are; the format affects numbers only. It is read from
// the cell on each call, while the cached value stays unformatted.
std::string XS_spreadsheet::AskCellShown(int sheet, int row, int col) const {
    CheckAddress(sheet, row, col);
    const std::optional<Cell> cell = Find(sheet, row, col);
    if (!cell) return {};
    const int format = cell->format;
    const int precision = cell->precision;
    auto& values = AllValues()[GetTag()];
    // Emptying the map when the generation has moved drops every value of this sheet, because a
    // changed cell may feed any formula.
    if (m_valuesGeneration != m_generation) {
        values.clear();
        m_valuesGeneration = m_generation;
    }
    const std::uint64_t key = Key(sheet, row, col);
    auto found = values.find(key);
    // Only the requested cell enters the lasting cache. The cells it refers to are kept in the
    // temporary evaluator and are computed again when asked for themselves.
    if (found == values.end())
        found = values.emplace(key, XS_evaluator(*this).CellValue(sheet, row, col)).first;
    const Value& value = found->second;
    if (!value.number) return value.text;
    return format == 2 || format == 3 ? Fixed(value.real, precision) : Shortest(value.real);
}

// EXPRVAL and ZTATTR read values from outside the cells, and a change there does not go through
// Write(). Generations from Write() start at 1, so -1 matches none of them and the next request
// computes afresh.
void XS_spreadsheet::recalculate() { m_valuesGeneration = -1; }

// The table holds addresses of the ids, not their values, and the offset of each stored member.
// The class is not a plain struct, which is why the offsetof warning is turned off above.
const OM::ClassAttributeStruct* XS_spreadsheet::AttributeTable() {
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&XS_spreadsheetClassId, &is_stubAttId, "is_stub", 1001,
                          offsetof(XS_spreadsheet, m_isStub), OM::TypeWord(OM::TYPE_LOGICAL)),
        OM::HostAttribute(&XS_spreadsheetClassId, &cellsAttId, "cells", 1002,
                          offsetof(XS_spreadsheet, m_cells),
                          OM::TypeWord(OM::TYPE_STRING, OM::COUNT_VARIABLE),
                          OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
        OM::HostAttribute(&XS_spreadsheetClassId, &generationAttId, "generation", 1003,
                          offsetof(XS_spreadsheet, m_generation), OM::TypeWord(OM::TYPE_INT32)),
    };
    return table;
}

// The 3 is the number of entries in AttributeTable(), so adding an attribute means changing both.
OM::ClassRegistrant* XS_spreadsheet::Register() {
    return OM::RegisterHostClass<XS_spreadsheet>("Orvik::XS_spreadsheet", XS_spreadsheetClassId,
                                                 1000, "Orvik::OM::StorableObject", "Orvik::XS", 3,
                                                 AttributeTable());
}

namespace {
const OM::HostClassRegistrations registration{XS_spreadsheet::Register()};
}  // namespace

}  // namespace Orvik

#pragma GCC diagnostic pop

Tag XS_create_spreadsheet(Tag part, const char* userName) {
    if (part == NULL_TAG || !TAG_ask_pointer_of_tag(part))
        Orvik::OM::ThrowDeletedTagError(part, "part");
    const Orvik::OM::RollbackScope rollback;
    const Orvik::OM::CreationPartScope scope(part);
    auto* sheet = static_cast<Orvik::XS_spreadsheet*>(
        Orvik::OM::ObjectFactory::CreateObject(Orvik::XS_spreadsheetClassId, 1, nullptr));
    // A null or empty name leaves the spreadsheet unnamed.
    if (userName && *userName)
        Orvik::OM::UserObjectName::Set(sheet->GetTag(), Orvik::UString(userName));
    return sheet->GetTag();
}

// Labels are found by position, so 3 gives "Red". Numbers outside the list, negative ones
// included, are spelled out, as in "Color 10".
std::string COLOR_ask_color_label(int color) {
    static constexpr const char* kLabels[] = {"Background", "Green", "Cyan",  "Red",  "Magenta",
                                              "Yellow",     "White", "Olive", "Blue", "Black"};
    if (color >= 0 && color < static_cast<int>(std::size(kLabels))) return kLabels[color];
    return "Color " + std::to_string(color);
}
