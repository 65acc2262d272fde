// Every caption engraved in the main window's faceplate, in every colour
// scheme and both looks, reads at WCAG AA contrast (4.5:1) as rendered.
#include "tests/ui/CaptionContrast.h"

#include "tests/ui/main/MainWindowFixture.h"

namespace korvo::test {
namespace {

class CaptionContrastTest : public MainWindowFixture {};

TEST_F(CaptionContrastTest, EveryCaptionOnEveryFaceplateMeetsAaContrast)
{
    for (bool large : {false, true}) {
        store.SetLargeGUI(large);
        ASSERT_TRUE(MakeWindow());
        window->show();
        for (int scheme = 0; scheme < 6; ++scheme) {
            window->ApplyScheme(scheme);
            for (CSkinLabel* caption : window->findChildren<CSkinLabel*>()) {
                if (!caption->IsTransparent() || caption->text().isEmpty())
                    continue;
                const double contrast = RenderedCaptionContrast(*window, *caption);
                EXPECT_GE(contrast, 4.5) << "caption \"" << caption->text().toStdString() << "\", scheme "
                                         << scheme << (large ? ", large look" : "");
            }
        }
        window.reset();
    }
}

} // namespace
} // namespace korvo::test
