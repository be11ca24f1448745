#include "table/no/ind/annot_table_irules_api.hpp"
#include "table/no/ind/session_reset.hpp"

#include <exception>

#include "zentrak/error.hpp"
#include "zentrak/loader.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Annot::Table {

namespace {

constexpr const char* kModule = "plakkard";
constexpr const char* kEntry = "Vorsland_GetTableRulesAPI";
// Codes of a module that cannot be loaded now but may be later.
constexpr int kFirstRetryCode = 3600000;
constexpr int kLastRetryCode = 3600044;

// Null until the module has loaded; kept from then on. A fresh host start loads it again.
LDR_handle_t g_module = nullptr;
[[maybe_unused]] const bool reset =
    Orvik::Table::AddLibrarySessionReset([] { g_module = nullptr; });

using Entry = IRulesAPI* (*)();

}  // namespace

IRulesAPI::IRulesAPI() = default;
IRulesAPI::~IRulesAPI() = default;

IRulesAPI* IRulesAPI::GetIRulesAPI() {
    if (!g_module) {
        try {
            g_module = LDR_load_image(kModule, 0);
        } catch (const std::exception&) {
            Error::Severe error = Error::Severe::Convert(std::current_exception());
            error.addLocation(__FILE__, __LINE__);
            const int code = error.askCode();
            if (code >= kFirstRetryCode && code <= kLastRetryCode) return nullptr;
            error.Rethrow();
        }
        if (!g_module) return nullptr;
    }
    const auto entry = reinterpret_cast<Entry>(LDR_find_symbol(g_module, kEntry));
    return entry ? entry() : nullptr;
}

}  // namespace Orvik::Annot::Table
