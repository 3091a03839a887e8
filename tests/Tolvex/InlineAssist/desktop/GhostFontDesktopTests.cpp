// The ghost beside the text of another application's field, as the X server shows both: fieldwatch reports the
// field's caret and font, the ghost shows the field's own word at the caret, and the screen's pixels tell whether the
// two are set alike.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "InlineAssist/GhostOverlay.hpp"
#include "InlineAssist/WatcherContext.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Platform/X11Desktop.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "helpers/fieldwatch/FieldwatchHarness.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

// Capitals and ascenders, no descenders: the lowest inked row is the one on the baseline.
const std::string word = "HHill";

// Where a text's glyphs cover at least about half a pixel, in screen pixels.
struct Ink {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int width() const { return right - left + 1; }
};

std::ostream& operator<<(std::ostream& out, const Ink& ink) {
    return out << "rows " << ink.top << " to " << ink.bottom << ", columns " << ink.left << " to " << ink.right;
}

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The ink of a text in `area` of `image`, over `ground(x, y)`: the pixels at least half as far from the ground as
// the farthest, in the rows joined without an empty row to the inked row nearest `near`. None without a text.
std::optional<Ink> inkIn(const QImage& image, QRect area, const std::function<QRgb(int, int)>& ground, int near) {
    area = area.intersected(image.rect());
    int farthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            farthest = std::max(farthest, distance(image.pixel(x, y), ground(x, y)));
    }
    constexpr int faintest = 64;
    if (farthest < faintest) return std::nullopt;
    const auto inked = [&](int x, int y) { return 2 * distance(image.pixel(x, y), ground(x, y)) >= farthest; };
    const auto rowInked = [&](int y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (inked(x, y)) return true;
        }
        return false;
    };
    std::optional<int> start;
    for (int offset = 0; !start && offset <= area.height(); ++offset) {
        for (int y : {near - offset, near + offset}) {
            if (!start && y >= area.top() && y <= area.bottom() && rowInked(y)) start = y;
        }
    }
    if (!start) return std::nullopt;
    Ink ink{*start, *start, area.right(), area.left()};
    while (ink.top > area.top() && rowInked(ink.top - 1)) --ink.top;
    while (ink.bottom < area.bottom() && rowInked(ink.bottom + 1)) ++ink.bottom;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (inked(x, y)) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

QImage screenNow() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// An application that runs while `keep` is held.
struct Running {
    std::shared_ptr<void> keep;
    pid_t pid = 0;
};

struct Target {
    const char* name;
    // Starts the application with `word` in its focused field, the caret before it.
    std::function<Running()> start;
    // The field tells its font's family: the ghost's word is then as wide as the field's.
    bool namesItsFont;
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class GhostFont : public AppStateFixture, public testing::WithParamInterface<Target> {
protected:
    GhostFont() { state = make(); }

    // The context fieldwatch reports once the field holds the word with the caret at `cursor`.
    static std::optional<WatcherContext> at(FieldwatchProcess& fieldwatch, long cursor) {
        std::optional<json> context;
        const bool reached = servedUntil([&] {
            context = fieldwatch.inspect("caret");
            return context && context->value("text", "") == word && context->value("cursor", -1L) == cursor;
        });
        EXPECT_TRUE(reached) << fieldwatch.transcript();
        return reached ? WatcherContext::from(*context) : std::nullopt;
    }

    XView display;
    std::unique_ptr<CountingState> state;
};

// At the field's caret, the ghost's copy of the field's word is set in the field's font at the field's size on the
// field's baseline: its glyphs cover the same rows as the field's own and, in a field that names its font, the copy
// is as wide.
TEST_P(GhostFont, TheGhostsCopyOfTheFieldsWordLooksLikeIt) {
    const Running app = GetParam().start();
    platform::X11Desktop x11;
    ASSERT_TRUE(servedUntil([&] { return x11.activate(app.pid) && x11.frontPid() == app.pid; }));
    FieldwatchProcess fieldwatch;
    ASSERT_TRUE(fieldwatch.nextOfType("ready"));
    const auto start = at(fieldwatch, 0);
    ASSERT_TRUE(start);
    display.type(XK_End);
    const auto end = at(fieldwatch, long(word.size()));
    ASSERT_TRUE(end);
    const CaretRect first = start->caret.inQtCoordinates();
    const CaretRect caret = end->caret.inQtCoordinates();
    const int middle = int(std::lround(caret.y + caret.h / 2));

    // The field's word runs from the first caret to the last, whose blinking line is left out.
    const QImage before = screenNow();
    const QRect fieldArea(QPoint(int(std::floor(first.x)), int(std::lround(caret.y - caret.h))),
                          QPoint(int(std::lround(caret.x)) - 3, int(std::lround(caret.y + 2 * caret.h))));
    // The field's own ground: the top-left corner of the line, above the first capital.
    const QRgb paper = before.pixel(int(std::floor(first.x)), int(std::lround(caret.y)));
    const auto fieldInk = inkIn(
        before, fieldArea, [&](int, int) { return paper; }, middle);
    ASSERT_TRUE(fieldInk) << end->text;

    GhostOverlay ghost;
    ghost.show(word, false, end->caret);
    const auto* label = ghost.panel()->findChild<KitLabel*>("ghost.text");
    ASSERT_NE(label, nullptr);
    // The ghost's text, right of the caret's line.
    const QRect labelArea(label->mapToGlobal(QPoint(2, 0)),
                          label->mapToGlobal(QPoint(label->width(), label->height())));
    std::optional<Ink> ghostInk;
    ASSERT_TRUE(servedUntil([&] {
        ghostInk = inkIn(
            screenNow(), labelArea, [&](int x, int y) { return before.pixel(x, y); }, middle);
        return ghostInk.has_value();
    }));

    const auto both = [&] {
        std::ostringstream out;
        out << "field " << *fieldInk << "; ghost " << *ghostInk << " in " << label->font().family().toStdString() << " "
            << label->font().pixelSize() << " px";
        return out.str();
    };
    EXPECT_NEAR(ghostInk->top, fieldInk->top, 1) << both();
    EXPECT_NEAR(ghostInk->bottom, fieldInk->bottom, 1) << both();
    if (GetParam().namesItsFont) {
        EXPECT_NEAR(ghostInk->width(), fieldInk->width(), 2) << both();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, GhostFont,
                         testing::Values(Target{"QtLineEdit",
                                                [] {
                                                    auto app = std::make_shared<TextApp>(
                                                        desktop(), std::vector<std::string>{"--field", "line", "--text",
                                                                                            word, "--cursor", "0"});
                                                    return Running{app, app->pid()};
                                                },
                                                false},
                                         // GtkSourceView in fontconfig's generic "Monospace".
                                         Target{"Mousepad",
                                                [] {
                                                    const auto file = desktop().folder() / "word.txt";
                                                    std::ofstream(file) << word;
                                                    auto app = std::make_shared<ChildProcess>(
                                                        "mousepad",
                                                        std::vector<std::string>{"--disable-server", file.string()});
                                                    return Running{app, app->pid()};
                                                },
                                                true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tolvex::test
