#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Orvik::OM {

// A text attribute held as one pointer, null for the empty text. Most texts of an object are
// empty in every object of its class, and 8 bytes in place of a string's 32 keep the values an
// update reads in fewer cache lines. Readers see a std::string either way.
class CompactText {
public:
    CompactText() = default;
    CompactText(const CompactText& other) { *this = other.Get(); }
    CompactText(CompactText&&) noexcept = default;
    CompactText& operator=(const CompactText& other) {
        if (this != &other) *this = other.Get();
        return *this;
    }
    CompactText& operator=(CompactText&&) noexcept = default;
    // The empty text frees the held one, so an emptied attribute costs nothing again.
    CompactText& operator=(const std::string& text) {
        if (text.empty())
            m_text.reset();
        else if (m_text)
            *m_text = text;
        else
            m_text = std::make_unique<std::string>(text);
        return *this;
    }

    const std::string& Get() const { return m_text ? *m_text : kEmpty; }
    // Reads as the string it holds, so code written against a string member reads it unchanged.
    operator const std::string&() const { return Get(); }
    const char* c_str() const { return Get().c_str(); }
    bool empty() const { return !m_text; }
    std::size_t size() const { return Get().size(); }
    bool operator==(const CompactText& other) const { return Get() == other.Get(); }
    bool operator==(std::string_view text) const { return Get() == text; }

private:
    static inline const std::string kEmpty{};
    std::unique_ptr<std::string> m_text;
};
static_assert(sizeof(CompactText) == sizeof(void*));

}  // namespace Orvik::OM
