#pragma once
// The process in a comma-decimal locale, as a CAD host commonly runs it; back to C afterwards.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

class CommaLocale {
public:
    CommaLocale() {
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                   std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        if (!m_active) std::setlocale(LC_ALL, "C");
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return m_active; }

private:
    bool m_active = false;
};

// Skips the test, visibly, where the locale cannot be made.
#define SKIP_WITHOUT_COMMA_LOCALE(locale)                                                        \
    if (!(locale).Active())                                                                      \
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here (locales package, locale-gen " \
                    "de_DE.UTF-8); the comma-locale checks did not run"
