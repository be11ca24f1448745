#include "kandor/naming_context.hpp"

#include <map>
#include <memory>
#include <utility>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

using Contexts = std::map<std::pair<Tag, std::string>, std::unique_ptr<JAM_naming_context_t>>;

Contexts& AllContexts() {
    static Contexts contexts;
    return contexts;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { AllContexts().clear(); }), true);

}  // namespace

JAM_naming_context_t* JAM_create_naming_context(Tag part, const char* name) {
    if (!name) ERROR_internal(__FILE__, __LINE__, "JAM_create_naming_context: no context name");
    auto& slot = AllContexts()[{part, name}];
    if (!slot) slot = std::make_unique<JAM_naming_context_t>(JAM_naming_context_t{part, name});
    return slot.get();
}
