// Cell evaluation: the chain from the cell's parametric text to the text the cell shows.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/decimal_point.hpp"
#include "orlith/pmtext_resolve.hpp"
#include "orlith/version.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_table_services.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/format.hpp"

namespace Orvik {
namespace {

using OwnedText = TEXT_owned_t;

// Places enough for any double the resolution hands on to the cell format.
constexpr const char* kNumberFormat = "0.15";
constexpr const char* kDefaultEvaluateFormat = "0.10";
constexpr const char* kAttributeFormat = "%f";
constexpr const char* kTemporaryExpressionName = "TABNOT_TEMP_EXP";
constexpr const char* kNoValue = "0.0";
// Tables from this version resolve the references a first resolution produced.
constexpr int kSecondResolutionVersion = 32;
constexpr int kVersionWithoutTable = 31;
constexpr int kMinimumTemporaryVersion = 61;

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// "<W", "<X", "<x" or "<w" anywhere in the text, in one pass.
bool HasReference(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('<', at + 1)) {
        const char letter = text[at + 1];
        if (letter == 'W' || letter == 'X' || letter == 'x' || letter == 'w') return true;
    }
    return false;
}

// A name for the temporary expression that no expression of the part has, so that a user's own
// expression of the usual name is neither refused nor deleted.
std::string FreeExpressionName(Tag part) {
    std::string name = kTemporaryExpressionName;
    for (int suffix = 1; EXP_ask_exp_tag_of_var(part, name.c_str()) != NULL_TAG; ++suffix)
        name = std::string(kTemporaryExpressionName) + "_" + std::to_string(suffix);
    return name;
}

// Gives the text its name back when the scope ends.
class NameRestorer {
public:
    explicit NameRestorer(PMTEXT* text) : m_text(text), m_name(text->GetName()) {}
    ~NameRestorer() { m_text->ReplaceName(m_name); }
    NameRestorer(const NameRestorer&) = delete;
    NameRestorer& operator=(const NameRestorer&) = delete;
    const std::string& Name() const { return m_name; }

private:
    PMTEXT* m_text;
    std::string m_name;
};

int AttributeFormatListener(int reason, void* data, void*) {
    const auto* call = static_cast<PMTEXT_attribute_format_call_t*>(data);
    return TABNOT_cell::GetAttributeFormatCb(reason, call ? call->input : nullptr,
                                             call ? call->output : nullptr);
}

// The cell's listener on the attribute-format reason for the scope.
class AttributeFormatScope {
public:
    AttributeFormatScope()
        : m_handle(CALLBACK_add_function(PMTEXT::GetAttributeFormatCbReason(),
                                         &AttributeFormatListener, nullptr)) {}
    ~AttributeFormatScope() { CALLBACK_remove_function(m_handle); }
    AttributeFormatScope(const AttributeFormatScope&) = delete;
    AttributeFormatScope& operator=(const AttributeFormatScope&) = delete;

private:
    CALLBACK_handle_t m_handle;
};

std::string Utf8(const OwnedText& text) { return TEXT_convert_to_utf8(text.get()); }

// What a host text made of the bytes holds: it ends at the first NUL.
std::string& CutAtNul(std::string& text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

}  // namespace

TEXT_s* TABNOT_cell::ask_formatted_text(bool withAffixes) const {
    return TEXT_create(ask_formatted_utf8(withAffixes).c_str());
}

std::string TABNOT_cell::ask_formatted_utf8(bool withAffixes) const {
    std::string resolved;
    return formatted_utf8_of(ask_resulting_view(kNumberFormat, resolved), withAffixes);
}

std::string TABNOT_cell::formatted_utf8_of(std::string_view text, bool withAffixes) const {
    // Where a host text of it would end.
    text = text.substr(0, text.find('\0'));
    std::string formatted;
    if (is_a_formula) {
        const OwnedText value(evaluate_formula(TEXT_create(std::string(text).c_str())));
        formatted = format_utf8(TEXT_ask_utf8(value.get()));
    } else {
        // The version is asked only of a text with a reference: most texts hold none.
        const auto resolvesAgain = [this] {
            const TABNOT* table = ask_tabnote();
            const int version =
                table ? Table::Note::TabnotGetAlgorithmVersion(table) : kVersionWithoutTable;
            return DRAFT_VERSION_ask_qj_base_version(version) >= kSecondResolutionVersion;
        };
        if (HasReference(text) && resolvesAgain())
            formatted =
                format_utf8(EvaluateString(kNumberFormat, UString(std::string(text))).utf8_str());
        else
            formatted = format_utf8(text);
    }
    CutAtNul(formatted);
    // Without affixes to add the formatted text is the answer as it stands.
    if (!withAffixes || (prefix.empty() && suffix.empty())) return formatted;
    std::string shown = prefix;
    shown += formatted;
    shown += suffix;
    return CutAtNul(shown);
}

void TABNOT_cell::init_eval_string() {
    // A plain cell's own functions: the bytes go to the string without a text between.
    const bool plain = OM::IsExactClass(this, TABNOT_cellClassId);
    // What the check of the references answers is known without it for a plain cell its tag
    // finds: yes for a text without "<" (most texts), and for references that all name
    // expressions the pass that resolves them tells, each value asked for once.
    std::string held;
    std::string_view resolved;
    std::optional<bool> valid;
    bool resolvedOnce = false;
    if (plain && TAG_ask_pointer_of_tag(GetTag()) == this) {
        if (!raw_string_holds_less_than())
            valid = true;
        else if ((valid = PMTEXT_resolve_expression_references(*this, pm_string, kNumberFormat,
                                                               held, resolved)))
            resolvedOnce = true;
    }
    if (!(valid ? *valid : PMTEXT_validate_all_references(GetTag()))) return;
    // Only an attribute reference asks for its format, and a plain cell's text without "<"
    // holds none, nor does anything its evaluation makes of it.
    std::optional<AttributeFormatScope> listening;
    if (!plain || raw_string_holds_less_than()) listening.emplace();
    if (plain) {
        store_eval_string(resolvedOnce ? formatted_utf8_of(resolved, true)
                                       : ask_formatted_utf8(true));
        return;
    }
    const OwnedText text(ask_formatted_text(true));
    set_eval_string(text.get());
}

TEXT_s* TABNOT_cell::evaluate_formula(TEXT_s* given) const {
    OwnedText text(given);
    if (!is_a_formula) return text.release();
    if (TEXT_is_empty(OwnedText(TEXT_strip_spaces(text.get())).get())) return TEXT_create(kNoValue);
    std::string formula = Utf8(text);
    formula += formula_suffix;
    // A control character would end the definition early in a host that reads it by lines.
    if (formula.empty() || !IsAscii(formula) || HasControlCharacter(formula))
        return TEXT_create(formula.c_str());
    // The definition must hold one formula: another "=" or a ";" would define something else.
    if (formula.find_first_of("=;") != std::string::npos) return TEXT_create(kNoValue);
    const Tag part = GetOwningPart();
    const std::string definition = FreeExpressionName(part) + "=" + formula;
    Tag expression = NULL_TAG;
    if (EXP_create_system_exp(part, definition.c_str(), &expression) != EXP_OK ||
        expression == NULL_TAG)
        return TEXT_create(kNoValue);
    std::string result;
    {
        // Gone before the result is made: a failing delete must not leave a text behind.
        const OM::DeleteAtScopeEnd deleter(expression, EXP_delete_exp);
        double value = 0.0;
        result = EXP_zvq_ask_value_of_exp(expression, 1, &value) == EXP_OK
                     ? Text::FormatFixed(0, 6, value)
                     : formula;
    }
    return TEXT_create(result.c_str());
}

UString TABNOT_cell::EvaluateString(const UString& numberFormat, const UString& text) const {
    // Only the name moves, and it is given back on every path.
    auto* self = const_cast<TABNOT_cell*>(this);
    const Tag part = GetOwningPart();
    UString result;
    {
        // Last to go: after the name and the transient mark.
        OM::DeleteAtScopeEnd temporary(
            NULL_TAG, [](Tag object) { UPDATE_delete_objects_immediately({object}); });
        const Part::TransientModification transient(part);
        const NameRestorer restorer(self);
        const OwnedText source(text.ToText());
        PMTEXT* evaluator = PMTEXTFactory::object(
            part, source.get(), std::max(ask_algorithm_version(), kMinimumTemporaryVersion));
        temporary.Hold(evaluator->GetTag());
        evaluator->ReplaceName(restorer.Name());
        const OwnedText resolved(evaluator->ask_resulting_string(
            numberFormat.empty() ? kDefaultEvaluateFormat : numberFormat.utf8_str()));
        result = UString(resolved.get());
    }
    return result;
}

TEXT_s* TABNOT_cell::format_text(const TEXT_s* text) const {
    return TEXT_create(format_utf8(TEXT_ask_utf8(text)).c_str());
}

std::string TABNOT_cell::format_utf8(std::string_view text) const {
    Table::CellFormat::Settings settings;
    settings.format = format;
    settings.precision = precision;
    settings.zero_display = zero_display;
    settings.algorithm_version = ask_algorithm_version();
    settings.decimal_point_char = ANN_GBL_ask_decimal_point_char();
    return Table::CellFormat::format_text(settings, text);
}

int TABNOT_cell::GetAttributeFormatCb(int reason, const void*, UString* output) {
    if (reason == PMTEXT::GetAttributeFormatCbReason() && output) *output = kAttributeFormat;
    return 0;
}

}  // namespace Orvik
