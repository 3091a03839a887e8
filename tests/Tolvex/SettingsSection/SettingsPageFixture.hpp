#pragma once

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsSubpage.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {

// A section page over a real state and its autosaving draft, with the subpages it opens written down.
class SettingsPageFixture : public RowKitFixture {
protected:
    // `adjust` changes the state's environment before it is made.
    void start(const nlohmann::json& config = nlohmann::json::object(),
               const std::function<void(AppEnvironment&)>& adjust = {}) {
        writeConfig(config);
        auto made = environment();
        if (adjust) adjust(made);
        state = make(std::move(made));
        draft = std::make_unique<SettingsDraft>(state->settings());
        draft->setAutosave([](const std::set<std::string>&) {});
    }
    void TearDown() override {
        window.reset();
        draft.reset();
        CloudAccess::set("", std::nullopt);
    }
    OpenSubpage recorder() {
        return [this](const SettingsSubpage& sub) { opened.push_back(sub); };
    }
    // The page over the state's `roles` it takes.
    template <class Page, class... Roles>
    Page* page(Roles&... roles) {
        return shown(new Page(roles..., *draft, recorder()), 680);
    }
    // The page's controls of a type as they are after the rebuild a write causes.
    template <class Control>
    std::vector<Control*> controls() {
        QApplication::processEvents();
        std::vector<Control*> found;
        for (auto* control : window->findChildren<Control*>())
            if (control->isVisible()) found.push_back(control);
        return found;
    }
    SToggle* toggle(const std::string& labelKey) {
        for (auto* found : controls<SToggle>())
            if (nameOf(found->toggleSwitch()).toStdString() == state->ui().t()(labelKey)) return found;
        return nullptr;
    }
    void flip(const std::string& labelKey) {
        SToggle* found = toggle(labelKey);
        ASSERT_TRUE(found) << labelKey;
        QTest::mouseClick(found->toggleSwitch(), Qt::LeftButton, {}, found->toggleSwitch()->rect().center());
        QApplication::processEvents();
    }

    std::unique_ptr<SettingsDraft> draft;
    std::vector<SettingsSubpage> opened;
};

}  // namespace tolvex::test
