// zvtest::CommaLocale: the first installed locale whose decimal mark is a comma, set for the
// object's lifetime (the C locale again afterwards), as a program embedding the engine may set
// one. The installer (cmake/install-deps.sh) makes de_DE.UTF-8 where it is missing; ok() is
// false on a machine where none could be made, and tests then skip. Header-only.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

namespace zvtest {

class CommaLocale {
public:
    CommaLocale() {
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
              "it_IT.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
            if (std::setlocale(LC_ALL, name) &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                name_ = name;
                return;
            }
        }
        std::setlocale(LC_ALL, "C");
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

} // namespace zvtest
