#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"

namespace tolvex::test {

// A welcome window over the flow fixture's state. What the window hands over is recorded.
class WelcomeFixture : public WelcomeFlowFixture {
protected:
    WelcomeFixture() { kit::setAnimationsEnabled(false); }
    ~WelcomeFixture() override {
        controller.reset();
        state.reset();
    }

    void start() {
        makeState();
        controller = std::make_unique<WelcomeWindowController>(state->ui(), state->settings(), state->models(),
                                                               state->workspace(), state->links());
        controller->onClosed = [this](const Keys& keys) {
            closedWith.push_back(keys);
            order.push_back("closed");
        };
    }

    void open(std::optional<WelcomeMode> mode, WelcomeStep step, bool firstStepToo = true) {
        if (!controller) start();
        controller->show(mode, step, firstStepToo);
        settle();
    }

    WelcomeView& view() { return *controller->view(); }
    WelcomeFlow& flow() { return view().flow(); }

    template <class W = QWidget>
    W* find(const std::string& name, QWidget* in = nullptr) {
        QWidget* root = in ? in : controller->window();
        return root ? root->findChild<W*>(QString::fromStdString(name)) : nullptr;
    }

    // Clicks the middle of the named button as a person would; false when there is none.
    bool click(const std::string& name) {
        settle();
        auto* button = find<QAbstractButton>(name);
        if (!button) return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
        return true;
    }

    // The text the named widget shows: a kit label's or a pill's.
    std::string shown(const std::string& name, QWidget* in = nullptr) {
        if (auto* label = find<KitLabel>(name, in)) return label->text();
        if (auto* pill = find<APill>(name, in)) return pill->accessibleName().toStdString();
        return "";
    }

    std::unique_ptr<WelcomeWindowController> controller;
    std::vector<Keys> closedWith;
};

}  // namespace tolvex::test
