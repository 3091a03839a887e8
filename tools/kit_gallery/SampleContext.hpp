#pragma once

#include <string>
#include <vector>

#include "Kit/Base/KitContext.hpp"

namespace tolvex {

// The app's side of the kit without the app: the shipped UI texts and languages, a made-up site, and opened
// addresses recorded instead of opened. The gallery and the kit's tests use it.
class SampleContext : public KitContext {
public:
    SampleContext();

    const Localizer& t() const override { return t_; }
    Localizer& localizer() { return t_; }
    const std::vector<Language>& languages() const override { return languages_; }
    std::string site() const override { return "https://tolvex.example"; }
    void openURL(const std::string& url) override { opened.push_back(url); }

    std::vector<std::string> opened;

private:
    Localizer t_;
    std::vector<Language> languages_;
};

}  // namespace tolvex
