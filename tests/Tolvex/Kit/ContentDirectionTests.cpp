#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::painted;

class LeadingText : public test::KitFixture {};

// A control showing `text`, with room to spare beside it.
using Make = std::function<std::unique_ptr<QWidget>(const std::string& text)>;

Binding<bool> off() {
    return {[] { return false; }, [](const bool&) {}};
}

std::unique_ptr<QWidget> popupList(AMenuEntry::Kind kind, const std::string& text) {
    AMenuEntry entry;
    entry.kind = kind;
    entry.title = text;
    return std::make_unique<APopupListView>(std::vector{entry}, 440, [](const AMenuEntry*) {});
}

// The first and last columns where `a` and `b` differ; last < first when they never do.
std::pair<int, int> differingColumns(const QImage& a, const QImage& b) {
    int first = a.width(), last = -1;
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            first = std::min(first, x);
            last = x;
            break;
        }
    }
    return {first, last};
}

// Every control that draws its own text keeps it to the leading edge of its room: the left one left to right, the
// right one right to left. The text's columns are where the control drawn with it differs from the control drawn
// without it, so symbols, boxes and switches beside it do not count.
TEST_F(LeadingText, EveryControlKeepsItsTextToTheLeadingEdge) {
    struct Case {
        const char* control;
        Make make;
    };
    const std::vector<Case> cases = {
        {"label", [](const std::string& text) { return std::make_unique<KitLabel>(text); }},
        {"caption", [](const std::string& text) { return std::make_unique<ACap>(text); }},
        {"switch row",
         [](const std::string& text) { return std::make_unique<DSToggle>(DSSwitchStyle{}, off(), text); }},
        {"check box pill",
         [](const std::string& text) { return std::make_unique<DSToggle>(DSCheckboxStyle{}, off(), text); }},
        {"check box",
         [](const std::string& text) {
             Skins::setCurrent(Skin::indigo);
             return std::make_unique<DSToggle>(DSCheckboxStyle{}, off(), text);
         }},
        {"select",
         [](const std::string& text) {
             const Binding<std::string> none{[] { return std::string(); }, [](const std::string&) {}};
             return std::make_unique<DSSelect<std::string>>(none, std::vector<DSOption<std::string>>{}, DSSize::md,
                                                            DSSelectLook{text});
         }},
        {"popup list item", [](const std::string& text) { return popupList(AMenuEntry::Kind::item, text); }},
        {"popup list header", [](const std::string& text) { return popupList(AMenuEntry::Kind::header, text); }},
    };
    constexpr int spare = 200;
    for (const auto& [control, make] : cases) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const bool rightToLeft = direction == Qt::RightToLeft;
            SCOPED_TRACE(std::string(control) + (rightToLeft ? ", right to left" : ", left to right"));
            reset();
            const auto shown = make("Hello");
            const auto blank = make("");
            const QSize size(shown->sizeHint().width() + spare, std::max(shown->sizeHint().height(), 20));
            for (const auto& widget : {shown.get(), blank.get()}) {
                widget->setLayoutDirection(direction);
                widget->resize(size);
            }
            const auto [first, last] = differingColumns(painted(*shown), painted(*blank));
            ASSERT_LE(first, last);
            const int before = first, after = size.width() - 1 - last;
            // The spare room lies on the trailing side.
            if (rightToLeft) {
                EXPECT_GT(before, after + spare / 2) << first << ".." << last << " of " << size.width();
            } else {
                EXPECT_GT(after, before + spare / 2) << first << ".." << last << " of " << size.width();
            }
        }
    }
}

}  // namespace
}  // namespace tolvex
