#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "zentrak/flat_index.hpp"

namespace {

// Addresses of objects side by side (several sizes, as the store's blocks hold them) and far
// apart, made and freed in runs and at random, through growth and removals from every part of
// the probe runs: every answer must match a plain set.
TEST(FlatIndexTest, AddressesAgreeWithAPlainSetThroughGrowthAndRemovals) {
    struct Case {
        std::size_t stride;  // bytes between neighbouring objects
        std::size_t objects;
    };
    for (const Case c : {Case{16, 3000}, Case{80, 3000}, Case{384, 2000}, Case{4096, 500}}) {
        SCOPED_TRACE(c.stride);
        std::vector<std::byte> block(c.stride * c.objects);
        const auto address = [&](std::size_t i) -> const void* { return &block[i * c.stride]; };
        Orvik::OM::FlatIndex<const void*> index;
        std::set<const void*> model;
        std::uint32_t state = 2024;
        const auto next = [&] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        const auto check = [&](const void* key) {
            ASSERT_EQ(index.Contains(key), model.count(key) == 1);
        };
        // A run made in turn, then freed in turn from its front, then taken at random.
        for (std::size_t i = 0; i < c.objects; ++i) {
            ASSERT_TRUE(index.Set(address(i)));
            model.insert(address(i));
        }
        for (std::size_t i = 0; i < c.objects / 2; ++i) {
            ASSERT_TRUE(index.Erase(address(i)));
            model.erase(address(i));
            check(address(i + 1));
        }
        for (int step = 0; step < 20000; ++step) {
            const void* key = address(next() % c.objects);
            if (next() % 2) {
                ASSERT_EQ(index.Set(key), model.insert(key).second) << "step " << step;
            } else {
                ASSERT_EQ(index.Erase(key), model.erase(key) == 1) << "step " << step;
            }
            check(address(next() % c.objects));
        }
        ASSERT_EQ(index.Size(), model.size());
        for (std::size_t i = 0; i < c.objects; ++i) check(address(i));
    }
}

}  // namespace
