/*
 * Formats a printf-style line with the host's own formatter and writes it to the system log.
 */
#include "zentrak/error_log.hpp"

#include <cstdarg>
#include <string>

#include "zentrak/error.hpp"
#include "zentrak/format.hpp"

void ERROR_lprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = Orvik::Text::VFormatC(format, args);
    va_end(args);
    SYSLOG_write(line.c_str());
}
