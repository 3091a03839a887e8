// kit_gallery: every kit control in each skin and appearance. Without --save it opens a window; with
//   kit_gallery --page P --skin S --appearance light|dark --save file.png
// it writes that page as a PNG without showing a window.
#include <QApplication>
#include <QCommandLineParser>
#include <QListWidget>

#include <cstdio>
#include <optional>

#include "Kit/Style/Motion.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Shell/QuitSignals.hpp"
#include "kit_gallery/GalleryPages.hpp"
#include "kit_gallery/GalleryWindow.hpp"
#include "kit_gallery/SampleContext.hpp"

namespace {

bool saving(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--save") return true;
    }
    return false;
}

int fail(const QString& message) {
    std::fprintf(stderr, "kit_gallery: %s\n", qPrintable(message));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvex;
    // A saved page needs no display.
    if (saving(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption page("page", "The page to show.", "P", "foundation");
    const QCommandLineOption skin("skin", "aurora, indigo or graphite.", "S", "aurora");
    const QCommandLineOption appearance("appearance", "light or dark; the desktop's when not given.", "A");
    const QCommandLineOption save("save", "Writes the page to this PNG file instead of showing it.", "file.png");
    parser.addOptions({page, skin, appearance, save});
    parser.process(application);

    const auto skinName = parser.value(skin).toStdString();
    if (skinName != "aurora" && skinName != "indigo" && skinName != "graphite") return fail("unknown skin");
    Skins::setCurrent(Skins::from(skinName));
    if (parser.isSet(appearance)) {
        const auto name = parser.value(appearance);
        if (name != "light" && name != "dark") return fail("the appearance is light or dark");
        ThemeHub::shared().setAppearance(name == "dark" ? Appearance::dark : Appearance::light);
    }
    SampleContext context;

    if (parser.isSet(save)) {
        const auto* chosen = galleryPage(parser.value(page).toStdString());
        if (chosen == nullptr) return fail("unknown page " + parser.value(page));
        kit::setAnimationsEnabled(false);
        QWidget* shown = chosen->build(context);
        shown->setAttribute(Qt::WA_DontShowOnScreen);
        shown->show();
        shown->adjustSize();
        // adjustSize keeps a window within the screen: a long page takes the height its width needs.
        if (shown->hasHeightForWidth()) shown->resize(shown->width(), shown->heightForWidth(shown->width()));
        if (!shown->grab().save(parser.value(save), "PNG")) return fail("cannot write " + parser.value(save));
        delete shown;
        return 0;
    }

    // Ended by the desktop or a test (SIGTERM, SIGINT, SIGHUP), the gallery closes as from its window.
    const QuitSignals quitSignals;
    ThemeHub::shared().followSystem();
    GalleryWindow window(context);
    if (parser.isSet(page)) {
        const auto& pages = galleryPages();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].name == parser.value(page).toStdString())
                window.findChild<QListWidget*>()->setCurrentRow(static_cast<int>(i));
        }
    }
    SkinWindows::adopt(&window);
    window.show();
    return application.exec();
}
