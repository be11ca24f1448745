// Creation display data per entity type.
#include "hostrel/creation_display.hpp"

#include <map>
#include <utility>

#include "hostrel/part.hpp"
#include "zentrak/session.hpp"

namespace {

// Keyed by part and entity type together. It holds only what the test setter stored.
std::map<std::pair<Tag, int>, RM_display_data_t>& ByType() {
    static std::map<std::pair<Tag, int>, RM_display_data_t> values;
    return values;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { ByType().clear(); }), true);

}  // namespace

RM_display_data_t ES_ask_creation_display_data(Tag part, int type) {
    // An entry for the exact part and type wins; without one the part's general creation data
    // answers.
    const auto found = ByType().find({part, type});
    return found != ByType().end() ? found->second : PART_ask_creation_display_data(part);
}

void ES_set_creation_display_data_for_test(Tag part, int type, const RM_display_data_t& data) {
    PART_ask_creation_display_data(part);  // refuses what is not a live part
    // Setting the same part and type again replaces the earlier data.
    ByType()[{part, type}] = data;
}
