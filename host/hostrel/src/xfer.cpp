#include "hostrel/xfer.hpp"

#include "zentrak/session.hpp"

namespace {

std::vector<Tag>& Prepared() {
    static std::vector<Tag> prepared;
    return prepared;
}

[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Prepared().clear(); }), true);

}  // namespace

void XFER_prepare_dependent(Tag object) { Prepared().push_back(object); }

const std::vector<Tag>& XFER_prepared_for_test() { return Prepared(); }
