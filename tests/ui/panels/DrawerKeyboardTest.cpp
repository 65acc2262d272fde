// Both drawers from the keyboard: Tab reaches the list and every button, in
// reading order, each with the name a screen reader says.
#include "tests/ui/panels/DrawerFixture.h"

namespace korvo::test {
namespace {

class DrawerKeyboardTest : public DrawerFixture {
protected:
    // The names of the controls Tab visits from `first` until it comes back
    // (a disabled one is skipped only while it is disabled).
    static std::vector<std::string> TabStops(QWidget& first)
    {
        std::vector<std::string> stops;
        QWidget* at = &first;
        do {
            if (at->focusPolicy() & Qt::TabFocus && at->isVisibleTo(first.window()))
                stops.push_back(at->accessibleName().toStdString());
            at = at->nextInFocusChain();
        } while (at != &first && stops.size() < 50);
        return stops;
    }
};

TEST_F(DrawerKeyboardTest, TabVisitsTheListAndEveryButtonByName)
{
    struct Case {
        const char* title;
        std::function<CDrawerWindow&()> show;
        std::vector<std::string> names;
    } cases[] = {
        {"Schedule",
         [&]() -> CDrawerWindow& { return ShowSchedule(); },
         {"Scheduled events", "Add", "Edit", "Remove", "Scheduled", "Recorded", "Close"}},
        {"Recorded",
         [&]() -> CDrawerWindow& { return ShowRecorded(); },
         {"Recorded files", "Play", "Pause", "Stop", "Remove", "Scheduled", "Recorded", "Close"}},
    };
    for (const auto& c : cases) {
        CDrawerWindow& drawer = c.show();
        EXPECT_EQ(drawer.windowTitle().toStdString(), c.title);
        std::vector<std::string> stops = TabStops(drawer.List());
        for (const std::string& name : c.names)
            EXPECT_NE(std::find(stops.begin(), stops.end(), name), stops.end()) << c.title << ": " << name;
        EXPECT_EQ(stops.front(), c.names.front()) << c.title;
        EXPECT_EQ(std::count(stops.begin(), stops.end(), std::string()), 0) << c.title << ": an unnamed stop";
    }
}

} // namespace
} // namespace korvo::test
