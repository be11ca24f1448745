// Reading a whole stream into one buffer: every byte from where the stream stands, whether or
// not the stream can say its size, at sizes around the reading block.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "zentrak/om_file.hpp"

namespace {

// A stream buffer that cannot seek, so its size is unknown until it ends.
class Unseekable : public std::streambuf {
public:
    explicit Unseekable(std::string text) : m_text(std::move(text)) {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

private:
    std::string m_text;
};

std::string Bytes(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
    return text;
}

TEST(ReadAllTest, GivesEveryByteFromWhereTheStreamStands) {
    constexpr std::size_t kBlock = 1 << 16;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1,
                                   3 * kBlock, 3 * kBlock + 7}) {
        SCOPED_TRACE(size);
        const std::string text = Bytes(size);
        constexpr auto kEnd = std::char_traits<char>::eof();
        std::istringstream sized(text);
        EXPECT_EQ(Orvik::OM::ReadAll(sized).View(), text);
        EXPECT_EQ(sized.rdbuf()->sgetc(), kEnd) << "the stream is read to its end";
        Unseekable unsized(text);
        std::istream unsizedStream(&unsized);
        EXPECT_EQ(Orvik::OM::ReadAll(unsizedStream).View(), text);
        EXPECT_EQ(unsized.sgetc(), kEnd);
        if (size > 0) {
            std::istringstream started(text);
            started.get();
            EXPECT_EQ(Orvik::OM::ReadAll(started).View(), text.substr(1));
            // Written, then read in part: the text read is the rest of what was written.
            std::stringstream written;
            written << text;
            written.get();
            EXPECT_EQ(Orvik::OM::ReadAll(written).View(), text.substr(1));
            EXPECT_EQ(written.rdbuf()->sgetc(), kEnd);
        }
    }
}

}  // namespace
