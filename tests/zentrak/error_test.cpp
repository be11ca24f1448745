/*
 * Checks how errors are raised, carried on and converted. ERROR_raise and GM_RAISE throw an
 * Exception with a code and formatted text, and Severe::Convert turns the exception being handled
 * into a Severe. Notes and failed assertions are not thrown but end up in the host's record, where
 * the last test reads them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host_fixture.hpp"
#include "zentrak/error.hpp"

using Orvik::Error::Exception;
using Orvik::Error::Severe;

class ErrorTest : public HostTest {};

TEST_F(ErrorTest, RaiseCarriesCodeTextAndLocation) {
    try {
        ERROR_raise("cell.cpp", 42, 1175025, "rows %d, columns %d", 0, 3);
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.askCode(), 1175025);
        EXPECT_STREQ(error.what(), "rows 0, columns 3");
        EXPECT_EQ(error.askLocation().file, "cell.cpp");
        EXPECT_EQ(error.askLocation().line, 42);
    }
}

TEST_F(ErrorTest, OutsideTextIsNeverTakenAsFormat) {
    // A second formatting pass over this text would look for arguments that do not exist, and %n
    // would even write through one.
    const char* userText = "%s%s%n";
    try {
        GM_RAISE(7, "bad text %s", userText);
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "bad text %s%s%n");
    }
}

TEST_F(ErrorTest, SevereConvertsForeignAndKeepsHostCodes) {
    try {
        throw std::out_of_range("vector");
    } catch (...) {
        // A standard exception has no host code, so it gets ERR_SEVERE and keeps its text; the
        // host's own 580203 below stays as it is.
        Severe severe = Severe::Convert(std::current_exception());
        EXPECT_EQ(severe.askCode(), Orvik::Error::ERR_SEVERE);
        EXPECT_STREQ(severe.what(), "vector");
    }
    try {
        GM_RAISE(580203, "abstract");
    } catch (...) {
        Severe severe = Severe::Convert(std::current_exception());
        EXPECT_EQ(severe.askCode(), 580203);
        EXPECT_THROW(severe.Rethrow(), Severe);
    }
}

TEST_F(ErrorTest, StampingAddsTraceAndRethrowKeepsType) {
    Exception error(5, "x");
    error.addLocation("a.cpp", 1);
    error.addLocation("b.cpp", 2);
    // The first stamp remains the error's location; later ones just lengthen the trace.
    EXPECT_EQ(error.askLocation().file, "a.cpp");
    ASSERT_EQ(error.askTrace().size(), 2u);
    EXPECT_THROW(error.Rethrow(), Exception);
}

TEST_F(ErrorTest, AssertionsRecordOnlyAtCheckingLevelOne) {
    GM_ASSERT(1 == 2);
    EXPECT_TRUE(Orvik::Host::Recorded().assertions.empty());
    MACH__checking_level = 1;
    GM_ASSERT(1 == 2);
    EXPECT_EQ(Orvik::Host::Recorded().assertions.size(), 1u);
    ERROR_note(__FILE__, __LINE__, 9, "noted %d", 3);
    ASSERT_EQ(Orvik::Host::Recorded().notes.size(), 1u);
    EXPECT_EQ(Orvik::Host::Recorded().notes[0].text, "noted 3");
}
