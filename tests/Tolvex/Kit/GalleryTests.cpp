#include <gtest/gtest.h>

#include <memory>

#include "Kit/DynColor.hpp"
#include "Kit/Gallery/GalleryPages.hpp"
#include "Kit/Gallery/SampleContext.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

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

}  // namespace
}  // namespace tolvex
