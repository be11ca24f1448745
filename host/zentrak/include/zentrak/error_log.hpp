#pragma once
// Lines the system writes to its log file: formatted as printf would without the locale, kept in
// the host's recorded log (the syslog's lines).

void ERROR_lprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
