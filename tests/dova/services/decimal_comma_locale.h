#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "process/process.h"
#include "test_support.h"

// Puts the process under de_DE.UTF-8, whose decimal mark is a comma, as a
// toolkit sets it from LANG; the C locale is back when the object goes. The
// locale is built with localedef into a private folder, so the test needs
// no locale installed. ready() is false, with the reason in why_not, when
// it cannot be built.
class decimal_comma_locale {
public:
    decimal_comma_locale() {
        const auto locale_dir = folder_.path() / "de_DE.UTF-8";
        dova::platform::process_options quiet;
        quiet.capture_output = true;
        const auto built = dova::platform::run_program(
            "localedef", {"-i", "de_DE", "-f", "UTF-8", locale_dir.string()}, quiet);
        if (!built.started || !std::filesystem::exists(locale_dir / "LC_NUMERIC")) {
            why_not = "localedef cannot build de_DE.UTF-8: " + built.output;
            return;
        }
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        ready_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (!ready_) why_not = "setlocale refuses de_DE.UTF-8";
    }
    ~decimal_comma_locale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    decimal_comma_locale(const decimal_comma_locale&) = delete;
    decimal_comma_locale& operator=(const decimal_comma_locale&) = delete;

    bool ready() const { return ready_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::string why_not;

private:
    dova::platform::temp_folder folder_ = dova::test::make_test_folder();
    bool ready_ = false;
};
