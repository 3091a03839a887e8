/*
 * Builds the main window, fits it to the screen and remembers its frame.
 * MainWindowController::show calls build when no window exists and then presents it; build puts a
 * MainView in a hosting view and restores or centres the frame before FrameWatch starts passing
 * moves and resizes to saveFrame. Closing runs windowWillClose, which saves the frame, deletes the
 * content and clears the pointer, so the next show builds afresh. The pages come from builders
 * over the app state: ofView serves the work area, and through ofSettings the settings page gets
 * its sections. They hold the state by reference, so it must outlive them.
 */
#include "MainWindow/MainWindowController.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "App/AppData.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "InterpreterPage/InterpreterPage.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "MainWindow/CorrectPage.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "Notices/Licenses.hpp"
#include "PageKit/AppWindow.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "Pages/DictationPage.hpp"
#include "Pages/SessionsPage.hpp"
#include "SettingsSection/InstructionPage.hpp"
#include "SettingsSection/LicensesPage.hpp"
#include "SettingsSection/SAbout.hpp"
#include "SettingsSection/SAccount.hpp"
#include "SettingsSection/SAppearance.hpp"
#include "SettingsSection/SAssist.hpp"
#include "SettingsSection/SDictationPage.hpp"
#include "SettingsSection/SHotkeys.hpp"
#include "SettingsSection/SInterpreter.hpp"
#include "SettingsSection/SModels.hpp"
#include "SettingsSection/SPermissions.hpp"
#include "SettingsSection/SPrivacy.hpp"
#include "SettingsSection/STranslate.hpp"
#include "SettingsSection/WishesPage.hpp"
#include "SettingsSection/WordsPage.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/WindowDefaults.hpp"

namespace tolvex {

namespace {

constexpr const char* frameKey = "MainWindow";

// Keeps the frame on every move and resize of the window it watches. Once the window manager has framed the window,
// the frame with its title bar is fitted into the available area once more: the first fit knew only the content.
class FrameWatch : public QObject {
public:
    // The window is passed as the QObject parent too, so the watch is deleted with it and needs no
    // owner.
    FrameWatch(QWidget* window, std::function<void()> keep) : QObject(window), window_(window), keep_(std::move(keep)) {
        window->installEventFilter(this);
    }

    // Returns false on each path, so the window still handles the event itself; this filter just
    // looks on.
    bool eventFilter(QObject*, QEvent* event) override {
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (!moved && event->type() != QEvent::WindowActivate) return false;
        // A visible window whose frame still equals its content has no decoration yet, so the fit
        // waits for a later move, resize or activation. Activation counts because the decoration
        // can arrive without the content moving.
        if (!framed_ && window_->isVisible() && window_->frameGeometry() != window_->geometry()) {
            // Set before fitFrame, since setGeometry there can send further move and resize events
            // through this filter, which would otherwise fit again from inside the first fit.
            framed_ = true;
            fitFrame();
        }
        if (moved) keep_();
        return false;
    }

private:
    void fitFrame() const {
        const QRect frame = window_->frameGeometry();
        const QRect content = window_->geometry();
        // Thickness of the decoration on each side. With the frame's top left at (100, 100) and
        // the content's at (101, 130), the left margin is 1 and the top margin 30. QRect's right
        // and bottom lie one short of the true edge, but on both rectangles, so the differences
        // are exact.
        const QMargins margins(content.left() - frame.left(), content.top() - frame.top(),
                               frame.right() - content.right(), frame.bottom() - content.bottom());
        const QScreen* screen = window_->screen();
        if (!screen) return;
        const QRect fitted = MainWindowFrames::fitted(frame, screen->availableGeometry());
        // The fit is worked out for the frame, while setGeometry takes the content's rectangle, so
        // the margins come off first. Without that the window would grow by its title bar and
        // borders.
        if (fitted != frame) window_->setGeometry(fitted.marginsRemoved(margins));
    }

    QWidget* window_;
    std::function<void()> keep_;
    bool framed_ = false;
};

// The window's own screen, else the primary one. With no screen at all it answers a rectangle of
// the preferred size at the origin, so callers have an area to fit into without a check of their
// own.
QRect availableArea(const QWidget* window) {
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(), MainWindowFrames::preferred);
}

// The pages are children of the work area, but the desks and watches they get belong to the view.
// A page can therefore be deleted and built again while its desk keeps its state.
QWidget* taskPage(AppState& state, MainView& view, WorkspacePage page) {
    QWidget* area = view.workArea();
    switch (page) {
        // History has no page of its own here: it leaves the switch like translate and gets the
        // TranslatePage built below.
        case WorkspacePage::translate:
        case WorkspacePage::history:
            break;
        case WorkspacePage::correct:
            return new CorrectPage(state.ui(), state.settings(), state.models(), state.records().clock(),
                                   state.workspace(), state.links(), state.account(), view.correctDesk(),
                                   view.trustWatch(), view.dictationWatch(), area);
        case WorkspacePage::dictation:
            return new DictationPage(state.ui(), state.settings(), state.models(), state.records(), state.workspace(),
                                     state.links(), state.account(), view.dictationWatch(), view.trustWatch(), area);
        case WorkspacePage::interpreter:
            return new InterpreterPage(state.ui(), state.settings(), state.models(), state.records(), state.workspace(),
                                       state.links(), state.account(), area);
        case WorkspacePage::sessions:
            return new SessionsPage(state.ui(), state.settings(), state.models(), state.records(), state.workspace(),
                                    state.links(), state.account(), state.services(), area);
    }
    return new TranslatePage(state.ui(), state.settings(), state.models(), state.records().clock(), state.workspace(),
                             state.links(), state.account(), view.translateDesk(), view.trustWatch(),
                             view.dictationWatch(), area);
}

// The pages edit the settings page's draft, and the instruction page also holds a reference to the
// settings page for closing itself, so none of them may be used after that page is gone.
QWidget* subpagePage(AppState& state, SettingsPage& page, const SettingsSubpage& sub) {
    switch (sub.kind) {
        case SettingsSubpage::Kind::words:
            return new WordsPage(state.ui(), page.draft());
        case SettingsSubpage::Kind::wishes:
            return new WishesPage(state.ui(), page.draft());
        case SettingsSubpage::Kind::instruction:
            return new InstructionPage(state.ui(), state.shared(), page.draft(), sub.prompt,
                                       [&page] { page.closeSubpage(); });
        case SettingsSubpage::Kind::licenses:
            return new LicensesPage(state.ui(), state.records(), Licenses::folder());
        default:
            return nullptr;
    }
}

// The page of the subpage shown, else of the section. The subpages without a page of their own and the sections whose
// pages are not here yet show their header alone.
QWidget* sectionPage(AppState& state, SettingsPage& page) {
    // An open subpage wins over the section, so this test has to come before the switch. Closing
    // the subpage makes the next call build the section again.
    if (const auto& sub = page.subpage()) return subpagePage(state, page, *sub);
    SettingsDraft& draft = page.draft();
    // Handed to the section pages to open a subpage from a row of theirs. It holds the settings
    // page by reference and is valid just as long as that page.
    const OpenSubpage open = [&page](const SettingsSubpage& sub) { page.openSubpage(sub); };
    switch (page.section()) {
        case SettingsSection::translate:
            return new STranslate(state.ui(), state.shared(), state.models(), state.workspace(), state.links(),
                                  state.account(), draft, open);
        case SettingsSection::assist:
            return new SAssist(state.ui(), state.shared(), state.models(), state.workspace(), state.links(),
                               state.account(), draft, open);
        case SettingsSection::models:
            return new SModels(state.ui(), state.settings(), state.models(), state.workspace(), state.links(),
                               state.account(), draft, open);
        case SettingsSection::interpreter:
            return new SInterpreter(state.ui(), state.shared(), state.settings(), state.models(), state.workspace(),
                                    state.links(), state.account(), draft, open);
        case SettingsSection::privacy:
            return new SPrivacy(state.ui(), state.records(), state.workspace(), draft, open);
        case SettingsSection::dictation:
            return new SDictationPage(state.ui(), state.settings(), state.models(), state.workspace(), state.links(),
                                      state.account(), draft, open);
        case SettingsSection::appearance:
            return new SAppearance(state.ui(), state.settings(), state.shared(), draft, open);
        case SettingsSection::hotkeys:
            return new SHotkeys(state.ui(), state.shared(), state.settings(), draft, open, HotkeyCenter::shared());
        case SettingsSection::permissions:
            return new SPermissions(state.ui(), draft, open, page.permissions(), [&page] { page.requestTrust(); });
        case SettingsSection::account:
            return new SAccount(state.ui(), state.account(), state.services(), state.records().clock(), draft, open);
        case SettingsSection::about:
            return new SAbout(state.ui(), state.settings(), state.updates(), state.models(), state.services(),
                              state.links(), state.account(), draft, open);
        default:
            return nullptr;
    }
}

}  // namespace

namespace MainWindowFrames {

// Shrinking comes first: once the frame is no larger than the area, the upper bound of each clamp
// cannot fall below the lower one, which std::clamp requires. In an area of 1920 by 1040 at the
// origin, a 1200 by 780 frame at (1500, 400) keeps its size and moves to (720, 260).
QRect fitted(QRect frame, const QRect& available) {
    frame.setSize(frame.size().boundedTo(available.size()));
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.left() + available.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.top() + available.height() - frame.height()));
    return frame;
}

QRect widened(const QRect& frame, const QRect& visible, double extra) {
    // The limit is the larger of the visible width and the present one, so a frame already wider
    // than the screen keeps its width. The sum is made in double and cut to whole pixels.
    const int width = static_cast<int>(
        std::min(frame.width() + extra, static_cast<double>(std::max(visible.width(), frame.width()))));
    const int visibleRight = visible.left() + visible.width();
    // With a visible area from 0 to 1920, a frame at 900 that is 900 wide and grows by 300 would
    // end at 2100, so it moves left to 720. The max with the left edge matters when the frame is
    // wider than the area: it then starts at that edge and runs out on the right.
    const int left =
        frame.left() + width > visibleRight ? std::max(visible.left(), visibleRight - width) : frame.left();
    return {left, frame.top(), width, frame.height()};
}

}  // namespace MainWindowFrames

namespace MainWindowPages {

MainView::PageBuilders ofView(AppState& state) {
    return {[&state](MainView& view, WorkspacePage page) { return taskPage(state, view, page); },
            [&state](SettingsSection section, QWidget* parent) {
                return new SettingsPage(state.ui(), state.settings(), state.links(), state.workspace(), state.account(),
                                        ofSettings(state), section, parent);
            }};
}

SettingsPage::SectionBuilder ofSettings(AppState& state) {
    return [&state](SettingsPage& page) { return sectionPage(state, page); };
}

}  // namespace MainWindowPages

MainWindowController::MainWindowController(AppState& state)
    : defaultsFile(AppData::defaultsFile("tolvex")), state_(state) {}

// The window has no parent, so the controller deletes it. After a close the guarded pointer is
// null, and deleting null does nothing.
MainWindowController::~MainWindowController() { delete window_.data(); }

QWidget* MainWindowController::window() const { return window_; }

void MainWindowController::show() {
    if (!window_) build();
    WindowPresenter::present(window_);
}

void MainWindowController::build() {
    auto* window = new AppWindow;
    window->setObjectName("MainWindow");
    window->setWindowTitle("Tolvex");
    SkinWindows::adopt(window);
    window->windowButtonsCenter = 26;

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(window);
    // The menu names stand on the skin's ground, so they take its text colour, dark ones included.
    kit::followTokenPalette(bar);
    attachMenu(bar);
    layout->setMenuBar(bar);

    // The opening texts are copied now, so a change to these fields reaches the next window and
    // not this one. The two callbacks go through `this` and are looked up when called, so
    // replacing them works on an open window as well.
    auto* view = new MainView(
        state_.ui(), state_.settings(), state_.models(), state_.records(), state_.workspace(), state_.links(),
        MainWindowPages::ofView(state_), [this](SettingsTab tab) { onSettings(tab); },
        {initialText, targetOverride, initialGrammar}, [this] { requestTrust(); });
    auto* host = new HeaderHostingView(view, window);
    host->headerHeight = 52;
    layout->addWidget(host);

    // The preferred size where it fits, centred; a kept frame instead when there is one. Either comes back inside
    // the screen's available area.
    const QRect available = availableArea(window);
    const QByteArray kept = WindowDefaults::value(defaultsFile, frameKey).toByteArray();
    // Falls to the default frame both when nothing is stored and when Qt cannot read the stored
    // bytes. A restored frame is fitted again, as the screen it was saved on may be gone or
    // smaller now.
    if (!kept.isEmpty() && window->restoreGeometry(kept)) {
        const QRect fitted = MainWindowFrames::fitted(window->geometry(), available);
        if (fitted != window->geometry()) window->setGeometry(fitted);
    } else {
        // In an available area of 1920 by 1040 at the origin, the 1200 by 780 frame lands at (360,
        // 130). In one of 1024 by 700 it shrinks to fill the area.
        QRect frame(QPoint(), MainWindowFrames::preferred);
        frame.moveCenter(available.center());
        frame = MainWindowFrames::fitted(frame, available);
        window->resize(frame.size());
        window->move(frame.topLeft());
    }

    // Installed after the first placement, and saveFrame also ignores a window that is not
    // visible, so setting up the window does not overwrite the kept frame.
    new FrameWatch(window, [this] { saveFrame(); });
    window->willClose = [this](AppWindow* closing) { windowWillClose(closing); };
    window_ = window;
    host_ = host;

    QPointer<AppWindow> weak(window);
    // The route outlives the window and keeps this callback, hence the guarded pointer: once the
    // window is deleted the call does nothing. A full-screen window is left alone too, since it
    // has no room to grow.
    state_.workspace().setWidenWindow([weak](double extra) {
        if (!weak || weak->isFullScreen()) return;
        weak->setGeometry(MainWindowFrames::widened(weak->geometry(), availableArea(weak), extra));
    });
}

void MainWindowController::saveFrame() const {
    if (!window_ || !window_->isVisible()) return;
    WindowDefaults::setValue(defaultsFile, frameKey, window_->saveGeometry());
}

// The order matters. The frame is saved while window_ is still set, as saveFrame returns early
// without it. Clearing window_ lets show build a new window at once, even before the old one is
// deleted.
void MainWindowController::windowWillClose(AppWindow* window) {
    saveFrame();
    // The content goes with the window: its pages and their work end; the route stays with the app state.
    delete host_.data();
    window_ = nullptr;
    // Deleted later, since this runs from the window's own willClose callback and the window must
    // survive until that returns. It also keeps the pointer valid for the taskbar call below.
    window->deleteLater();
    TaskbarEntry::updateTaskbar(window);
}

}  // namespace tolvex
