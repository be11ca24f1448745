#pragma once
#include <array>
#include <cstring>
#include <memory>

namespace Orvik::OM {

// A matrix attribute of nine reals held as one pointer, null while it is the identity. Nearly
// every drawn entity keeps the identity, and 8 bytes in place of 72 keep the values an update
// reads in fewer cache lines. The identity is recognised bit for bit, so a -0.0 stays held.
class CompactMatrix {
public:
    using Values = std::array<double, 9>;
    static constexpr Values kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

    CompactMatrix() = default;
    CompactMatrix(const CompactMatrix& other) { *this = other.Get(); }
    CompactMatrix(CompactMatrix&&) noexcept = default;
    CompactMatrix& operator=(const CompactMatrix& other) {
        if (this != &other) *this = other.Get();
        return *this;
    }
    CompactMatrix& operator=(CompactMatrix&&) noexcept = default;
    CompactMatrix& operator=(const Values& values) {
        if (Same(values, kIdentity))
            m_values.reset();
        else if (m_values)
            *m_values = values;
        else
            m_values = std::make_unique<Values>(values);
        return *this;
    }

    const Values& Get() const { return m_values ? *m_values : kIdentity; }
    static bool Same(const Values& a, const Values& b) {
        return std::memcmp(a.data(), b.data(), sizeof(Values)) == 0;
    }

private:
    std::unique_ptr<Values> m_values;
};
static_assert(sizeof(CompactMatrix) == sizeof(void*));

}  // namespace Orvik::OM
