#include "table/no/ind/tabnot_cell.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <string_view>

#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "orlith/decimal_point.hpp"
#include "orlith/version.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell_blanks.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_root.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_view_independence.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/error.hpp"

namespace Orvik {

namespace {

using OwnedText = TEXT_owned_t;

// An assertion reported in the given words rather than as the expression checked.
void Assert(bool holds, const char* file, int line, const char* condition) {
    if (MACH__checking_level >= 1 && !holds) ERROR_assertion_failed(file, line, condition);
}

constexpr double kTwoPi = 2 * std::numbers::pi;

// Into [0, 2π). fmod is the exact a - trunc(a / 2π) · 2π; rounding to the stored 4-byte real can
// still land on 2π itself, which is the angle 0.
float NormalizedAngle(double angle) {
    double reduced = std::fmod(angle, kTwoPi);
    if (reduced < 0) reduced += kTwoPi;
    const float stored = static_cast<float>(reduced);
    return stored < kTwoPi ? stored : 0.0f;
}

// The cell's preferences for the length of a change; freed on every path.
struct CellPrefs : Table::Note::HeldCellPrefs {
    explicit CellPrefs(const TABNOT_cell* cell) { cell->ask_prefs(&record); }
};

void SetLines(TABNOT_cell_prefs_t& prefs, int code, int value) {
    prefs.bottom_line_cfw[code] = value;
    prefs.right_line_cfw[code] = value;
}

// --- Text comparison of row sorting ---------------------------------------------------------

std::size_t CodePointLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        length = 4;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3;
    else if (lead >= 0xC0 && lead < 0xE0)
        length = 2;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

char32_t DecodeCodePoint(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) return lead;
    char32_t value = lead & (0x7F >> bytes.size());
    for (std::size_t i = 1; i < bytes.size(); ++i) value = (value << 6) | (bytes[i] & 0x3F);
    return value;
}

// Control sequences "<...>" and "$x" pairs dropped, trailing blanks cut. A "<" without a later
// ">" opens no sequence and stays.
std::string ReducedForComparing(const TEXT_s* text, bool unicodeBlanks) {
    const std::string_view source = TEXT_ask_utf8(text);
    std::string reduced;
    std::size_t kept = 0;  // length up to the last character that is not a blank
    std::size_t at = 0;
    while (at < source.size()) {
        if (source[at] == '<') {
            const std::size_t close = source.find('>', at + 1);
            if (close != std::string_view::npos) {
                at = close + 1;
                continue;
            }
        }
        if (source[at] == '$') {
            // Each dropped "$" drops the character after it, so a run of them takes one more.
            while (at < source.size() && source[at] == '$') ++at;
            if (at < source.size()) at += CodePointLength(source, at);
            continue;
        }
        const std::size_t length = CodePointLength(source, at);
        reduced.append(source.substr(at, length));
        if (!TABNOT_cell_is_blank(DecodeCodePoint(source.substr(at, length)), unicodeBlanks))
            kept = reduced.size();
        at += length;
    }
    reduced.resize(kept);
    return reduced;
}

int Sign(int value) { return (value > 0) - (value < 0); }

int ByteCompare(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

struct LeadingNumber {
    double value = 0;
    int integerDigits = 0;  // digits before the first "." or ","
};

LeadingNumber ReadLeadingNumber(const std::string& text) {
    LeadingNumber number;
    bool digitSeen = false;
    bool separatorSeen = false;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
            if (!separatorSeen) ++number.integerDigits;
        } else if (c == '.' || c == ',') {
            separatorSeen = true;
        } else if (c != '-' || digitSeen) {
            break;
        }
    }
    // As the C reader: the longest number at the start, 0 when there is none.
    std::from_chars(text.data(), text.data() + end, number.value);
    return number;
}

int LeadingInteger(const std::string& text) {
    const TEXT_owned_t owned(TEXT_init_string(text.c_str()));
    return TEXT_atoi(owned.get());
}

// A Monetary text as the format writes it, "$$1,234.50" or "($$1,234.50)" (the separators
// exchanged under the comma decimal point): its "$" signs belong to the currency, not to the "$"
// pairs of the text rule, which would take the first digit with them.
LeadingNumber ReadMonetaryNumber(const TEXT_s* text) {
    const std::string_view source = TEXT_ask_utf8(text);
    const char decimalPoint = ANN_GBL_ask_decimal_point_char() == 1 ? '.' : ',';
    std::string number;
    LeadingNumber read;
    bool negative = false;
    bool pointSeen = false;
    for (std::size_t at = 0; at < source.size(); ++at) {
        const char c = source[at];
        if (c == '<') {
            const std::size_t close = source.find('>', at + 1);
            if (close != std::string_view::npos) {
                at = close;
                continue;
            }
        }
        if (c >= '0' && c <= '9') {
            number += c;
            if (!pointSeen) ++read.integerDigits;
        } else if (c == decimalPoint && !pointSeen) {
            number += '.';
            pointSeen = true;
        } else if (c == '.' || c == ',') {
            // a thousands separator
        } else if ((c == '(' || c == '-') && number.empty()) {
            negative = true;
        } else if (c != '$' && c != ' ') {
            break;
        }
    }
    std::from_chars(number.data(), number.data() + number.size(), read.value);
    if (negative) read.value = -read.value;
    return read;
}

bool IsNumberFormat(int format) {
    constexpr int numberFormats[] = {2, 3, 4, 5, 7, 8, 9, 10};
    return std::find(std::begin(numberFormats), std::end(numberFormats), format) !=
           std::end(numberFormats);
}

bool IsDateFormat(int format) { return format >= 14 && format <= 21; }

bool HasUnicodeBlanks(const TABNOT_cell* cell) {
    return DRAFT_VERSION_ask_qj_base_version(cell->ask_algorithm_version()) >= 51;
}

int CompareCellTexts(const TABNOT_cell* first, const TEXT_s* firstText, const TABNOT_cell* second,
                     const TEXT_s* secondText) {
    if (!firstText) return secondText ? -1 : 0;
    if (!secondText) return 1;
    const std::string a = ReducedForComparing(firstText, HasUnicodeBlanks(first));
    const std::string b = ReducedForComparing(secondText, HasUnicodeBlanks(second));
    const int format = first->att_format();
    if (format != second->att_format()) return ByteCompare(a, b);
    if (IsNumberFormat(format)) {
        const bool monetary = format == TABNOT_FORMAT_MONETARY;
        const LeadingNumber x = monetary ? ReadMonetaryNumber(firstText) : ReadLeadingNumber(a);
        const LeadingNumber y = monetary ? ReadMonetaryNumber(secondText) : ReadLeadingNumber(b);
        // From 15 integer digits on, a double no longer tells every two numbers apart.
        if (x.integerDigits >= 15 || y.integerDigits >= 15 || std::fabs(x.value - y.value) <= 1e-10)
            return ByteCompare(a, b);
        return x.value > y.value ? 1 : -1;
    }
    if (IsDateFormat(format)) {
        // The sign only: a difference of two ints may not fit one, nor may its negation for a
        // descending sort.
        const int x = LeadingInteger(a);
        const int y = LeadingInteger(b);
        return (x > y) - (x < y);
    }
    return ByteCompare(a, b);
}

// --- Validity ------------------------------------------------------------------------------

__attribute__((format(printf, 2, 3))) void Report(const OM::Object* object, const char* format,
                                                  ...) {
    char message[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    OM_check_message_with_severity(object, 5, message);
}

unsigned AsUnsigned(int value) { return static_cast<unsigned>(value); }

template <typename Narrow>
bool FitsIn(int value) {
    return value >= std::numeric_limits<Narrow>::min() &&
           value <= std::numeric_limits<Narrow>::max();
}

bool Within(int value, int lowest, int highest) { return value >= lowest && value <= highest; }

}  // namespace

// --- Creation and preferences ----------------------------------------------------------------

void TABNOT_cell::init_cell_entity(Tag owner, int algorithmVersion) {
    init_displayable_entity(this, owner);
    // Named, so that the evaluation's named-object lookup finds the cell.
    AssignName();
    SetAlgorithmVersion(algorithmVersion);
    Table::MakeViewIndependent(GetTag());
}

void TABNOT_cell::init_object(Tag owner, int algorithmVersion, const TABNOT_cell_prefs_t* prefs) {
    init_cell_entity(owner, algorithmVersion);
    set_prefs(prefs);
    init_update();
}

void TABNOT_cell::init_object_of_checked_prefs(Tag owner, int algorithmVersion,
                                               const TABNOT_cell_prefs_t* prefs) {
    init_cell_entity(owner, algorithmVersion);
    set_checked_prefs(prefs);
    init_update();
}

void TABNOT_cell::ask_prefs(TABNOT_cell_prefs_t* prefs) const {
    // Of the defaults only the border fields are not the cell's own: the rest is not read.
    *prefs = TABNOT_cell_prefs_t{};
    if (const TABNOT_root* root = TABNOT_ask_module_root()) root->ask_cell_border_prefs(prefs);
    Assert(fit_methods.size() <= TABNOT_MAX_FIT_METHODS, __FILE__, __LINE__,
           "OM_ask_vla_length(this->fit_methods) <= TABNOT_fit_method_max");
    Table::Note::AskCellLookFields(*this, prefs);
    prefs->nm_fit_methods = ask_fit_methods(prefs->fit_methods);
    // Entries past the count are 0 in a filled record, whatever the defaults had there.
    std::fill(prefs->fit_methods + prefs->nm_fit_methods,
              prefs->fit_methods + TABNOT_MAX_FIT_METHODS, 0);
    prefs->prefix = TEXT_create(prefix.c_str());
    prefs->suffix = TEXT_create(suffix.c_str());
    prefs->formula_suffix = TEXT_create(formula_suffix.c_str());
    prefs->url = TEXT_create(url.c_str());
}

TABNOT_cell::UpdatePrefs TABNOT_cell::ask_update_prefs() const {
    UpdatePrefs update;
    if (!OM::IsExactClass(this, TABNOT_cellClassId)) {
        // A shadow's record is its parent's: for a plain parent, read as the parent reads it,
        // without a whole record made and freed for four fields at every section's update.
        if (OM::IsExactClass(this, TABNOT_shadow_cellClassId))
            if (const TABNOT_cell* parent =
                    static_cast<const TABNOT_shadow_cell*>(this)->ask_shadow_parent();
                OM::IsExactClass(parent, TABNOT_cellClassId))
                return parent->ask_update_prefs();
        const CellPrefs prefs(this);
        update.is_hidden = prefs.record.is_hidden;
        update.strikethru = prefs.record.strikethru;
        update.nm_fit_methods = prefs.record.nm_fit_methods;
        std::copy_n(prefs.record.fit_methods, TABNOT_MAX_FIT_METHODS, update.fit_methods);
        return update;
    }
    // ask_prefs makes the work part's root when it has none: so does this.
    TABNOT_ask_module_root();
    Assert(fit_methods.size() <= TABNOT_MAX_FIT_METHODS, __FILE__, __LINE__,
           "OM_ask_vla_length(this->fit_methods) <= TABNOT_fit_method_max");
    update.is_hidden = is_hidden;
    update.strikethru = strikethru;
    update.nm_fit_methods = ask_fit_methods(update.fit_methods);
    return update;
}

// The record's values as the cell's attributes hold them: what set_checked_prefs stores.
struct TABNOT_cell::Look {
    explicit Look(const TABNOT_cell_prefs_t* prefs)
        : font(static_cast<std::int32_t>(prefs->text_font)),
          height(static_cast<float>(prefs->text_height)),
          aspect(static_cast<float>(prefs->text_aspect_ratio)),
          horizontal(static_cast<std::uint8_t>(prefs->horiz_just)),
          vertical(static_cast<std::uint8_t>(prefs->vert_just)),
          angle(NormalizedAngle(prefs->text_angle)),
          slant(static_cast<float>(prefs->text_slant)),
          lineSpace(static_cast<float>(prefs->line_space_factor)),
          charSpace(static_cast<float>(prefs->char_space_factor)),
          color(static_cast<std::int32_t>(prefs->text_color)),
          density(static_cast<std::uint8_t>(prefs->text_density)),
          numberFormat(static_cast<std::int16_t>(prefs->format)),
          places(static_cast<std::uint8_t>(prefs->precision)),
          zero(static_cast<std::int32_t>(prefs->zero_display)),
          methodCount(std::clamp(prefs->nm_fit_methods, 0, TABNOT_MAX_FIT_METHODS)),
          bottomCfw{prefs->bottom_line_cfw[0], prefs->bottom_line_cfw[1],
                    prefs->bottom_line_cfw[2]},
          rightCfw{prefs->right_line_cfw[0], prefs->right_line_cfw[1], prefs->right_line_cfw[2]},
          isVertical(prefs->is_vertical),
          strikethru(prefs->strikethru),
          isHidden(prefs->is_hidden),
          isAFormula(prefs->is_a_formula),
          isProtected(prefs->is_protected),
          prefix(TEXT_ask_utf8_view(prefs->prefix)),
          suffix(TEXT_ask_utf8_view(prefs->suffix)),
          formulaSuffix(TEXT_ask_utf8_view(prefs->formula_suffix)),
          url(TEXT_ask_utf8_view(prefs->url)) {
        for (int i = 0; i < methodCount; ++i)
            methods[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(prefs->fit_methods[i]);
    }

    std::int32_t font;
    float height;
    float aspect;
    std::uint8_t horizontal;
    std::uint8_t vertical;
    float angle;
    float slant;
    float lineSpace;
    float charSpace;
    std::int32_t color;
    std::uint8_t density;
    std::int16_t numberFormat;
    std::uint8_t places;
    std::int32_t zero;
    int methodCount;
    std::array<std::int32_t, 3> bottomCfw;
    std::array<std::int32_t, 3> rightCfw;
    bool isVertical;
    bool strikethru;
    bool isHidden;
    bool isAFormula;
    bool isProtected;
    std::array<std::uint8_t, TABNOT_MAX_FIT_METHODS> methods{};
    std::string_view prefix;
    std::string_view suffix;
    std::string_view formulaSuffix;
    std::string_view url;
};

void TABNOT_cell::set_prefs(const TABNOT_cell_prefs_t* prefs) {
    check_prefs(prefs);
    set_checked_prefs(prefs);
}

void TABNOT_cell::check_prefs(const TABNOT_cell_prefs_t* prefs) const {
    // A value that its attribute's type cannot hold would wrap when narrowed: refuse it first.
    const struct {
        const OM::AttributeId& id;
        int value;
        bool fits;
    } typed[] = {
        {horiz_justAttId, prefs->horiz_just, FitsIn<std::uint8_t>(prefs->horiz_just)},
        {vert_justAttId, prefs->vert_just, FitsIn<std::uint8_t>(prefs->vert_just)},
        {text_densityAttId, prefs->text_density, FitsIn<std::uint8_t>(prefs->text_density)},
        {formatAttId, prefs->format, FitsIn<std::int16_t>(prefs->format)},
        {precisionAttId, prefs->precision, FitsIn<std::uint8_t>(prefs->precision)},
    };
    for (const auto& check : typed) {
        if (!check.fits) ThrowAttributeOutOfRange(check.id);
    }
    for (int i = 0; i < std::clamp(prefs->nm_fit_methods, 0, TABNOT_MAX_FIT_METHODS); ++i) {
        if (!FitsIn<std::uint8_t>(prefs->fit_methods[i]))
            ThrowAttributeOutOfRange(fit_methodsAttId);
    }
    const Look v(prefs);

    // Every value is checked against its attribute's range before the first store, so that a
    // refused record leaves the cell exactly as it was.
    const struct {
        const OM::AttributeId& id;
        double value;
    } ranged[] = {
        {text_fontAttId, double(v.font)},
        {text_heightAttId, v.height},
        {text_aspect_ratioAttId, v.aspect},
        {horiz_justAttId, double(v.horizontal)},
        {vert_justAttId, double(v.vertical)},
        {text_angleAttId, v.angle},
        {text_slantAttId, v.slant},
        {line_space_factorAttId, v.lineSpace},
        {char_space_factorAttId, v.charSpace},
        {text_colorAttId, double(v.color)},
        {text_densityAttId, double(v.density)},
        {formatAttId, double(v.numberFormat)},
        {precisionAttId, double(v.places)},
        {zero_displayAttId, double(v.zero)},
    };
    for (const auto& [id, value] : ranged) {
        if (!CheckAttributeValue(id, value)) ThrowAttributeOutOfRange(id);
    }
    for (int i = 0; i < v.methodCount; ++i) {
        Assert(prefs->fit_methods[i] >= 0 && prefs->fit_methods[i] <= TABNOT_MAX_FIT_METHODS,
               __FILE__, __LINE__,
               "prefs->fit_methods[i] >= 0 && prefs->fit_methods[i] <= TABNOT_fit_method_max");
        const auto method = static_cast<std::uint8_t>(prefs->fit_methods[i]);
        if (!CheckAttributeValue(fit_methodsAttId, method))
            ThrowAttributeOutOfRange(fit_methodsAttId);
    }
}

void TABNOT_cell::set_checked_prefs(const TABNOT_cell_prefs_t* prefs) { store_look(Look(prefs)); }

bool TABNOT_cell::take_prefs_of(const TABNOT_cell& from) {
    // ask_prefs makes the work part's root when it has none: so does this.
    TABNOT_ask_module_root();
    const auto cut = [](const OM::CompactText& text) {
        return std::string_view(text.c_str()).size() != text.size();
    };
    // The record's angle comes back normalised and its texts end at their first NUL: a cell
    // whose values would change so takes the record's way. So does one with a fit method that
    // the record's checks refuse.
    const auto unknownMethod = [](std::uint8_t method) { return method > TABNOT_MAX_FIT_METHODS; };
    if (!OM::Undo::SameValue(NormalizedAngle(from.text_angle), from.text_angle) ||
        from.fit_methods.size() > TABNOT_MAX_FIT_METHODS ||
        std::any_of(from.fit_methods.begin(), from.fit_methods.end(), unknownMethod) ||
        cut(from.prefix) || cut(from.suffix) || cut(from.formula_suffix) || cut(from.url))
        return false;
    TABNOT_cell_prefs_t record{};
    Table::Note::AskCellLookFields(from, &record);
    record.nm_fit_methods = from.ask_fit_methods(record.fit_methods);
    Look look(&record);
    look.prefix = from.prefix.Get();
    look.suffix = from.suffix.Get();
    look.formulaSuffix = from.formula_suffix.Get();
    look.url = from.url.Get();
    // No check of the record first: its values are another cell's members, which fit their
    // types and hold only what their attributes' ranges admit (every store and a part's load
    // check them), so the checks cannot refuse them; the stores check each again all the same.
    store_look(look);
    return true;
}

void TABNOT_cell::store_look(const Look& v) {
    const OM::RollbackScope rollback;
    // Only the members whose value changes are stored: a whole-table edit changes one or two of
    // them, and a store of the value held records nothing (a shadow cell stores its header's
    // record in both).
    const auto differs = [](const auto& held, const auto& value) {
        return !OM::Undo::SameValue(held, value);
    };
    const auto methodCount = static_cast<std::size_t>(v.methodCount);
    const bool sameMethods = fit_methods.size() == methodCount &&
                             std::equal(fit_methods.begin(), fit_methods.end(), v.methods.begin());

    if (differs(text_font, v.font)) store_text_font(v.font);
    if (differs(text_height, v.height)) store_text_height(v.height);
    if (differs(text_aspect_ratio, v.aspect)) store_text_aspect_ratio(v.aspect);
    if (differs(horiz_just, v.horizontal)) store_horiz_just(v.horizontal);
    if (differs(vert_just, v.vertical)) store_vert_just(v.vertical);
    if (differs(text_angle, v.angle)) store_text_angle(v.angle);
    if (differs(text_slant, v.slant)) store_text_slant(v.slant);
    if (differs(is_vertical, v.isVertical)) store_is_vertical(v.isVertical);
    if (differs(strikethru, v.strikethru)) store_strikethru(v.strikethru);
    if (differs(line_space_factor, v.lineSpace)) store_line_space_factor(v.lineSpace);
    if (differs(char_space_factor, v.charSpace)) store_char_space_factor(v.charSpace);
    if (differs(is_hidden, v.isHidden)) store_is_hidden(v.isHidden);
    if (differs(text_color, v.color)) store_text_color(v.color);
    if (differs(text_density, v.density)) store_text_density(v.density);
    if (differs(format, v.numberFormat)) store_format(v.numberFormat);
    if (differs(precision, v.places)) store_precision(v.places);
    if (differs(is_a_formula, v.isAFormula)) store_is_a_formula(v.isAFormula);
    if (differs(m_protected, v.isProtected)) store_m_protected(v.isProtected);
    if (differs(zero_display, v.zero)) store_zero_display(v.zero);
    if (!sameMethods) {
        set_length_fit_methods(v.methodCount);
        for (int i = 0; i < v.methodCount; ++i)
            store_fit_methods(i, v.methods[static_cast<std::size_t>(i)]);
    }
    if (differs(bottom_line_cfw, v.bottomCfw)) store_bottom_line_cfw(v.bottomCfw);
    if (differs(right_line_cfw, v.rightCfw)) store_right_line_cfw(v.rightCfw);
    if (prefix != v.prefix) store_prefix(std::string(v.prefix));
    if (suffix != v.suffix) store_suffix(std::string(v.suffix));
    if (formula_suffix != v.formulaSuffix) store_formula_suffix(std::string(v.formulaSuffix));
    if (url != v.url) store_url(std::string(v.url));
}

void TABNOT_cell::free_prefs(TABNOT_cell_prefs_t* prefs) const { TABNOT_cell_free_prefs(prefs); }

int TABNOT_cell::ask_fit_methods(int methods[TABNOT_MAX_FIT_METHODS]) const {
    const int count = std::min(static_cast<int>(fit_methods.size()), TABNOT_MAX_FIT_METHODS);
    std::copy_n(fit_methods.begin(), count, methods);
    return count;
}

void TABNOT_cell::set_fit_methods(int count, const int* methods) {
    const int stored = std::clamp(count, 0, TABNOT_MAX_FIT_METHODS);
    for (int i = 0; i < stored; ++i) {
        Assert(methods[i] >= 0 && methods[i] <= TABNOT_MAX_FIT_METHODS, __FILE__, __LINE__,
               "fit_methods[i] >= 0 && fit_methods[i] <= TABNOT_fit_method_max");
    }
    set_length_fit_methods(stored);
    for (int i = 0; i < stored; ++i) store_fit_methods(i, static_cast<std::uint8_t>(methods[i]));
}

// --- Texts -----------------------------------------------------------------------------------

TEXT_s* TABNOT_cell::ask_cell_text() const { return ask_raw_string(); }

void TABNOT_cell::set_cell_text(const TEXT_s* text) {
    const OwnedText old(ask_cell_text());
    set_cell_text_dont_notify(text);
    TABNOT_cell_edit_text_data_t data{this, old.get()};
    TABNOT_fire_callback_reason(TABNOT_cell_edit_text_reason, &data);
}

void TABNOT_cell::set_cell_text_dont_notify(const TEXT_s* text) {
    const TEXT_owned_t expanded(ExpandInterPartExpressions(text));
    replace(expanded.get());
}

TEXT_s* TABNOT_cell::ask_prefix() const { return TEXT_create(prefix.c_str()); }
void TABNOT_cell::set_prefix(const TEXT_s* text) { store_prefix(TEXT_convert_to_utf8(text)); }
TEXT_s* TABNOT_cell::ask_suffix() const { return TEXT_create(suffix.c_str()); }
void TABNOT_cell::set_suffix(const TEXT_s* text) { store_suffix(TEXT_convert_to_utf8(text)); }
TEXT_s* TABNOT_cell::ask_eval_string() const {
    if (DoesCellReferenceCustomSymbol()) return UpdateSymbolTokenDataInCell();
    return TEXT_create(eval_string.c_str());
}
std::string_view TABNOT_cell::ask_eval_string_view(TEXT_owned_t& held) const {
    if (!OM::IsExactClass(this, TABNOT_cellClassId) || DoesCellReferenceCustomSymbol()) {
        held.reset(ask_eval_string());
        return TEXT_ask_utf8_view(held.get());
    }
    // A text made of the string would end at its first NUL.
    const std::string_view own = att_eval_string();
    return own.substr(0, own.find('\0'));
}
void TABNOT_cell::set_eval_string(const TEXT_s* text) {
    store_eval_string(TEXT_convert_to_utf8(text));
}

// An empty text rather than none, so no text service is ever handed a null.
void TABNOT_cell::erase() {
    const OwnedText empty(TEXT_create(""));
    set_cell_text(empty.get());
    store_eval_string({});
}

// --- Place in the grid -----------------------------------------------------------------------

namespace {

// The section and table of the cells of a row. A cell's update asks for them several times, and
// the cells of a row are updated one after the other; a cell drawn asks for the cell above's
// between its own, so the latest answers of two rows are kept. They hold while no link changes,
// since every step of the way is a first-referrer answer.
struct RowPlace {
    Tag cell = NULL_TAG;
    Tag row = NULL_TAG;
    std::uint64_t epoch = 0;
    TABNOT_section* section = nullptr;
    TABNOT* table = nullptr;
    // The cell's row and column, when a walk over its row told them.
    TABNOT_row* toldRow = nullptr;
    TABNOT_col* toldCol = nullptr;
};

struct KeptPlaces {
    std::array<RowPlace, 2> kept;
    std::size_t latest = 0;  // the one answered last; the other gives way
};

KeptPlaces& Kept() {
    static KeptPlaces places;
    return places;
}

// The place of the cell in the row (null for none), as the latest of the two kept.
RowPlace& PlaceIn(Tag cell, const TABNOT_row* row, std::uint64_t epoch) {
    KeptPlaces& places = Kept();
    for (std::size_t i = 0; row && i < places.kept.size(); ++i) {
        RowPlace& place = places.kept[i];
        if (place.epoch == epoch && place.row == row->GetTag()) {
            place.cell = cell;
            place.toldRow = nullptr;
            place.toldCol = nullptr;
            places.latest = i;
            return place;
        }
    }
    TABNOT_section* section = row ? row->ask_section() : nullptr;
    TABNOT* table = section ? section->ask_tabnote() : nullptr;
    if (row && !table) table = row->ask_tabnote();
    places.latest = 1 - places.latest;
    RowPlace& place = places.kept[places.latest];
    place = {cell, row ? row->GetTag() : NULL_TAG, epoch, section, table};
    return place;
}

// The index of the place kept for the cell, or the count kept when there is none.
std::size_t KeptIndexOf(Tag cell, std::uint64_t epoch) {
    const KeptPlaces& places = Kept();
    std::size_t i = 0;
    while (i < places.kept.size() &&
           !(places.kept[i].epoch == epoch && places.kept[i].cell == cell))
        ++i;
    return i;
}

const RowPlace& PlaceOf(const TABNOT_cell* cell) {
    KeptPlaces& places = Kept();
    const std::uint64_t epoch = OM::OM_ask_links_epoch();
    const std::size_t i = KeptIndexOf(cell->GetTag(), epoch);
    if (i < places.kept.size()) {
        places.latest = i;
        return places.kept[i];
    }
    return PlaceIn(cell->GetTag(), cell->ask_row(), epoch);
}

// The place a walk told for the cell, while no link changed since: its row and column are what
// the store would answer.
const RowPlace* ToldPlace(const TABNOT_cell* cell) {
    const KeptPlaces& places = Kept();
    const std::size_t i = KeptIndexOf(cell->GetTag(), OM::OM_ask_links_epoch());
    return i < places.kept.size() && places.kept[i].toldCol ? &places.kept[i] : nullptr;
}

}  // namespace

TABNOT_row* TABNOT_cell::ask_row() const {
    if (const RowPlace* told = ToldPlace(this)) return told->toldRow;
    return static_cast<TABNOT_row*>(
        OM::OM_ask_first_referrer_object_of_class(GetTag(), TABNOT_rowClassId));
}

TABNOT_col* TABNOT_cell::ask_col() const {
    if (const RowPlace* told = ToldPlace(this)) return told->toldCol;
    if (OM::Object* col = OM::OM_ask_first_referrer_object_of_class(GetTag(), TABNOT_colClassId))
        return static_cast<TABNOT_col*>(col);
    // A header-row cell: the table's column at the cell's place in its row.
    const TABNOT_row* row = ask_row();
    const TABNOT* table = ask_tabnote();
    if (!row || !table) return nullptr;
    const std::span<const Tag> items = row->att_items().Get();
    const auto found = std::find(items.begin(), items.end(), GetTag());
    const auto index = static_cast<int>(found - items.begin());
    if (found == items.end() || index >= table->ask_nm_cols()) return nullptr;
    return table->ask_ith_col(index);
}

TABNOT_section* TABNOT_cell::ask_section() const { return PlaceOf(this).section; }

TABNOT* TABNOT_cell::ask_tabnote() const { return PlaceOf(this).table; }

TABNOT_cell* TABNOT_cell::ask_relative_cell(int columnOffset, int rowOffset) const {
    const TABNOT_row* row = ask_row();
    const TABNOT_col* col = ask_col();
    if (!row || !col) return nullptr;
    const TABNOT_row* otherRow = row->ask_relative_row(rowOffset);
    const TABNOT_col* otherCol = col->ask_relative_col(columnOffset);
    return otherRow && otherCol ? TABNOT_ask_cell_at_row_col(otherRow, otherCol) : nullptr;
}

TABNOT_cell* TABNOT_cell::ask_relative_cell_auto_expand(int columnOffset, int rowOffset) {
    TABNOT_row* row = ask_row();
    TABNOT_col* col = ask_col();
    if (!row || !col) return nullptr;
    const TABNOT_row* otherRow = row->ask_relative_row_auto_expand(rowOffset);
    const TABNOT_col* otherCol = col->ask_relative_col_auto_expand(columnOffset);
    return otherRow && otherCol ? TABNOT_ask_cell_at_row_col(otherRow, otherCol) : nullptr;
}

TABNOT_cell* TABNOT_cell::ask_relative_cell_in_section(int columnOffset, int rowOffset) const {
    const TABNOT_row* row = ask_row();
    const TABNOT_col* col = ask_col();
    if (!row || !col) return nullptr;
    const TABNOT_row* otherRow = row->ask_relative_row_in_section(rowOffset);
    const TABNOT_col* otherCol = col->ask_relative_col(columnOffset);
    return otherRow && otherCol ? TABNOT_ask_cell_at_row_col(otherRow, otherCol) : nullptr;
}

void TABNOT_cell::replace_cell(TABNOT_cell* other) {
    // Both looked up first: a header-row cell finds its column through its row.
    TABNOT_row* row = ask_row();
    TABNOT_col* col = ask_col();
    if (row) row->replace_cell(this, other);
    if (col) col->replace_cell(this, other);
    // The merge set goes over to the other cell.
    if (is_merge_parent()) {
        const std::vector<TABNOT_cell*> children = ask_merged_cell_children();
        const int count = static_cast<int>(children.size());
        remove_merge_children(count, children.data());
        if (other) other->add_merge_children(count, children.data());
    } else if (TABNOT_cell* parent = ask_merge_parent()) {
        std::vector<TABNOT_cell*> siblings = parent->ask_merged_cell_children();
        const int count = static_cast<int>(siblings.size());
        parent->remove_merge_children(count, siblings.data());
        std::replace(siblings.begin(), siblings.end(), this, other);
        parent->add_merge_children(count, siblings.data());
    }
}

// --- Merge sets ------------------------------------------------------------------------------

bool TABNOT_cell::is_merge_child() const { return ask_merge_parent() != nullptr; }

bool TABNOT_cell::is_merge_parent() const { return !merged_cell_children.empty(); }

TABNOT_cell* TABNOT_cell::ask_merge_parent() const {
    const Tag self = GetTag();
    // A header cell is referred to by its shadow in every section; shadows hold no merged
    // children of their own, so they are passed over, and the walk ends once every entry of
    // another cell has been looked at.
    const std::size_t all = OM::OM_ask_nm_referrer_entries_of_class(self, TABNOT_cellClassId);
    if (all == 0) return nullptr;
    const std::size_t shadows =
        OM::OM_ask_nm_referrer_entries_of_class(self, TABNOT_shadow_cellClassId);
    std::size_t cells = all - shadows;
    Tag parent = NULL_TAG;
    for (const Tag referrer : OM::OM_ask_referrer_entries(self)) {
        if (cells == 0) break;
        const OM::Object* object = TAG_ask_pointer_of_tag(referrer);
        if (!object || object->GetClassId() == TABNOT_shadow_cellClassId ||
            !OM::IsSubClass(object->GetClassId(), TABNOT_cellClassId))
            continue;
        --cells;
        if (parent != NULL_TAG && referrer >= parent) continue;
        const auto& children = static_cast<const TABNOT_cell*>(object)->merged_cell_children;
        if (std::find(children.begin(), children.end(), self) != children.end()) parent = referrer;
    }
    return TaggedObjectFromTag(parent);
}

std::vector<TABNOT_cell*> TABNOT_cell::ask_merged_cell_children() const {
    std::vector<TABNOT_cell*> children;
    children.reserve(merged_cell_children.size());
    for (const Tag child : merged_cell_children) {
        if (auto* cell = dynamic_cast<TABNOT_cell*>(TAG_ask_pointer_of_tag(child)))
            children.push_back(cell);
    }
    return children;
}

void TABNOT_cell::remove_from_merge_set_no_repair() {
    if (is_merge_parent()) set_length_merged_cell_children(0);
    if (TABNOT_cell* parent = ask_merge_parent()) {
        const auto& siblings = parent->merged_cell_children;
        const auto found = std::find(siblings.begin(), siblings.end(), GetTag());
        parent->erase_merged_cell_children(static_cast<int>(found - siblings.begin()));
    }
}

// --- Comparison, protection, out-of-date state -----------------------------------------------

int TABNOT_cell::compare(const TABNOT_cell* other) const {
    const OwnedText mine(ask_eval_string());
    const OwnedText theirs(other ? other->ask_eval_string() : nullptr);
    return CompareCellTexts(this, mine.get(), other, theirs.get());
}

int TABNOT_cell::compare_formatted_text(const TABNOT_cell* other) const {
    const OwnedText mine(ask_formatted_text(false));
    const OwnedText theirs(other ? other->ask_formatted_text(false) : nullptr);
    return CompareCellTexts(this, mine.get(), other, theirs.get());
}

std::string TABNOT_cell_ask_comparison_text(const TABNOT_cell* cell) {
    const OwnedText text(cell->ask_formatted_text(false));
    return ReducedForComparing(text.get(), HasUnicodeBlanks(cell));
}

void TABNOT_cell::UpdateOutOfDateStatus() {
    const Tag part = GetOwningPart();
    if (part != NULL_TAG && !PART_is_part_fully_loaded(part)) return;
    TABNOT* table = ask_tabnote();
    if (OM::IsExactClass(table, TABNOTClassId)) table->SetOutOfDate(true);
}

// --- Display settings ------------------------------------------------------------------------

void TABNOT_cell::set_display_data(const RM_display_data_t& data) {
    RM_displayable_entity::set_display_data(data);
    CellPrefs prefs(this);
    prefs.record.text_color = data.color;
    prefs.record.text_density = data.width;
    SetLines(prefs.record, TABNOT_CFW_COLOR, data.color);
    SetLines(prefs.record, TABNOT_CFW_FONT, data.font);
    SetLines(prefs.record, TABNOT_CFW_WIDTH, data.width);
    set_prefs(&prefs.record);
}

void TABNOT_cell::set_color(int color) {
    RM_displayable_entity::set_color(color);
    CellPrefs prefs(this);
    prefs.record.text_color = color;
    SetLines(prefs.record, TABNOT_CFW_COLOR, color);
    set_prefs(&prefs.record);
}

void TABNOT_cell::set_line_font(int font) {
    RM_displayable_entity::set_line_font(font);
    CellPrefs prefs(this);
    SetLines(prefs.record, TABNOT_CFW_FONT, font);
    set_prefs(&prefs.record);
}

void TABNOT_cell::set_line_width(int width) {
    RM_displayable_entity::set_line_width(width);
    CellPrefs prefs(this);
    prefs.record.text_density = width;
    SetLines(prefs.record, TABNOT_CFW_WIDTH, width);
    set_prefs(&prefs.record);
}

// --- Object-manager hooks --------------------------------------------------------------------

int TABNOT_cell::implement_on_reference_deleted(OM::Object* deleted,
                                                const OM::AttributeId& attribute) {
    if (!(attribute == merged_cell_childrenAttId)) return OM::REFERENCE_ACTION_NONE;
    const Tag gone = deleted->GetTag();
    for (int i = static_cast<int>(merged_cell_children.size()) - 1; i >= 0; --i) {
        if (merged_cell_children[static_cast<std::size_t>(i)] == gone)
            erase_merged_cell_children(i);
    }
    return OM::REFERENCE_ACTION_REMOVED;
}

// A drawn text with a pending reference ("<!") is brought up to date once the part is in.
void TABNOT_cell::implement_post_load() {
    if (att_eval_string().find("<!") != std::string::npos) UPDATE_log_object_to_update(GetTag());
}

void TABNOT_cell::implement_check_validity() {
    const Tag part = GetOwningPart();
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    const bool nullChild = std::any_of(merged_cell_children.begin(), merged_cell_children.end(),
                                       [](Tag child) { return !TAG_ask_pointer_of_tag(child); });
    if (nullChild)
        Report(this, "If merged_cell_children is non-NULL, then each element must be non-NULL.");
    if (text_aspect_ratio <= 0) Report(this, "Text aspect ratio must be greater than zero.");
    if (!Within(horiz_just, 1, 3)) Report(this, "Horizontal justification out of valid range.");
    if (!Within(vert_just, 1, 3)) Report(this, "Vertical justification out of valid range.");
    if (line_space_factor < 0)
        Report(this, "Line space factor must be greater than or equal to zero.");
    if (char_space_factor < 0) Report(this, "Character space factor must be greater than zero.");
    for (const std::uint8_t method : fit_methods) {
        if (method > TABNOT_MAX_FIT_METHODS) Report(this, "Fit methods outside of valid range.");
    }
    if (!ZTFONT_is_font(text_font, ZTFONT_ask_fte_of_object(GetTag())))
        Report(this, "Text font(%u) outside of valid range.", AsUnsigned(text_font));
    if (text_color > 217) Report(this, "Text color outside of valid range.");
    if (text_density > 4)
        Report(this, "Text density(%u) outside of valid range.", unsigned{text_density});
    if (!Within(format, 1, 24)) Report(this, "Format outside of valid range.");
    if (!Within(zero_display, 0, 2)) Report(this, "Zero display outside of valid range.");
    const auto& bottom = bottom_line_cfw;
    if (!Within(bottom[TABNOT_CFW_COLOR], -1, 217))
        Report(this, "Bottom line(%u) color outside of valid range.",
               AsUnsigned(bottom[TABNOT_CFW_COLOR]));
    if (!Within(bottom[TABNOT_CFW_FONT], -1, 8))
        Report(this, "Bottom line(%u) font outside of valid range.",
               AsUnsigned(bottom[TABNOT_CFW_FONT]));
    if (!Within(bottom[TABNOT_CFW_WIDTH], -1, 3))
        Report(this, "Bottom line width(%u) outside of valid range.",
               AsUnsigned(bottom[TABNOT_CFW_WIDTH]));
    const auto& right = right_line_cfw;
    if (!Within(right[TABNOT_CFW_COLOR], -1, 217))
        Report(this, "Right line color(%u) outside of valid range.",
               AsUnsigned(right[TABNOT_CFW_COLOR]));
    if (!Within(right[TABNOT_CFW_FONT], -1, 8))
        Report(this, "Right line font(%u) outside of valid range.",
               AsUnsigned(right[TABNOT_CFW_FONT]));
    if (!Within(right[TABNOT_CFW_WIDTH], -1, 3))
        Report(this, "Right line width(%u) outside of valid range.",
               AsUnsigned(right[TABNOT_CFW_WIDTH]));
    const TABNOT_section* section = ask_section();
    for (const TABNOT_cell* child : ask_merged_cell_children()) {
        if (child->ask_section() != section)
            Report(this,
                   "Referenced merged cell children cells must belong to the same section as this "
                   "cell.");
    }
}

}  // namespace Orvik

void TABNOT_cell_note_place(const Orvik::TABNOT_cell* cell, Orvik::TABNOT_row* row,
                            Orvik::TABNOT_col* col) {
    Orvik::RowPlace& place = Orvik::PlaceIn(cell->GetTag(), row, Orvik::OM::OM_ask_links_epoch());
    place.toldRow = row;
    place.toldCol = col;
}
