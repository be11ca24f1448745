/*
 * Turns failures into thrown exceptions and records what is merely reported. The raising functions
 * format their text first and then throw an Exception carrying code, text and place. Notes, failed
 * assertions, log lines and the handling of errors are appended to the session's Host::Recorded()
 * instead, and the caller carries on.
 */
#include "zentrak/error.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "zentrak/session.hpp"

int MACH__checking_level = 0;

namespace {

// Measures first and writes second, so no text is cut short; an empty result or a formatting
// failure gives the empty string.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    // A vsnprintf call uses up the list it is given, so the measuring pass runs on a copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

namespace Orvik::Error {

Exception::Exception(int code, std::string text, const char* file, int line)
    : m_code(code), m_text(std::move(text)), m_location{file ? file : "", line, 0} {}

void Exception::addLocation(const char* file, int line, int level) {
    // Only an error raised without a file takes its place from a stamp; otherwise the place of
    // raising stays and the stamp just extends the trace.
    if (m_location.file.empty()) m_location = {file ? file : "", line, level};
    m_trace.push_back({file ? file : "", line, level});
}

void Exception::Acknowledge(int disposition) {
    Host::Recorded().errorOperations.push_back({m_code, "Acknowledge", disposition});
}

void Exception::Report() {
    Host::Recorded().errorOperations.push_back({m_code, "Report", 0});
    Host::Recorded().log.push_back("error " + std::to_string(m_code) + ": " + m_text);
}

void Exception::Rethrow() const { throw *this; }

// "throw *this" throws the static type, so Severe needs its own body to leave as a Severe.
void Severe::Rethrow() const { throw *this; }

Severe Severe::Convert(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& host) {
        Severe converted(host.askCode(), host.askText(), host.askLocation().file.c_str(),
                         host.askLocation().line);
        return converted;
    } catch (const std::exception& foreign) {
        return Severe(ERR_SEVERE, foreign.what());
    } catch (...) {
        return Severe(ERR_SEVERE, "unknown exception");
    }
}

// Call this only while an exception is being handled: a bare throw without one terminates the
// program. A host exception is caught by reference, so the stamp lands on the object that travels
// on; anything else leaves as a stamped Severe.
void RethrowStamped(const char* file, int line) {
    try {
        throw;
    } catch (Exception& error) {
        error.addLocation(file, line);
        throw;
    } catch (...) {
        Severe severe = Severe::Convert(std::current_exception());
        severe.addLocation(file, line);
        severe.Rethrow();
    }
}

}  // namespace Orvik::Error

void ERROR_raise(const char* file, int line, int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    throw Orvik::Error::Exception(code, std::move(text), file, line);
}

void ERROR_internal(const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    throw Orvik::Error::Exception(Orvik::Error::ERR_INTERNAL, std::move(text), file, line);
}

void ERROR_note(const char*, int, int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Orvik::Host::Recorded().notes.push_back({code, std::move(text)});
}

void ERROR_assertion_failed(const char* file, int line, const char* condition) {
    Orvik::Host::Recorded().assertions.push_back(std::string(file) + ":" + std::to_string(line) +
                                                 ": " + condition);
}

void SYSLOG_write(const char* text) { Orvik::Host::Recorded().log.emplace_back(text ? text : ""); }
