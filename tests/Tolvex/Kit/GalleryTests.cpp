/*
 * Builds the gallery's pages in every skin and draws them. One test also goes through both
 * appearances and compares a corner pixel with the page background; the other listens to the log
 * for icon names that have no entry. Skin and appearance are set before a page is built.
 */
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <memory>

#include "Kit/A/AIcon.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "kit_gallery/GalleryPages.hpp"
#include "kit_gallery/SampleContext.hpp"

namespace tolvex {
namespace {

using test::grabbed;
using test::near;

class Gallery : public test::KitFixture {};

TEST_F(Gallery, EveryPageDrawsInEverySkinAndAppearanceOnItsPageBackground) {
    SampleContext context;
    ASSERT_FALSE(context.languages().empty());
    for (const auto& page : galleryPages()) {
        for (const auto skin : Skins::allCases) {
            for (const auto appearance : {Appearance::light, Appearance::dark}) {
                Skins::setCurrent(skin);
                ThemeHub::shared().setAppearance(appearance);
                std::unique_ptr<QWidget> shown(page.build(context));
                shown->adjustSize();
                // Guards against a page that builds but has next to nothing on it.
                ASSERT_GT(shown->width(), 400) << page.name;
                const auto image = grabbed(*shown);
                const auto bg = resolve(DynColor(AToken::bg), appearance, skin);
                EXPECT_TRUE(near(image.pixelColor(4, 4), bg)) << page.name << " " << rawValue(skin);
            }
        }
    }
    EXPECT_NE(galleryPage("foundation"), nullptr);
    EXPECT_EQ(galleryPage("nothing"), nullptr);
}

// A Qt message handler is a plain function that captures nothing, so the names it collects need a
// place outside the test.
QStringList unknownNames;

void keepUnknownName(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // While the handler is installed, messages of other categories are dropped.
    if (QByteArrayView(context.category) == unknownIconNames().categoryName()) unknownNames << message;
}

// A name missing from the icon or symbol table draws as an empty square, easy to miss on a page.
TEST_F(Gallery, EveryIconAndSymbolAPageDrawsIsInItsTable) {
    QLoggingCategory::setFilterRules(QStringLiteral("tolvex.kit.unknownIconNames.debug=true"));
    unknownNames.clear();
    const auto previous = qInstallMessageHandler(keepUnknownName);
    SampleContext context;
    for (const auto& page : galleryPages()) {
        for (const auto skin : Skins::allCases) {
            Skins::setCurrent(skin);
            std::unique_ptr<QWidget> shown(page.build(context));
            shown->adjustSize();
            // The image isn't needed: grabbing makes the page draw, and drawing is when a missing
            // name gets logged.
            grabbed(*shown);
        }
    }
    // The former handler goes back before the check, so a failure can't leave this one installed
    // for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    EXPECT_TRUE(unknownNames.isEmpty()) << unknownNames.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace tolvex
