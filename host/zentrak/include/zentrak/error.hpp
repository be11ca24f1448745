#pragma once
#include <exception>
#include <string>
#include <vector>

namespace Orvik::Error {

// Codes the object manager raises. 580203 is the abstract-method code callers test for.
inline constexpr int OM_ERR_DELETED_TAG = 580101;
inline constexpr int OM_ERR_BAD_OBJECT = 580102;
inline constexpr int OM_ERR_ATTRIBUTE_OUT_OF_RANGE = 580103;
inline constexpr int OM_ERR_INDEX_OUT_OF_RANGE = 580104;
inline constexpr int OM_ERR_NO_SUCH_CLASS = 580105;
inline constexpr int OM_ERR_BAD_REGISTRATION = 580106;
inline constexpr int OM_ERR_ABSTRACT_METHOD = 580203;
inline constexpr int ERR_INTERNAL = 1;
inline constexpr int ERR_SEVERE = 2;

struct SourceLocation {
    std::string file;
    int line = 0;
    int level = 0;
};

// Every error of the host's family. Carries a numeric code, its text and where it was raised
// (and, after stamping, where it passed through).
class Exception : public std::exception {
public:
    Exception(int code, std::string text, const char* file = "", int line = 0);
    int askCode() const noexcept { return m_code; }
    const char* what() const noexcept override { return m_text.c_str(); }
    const std::string& askText() const noexcept { return m_text; }
    const SourceLocation& askLocation() const noexcept { return m_location; }
    const std::vector<SourceLocation>& askTrace() const noexcept { return m_trace; }
    // Records a frame the error passed through; the first stamp also fills an empty origin.
    virtual void addLocation(const char* file, int line, int level = 0);
    // Tells the host how the error was dealt with (2: handed to the caller as a status); recorded.
    virtual void Acknowledge(int disposition);
    // Writes the error to the host's log and records that it was reported.
    virtual void Report();
    [[noreturn]] virtual void Rethrow() const;
    virtual ~Exception() override = default;

private:
    int m_code;
    std::string m_text;
    SourceLocation m_location;
    std::vector<SourceLocation> m_trace;
};

// An error from outside the host's family, converted so it travels with a code.
class Severe : public Exception {
public:
    using Exception::Exception;
    [[noreturn]] void Rethrow() const override;
    // Converts the exception in flight (or the given one) into a Severe; host errors convert to
    // a copy of themselves with their own code.
    static Severe Convert(std::exception_ptr error);
};

// Called inside a catch: stamps the error in flight with the place and throws it on; one from
// outside the host's family becomes a severe error.
[[noreturn]] void RethrowStamped(const char* file, int line);

}  // namespace Orvik::Error

// Raise a host error with a printf-style message. The format must be a literal of the caller's:
// outside text goes in through the arguments, never as the format.
[[noreturn]] void ERROR_raise(const char* file, int line, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
[[noreturn]] void ERROR_internal(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// A recoverable problem: recorded, then the caller carries on.
void ERROR_note(const char* file, int line, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Recorded only; the caller carries on. Callers test MACH__checking_level first.
void ERROR_assertion_failed(const char* file, int line, const char* condition);

// Writes the text to the host's log, as it stands.
void SYSLOG_write(const char* text);

#define GM_RAISE(code, ...) ERROR_raise(__FILE__, __LINE__, (code), __VA_ARGS__)
#define GM_INTERNAL(...) ERROR_internal(__FILE__, __LINE__, __VA_ARGS__)
// Assertions run only at checking level 1 or more and never stop the caller.
#define GM_ASSERT(cond)                                        \
    do {                                                       \
        if (MACH__checking_level >= 1 && !(cond))              \
            ERROR_assertion_failed(__FILE__, __LINE__, #cond); \
    } while (0)

// Checking level of the host: 1 or more enables assertions and tag-class checks.
extern int MACH__checking_level;
