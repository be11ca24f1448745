#pragma once
// Typed access to attribute members through an attribute-table entry. Internal to zentrak.
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::OM::Access {

inline bool IsReferenceCode(std::uint16_t code) {
    return code == TYPE_REFERENCE || code == TYPE_TAG || code == TYPE_LINK_LIST;
}
inline bool IsVariable(const ClassAttributeStruct& entry) {
    return CountOf(entry.type) == COUNT_VARIABLE || TypeCodeOf(entry.type) == TYPE_LINK_LIST;
}
inline bool IsOptional(const ClassAttributeStruct& entry) { return entry.position < 0; }

inline void* Address(Object* object, const ClassAttributeStruct& entry) {
    return reinterpret_cast<char*>(dynamic_cast<void*>(object)) + entry.position;
}
inline const void* Address(const Object* object, const ClassAttributeStruct& entry) {
    return reinterpret_cast<const char*>(dynamic_cast<const void*>(object)) + entry.position;
}

// Calls f(std::type_identity<T>{}) with the element type of a plain (non-reference) type code.
template <class F>
decltype(auto) WithPlainType(std::uint16_t code, F&& f) {
    switch (code) {
        case TYPE_LOGICAL: return f(std::type_identity<bool>{});
        case TYPE_INT16: return f(std::type_identity<std::int16_t>{});
        case TYPE_INT32: return f(std::type_identity<std::int32_t>{});
        case TYPE_REAL4: return f(std::type_identity<float>{});
        case TYPE_REAL8: return f(std::type_identity<double>{});
        case TYPE_BYTE: return f(std::type_identity<std::uint8_t>{});
        case TYPE_POINTER: return f(std::type_identity<void*>{});
        case TYPE_STRING: return f(std::type_identity<std::string>{});
        default: GM_INTERNAL("attribute type code %u has no plain element type", code);
    }
}

// The same with the member type of the attribute: an OM::CompactText or OM::CompactMatrix for
// values held compactly.
template <class F>
decltype(auto) WithMemberType(const ClassAttributeStruct& entry, F&& f) {
    if (entry.held == HELD_COMPACT_TEXT) return f(std::type_identity<CompactText>{});
    if (entry.held == HELD_COMPACT_MATRIX) return f(std::type_identity<CompactMatrix>{});
    return WithPlainType(TypeCodeOf(entry.type), std::forward<F>(f));
}
template <class T>
inline constexpr bool IsText = std::is_same_v<T, std::string> || std::is_same_v<T, CompactText>;

// The plain elements of an attribute as a span (one value, a fixed array or a variable array).
template <class T, class O>
auto Elements(O* object, const ClassAttributeStruct& entry) {
    using Elem = std::conditional_t<std::is_const_v<O>, const T, T>;
    auto* address = Address(object, entry);
    const std::uint16_t count = CountOf(entry.type);
    if (count == COUNT_VARIABLE) {
        if constexpr (std::is_same_v<T, bool>) {
            GM_INTERNAL("variable arrays of logicals are not supported");
        } else {
            using Vec =
                std::conditional_t<std::is_const_v<O>, const std::vector<T>, std::vector<T>>;
            auto* vec = static_cast<Vec*>(address);
            return std::span<Elem>(vec->data(), vec->size());
        }
    }
    return std::span<Elem>(static_cast<Elem*>(address), count == 0 ? 1 : count);
}

// The elements as they read, a held matrix as its nine values. A held matrix is only written
// whole, so that storing the identity lets the held values go again.
template <class T>
auto ReadElements(const Object* object, const ClassAttributeStruct& entry) {
    if constexpr (std::is_same_v<T, CompactMatrix>)
        return std::span<const double>(
            static_cast<const CompactMatrix*>(Address(object, entry))->Get());
    else
        return Elements<T>(object, entry);
}

template <class T>
double AsDouble(const T& value) {
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<double>(value);
    else
        return 0.0;
}

}  // namespace Orvik::OM::Access
