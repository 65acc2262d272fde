// The captions of both drawers, the time-shift panel and the equaliser
// panel, in every colour scheme and both looks, read at WCAG AA contrast
// (4.5:1) as rendered.
#include "tests/ui/CaptionContrast.h"
#include "tests/ui/panels/DrawerFixture.h"
#include "ui/panels/EqualizerPanel.h"
#include "ui/panels/TimeShiftPanel.h"
#include "ui/panels/TimeShiftPanelTarget.h"

namespace korvo::test {
namespace {

class PanelCaptionContrastTest : public DrawerFixture {
protected:
    void ExpectReadableCaptions(QWidget& window, int scheme, const char* what)
    {
        int measured = 0;
        for (CSkinLabel* caption : window.findChildren<CSkinLabel*>()) {
            if (!caption->IsTransparent() || caption->text().isEmpty() || !caption->isVisible())
                continue;
            ++measured;
            EXPECT_GE(RenderedCaptionContrast(window, *caption), 4.5)
                << what << ": caption \"" << caption->text().toStdString() << "\", scheme " << scheme;
        }
        EXPECT_GT(measured, 0) << what;
    }
};

TEST_F(PanelCaptionContrastTest, DrawerCaptionsOnEveryFaceplate)
{
    CScheduleDrawer& schedule = ShowSchedule();
    for (int scheme = 0; scheme < 6; ++scheme) {
        schedule.ApplyScheme(scheme);
        ExpectReadableCaptions(schedule, scheme, "schedule drawer");
    }
    CRecordedDrawer& recorded = ShowRecorded();
    for (int scheme = 0; scheme < 6; ++scheme) {
        recorded.ApplyScheme(scheme);
        ExpectReadableCaptions(recorded, scheme, "recorded drawer");
    }
}

TEST_F(PanelCaptionContrastTest, TimeShiftPanelCaptionOnEveryFaceplate)
{
    for (bool large : {false, true}) {
        for (int scheme = 0; scheme < 6; ++scheme) {
            CControllerTimeShiftTarget target(*controller);
            CTimeShiftPanel panel(target, *controller, store, window.get(), scheme, {});
            panel.SetDotsPerInch(96, 96);
            panel.CreateSkinned(window.get(), large);
            panel.show();
            ExpectReadableCaptions(panel, scheme,
                                   large ? "time-shift panel, large look" : "time-shift panel");
        }
    }
}

TEST_F(PanelCaptionContrastTest, EqualizerPanelCaptionsOnEveryFaceplate)
{
    for (bool large : {false, true}) {
        for (int scheme = 0; scheme < 6; ++scheme) {
            CEqualizerPanel panel(*controller, window.get(), scheme, {}, {});
            panel.SetDotsPerInch(96, 96);
            panel.CreateSkinned(window.get(), large);
            panel.show();
            ExpectReadableCaptions(panel, scheme, large ? "equaliser panel, large look" : "equaliser panel");
        }
    }
}

} // namespace
} // namespace korvo::test
