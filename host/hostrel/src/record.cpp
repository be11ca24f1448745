// Records of old objects, kept per (object, record type).
#include "hostrel/record.hpp"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "zentrak/session.hpp"

namespace {

using Key = std::uint64_t;

Key KeyOf(Tag object, int recordType) {
    return (std::uint64_t{object} << 32) | static_cast<std::uint32_t>(recordType);
}

std::unordered_map<Key, std::vector<int>>& Records() {
    static std::unordered_map<Key, std::vector<int>> records;
    return records;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Records().clear(); }), true);

}  // namespace

std::vector<int> RM_ask_record_values(Tag object, int recordType) {
    const auto found = Records().find(KeyOf(object, recordType));
    return found == Records().end() ? std::vector<int>{} : found->second;
}

void RM_set_record_values_for_test(Tag object, int recordType, std::vector<int> values) {
    if (values.empty())
        Records().erase(KeyOf(object, recordType));
    else
        Records()[KeyOf(object, recordType)] = std::move(values);
}
