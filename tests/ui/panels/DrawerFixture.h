/*
 * Sets up drawer tests and supplies their data. A test queues edits, opens a drawer through the
 * window and triggers an action; the editor callback then takes the next edit in place of a
 * dialog. The helpers read rows, select them and file recordings with a tone on disk. The panels
 * are built from the window and objects of the base fixture, so they are made after those and
 * destroyed before them.
 */
#pragma once

#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/DrawerPanels.h"
#include "ui/panels/RecordedDrawer.h"
#include "ui/panels/ScheduleDrawer.h"

#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

namespace korvo::test {

// The main window with its real drawers on the simulated receiver. The
// event dialog is replaced by scripted edits; every edit the drawer asks
// for is recorded with the name the event had when the dialog opened.
class DrawerFixture : public MainWindowFixture {
protected:
    using Edit = std::function<bool(CSchedEvent&)>;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        controller->GetPreferences()->SetMyMusicDir(home / "Music");
        ASSERT_TRUE(MakeWindow());
        drawers = std::make_unique<CDrawerPanels>(*window, *controller, *scheduler, store, prompter, clock);
        drawers->SetEventEditor([this](CSchedEvent& event) {
            namesShown.push_back(event.name);
            if (edits.empty())
                return false; // Cancel
            // Taken off the queue before it runs, so an edit that queues another or opens the
            // editor again finds the queue already moved on.
            Edit edit = std::move(edits.front());
            edits.pop_front();
            return edit(event);
        });
        window->SetPanels(drawers.get());
    }

    // Runs also when SetUp() stopped at its assertion, so window may be null here. The window is
    // given a null pointer first so that it does not keep one to destroyed panels.
    void TearDown() override
    {
        if (window)
            window->SetPanels(nullptr);
        drawers.reset();
        MainWindowFixture::TearDown();
    }

    CScheduleDrawer& ShowSchedule()
    {
        window->ShowScheduleDrawer();
        return *drawers->ScheduleDrawer();
    }
    CRecordedDrawer& ShowRecorded()
    {
        window->ShowRecordedDrawer();
        return *drawers->RecordedDrawer();
    }

    static std::vector<std::string> Column(QTreeWidget& list, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts.push_back(list.topLevelItem(row)->text(column).toStdString());
        return texts;
    }
    // Makes the selection exactly `rows`, counted from 0. A row must exist, as topLevelItem()
    // returns null outside the list.
    static void Select(QTreeWidget& list, std::initializer_list<int> rows)
    {
        list.clearSelection();
        for (int row : rows)
            list.topLevelItem(row)->setSelected(true);
    }

    // A finished recording filed in the recorded list, with a file on disk
    // holding `seconds` of a `hz` tone (none when `seconds` is negative).
    CSchedEvent* AddRecording(const char* name, std::int64_t start, double seconds = 0.2, double hz = 784.0)
    {
        auto record = Event(name, start, 1);
        // An ofstream creates a file but not its folder.
        std::filesystem::create_directories(home / "Music");
        CSchedEvent* added = scheduler->GetRecordedList().Add(std::move(record));
        if (seconds >= 0)
            WriteToneWav(added->location, seconds, hz);
        return added;
    }

    static void WriteToneWav(const std::string& path, double seconds, double hz)
    {
        const std::uint32_t frames = static_cast<std::uint32_t>(seconds * 44100);
        // A frame is two 16-bit channels, 4 bytes: 0.5 s gives 22050 frames and 88200 bytes.
        const std::uint32_t dataBytes = frames * 4;
        std::ofstream out(path, std::ios::binary);
        // Writes the bytes in the machine's own order. WAV fields are little-endian, so the
        // machine has to be too.
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // This size leaves out the first 8 bytes of the 44-byte header: 88200 data bytes give
        // 88236.
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(2);
        u32(44100);
        u32(44100 * 4);
        u16(4);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const auto sample = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * i / 44100.0));
            u16(static_cast<std::uint16_t>(sample));
            u16(static_cast<std::uint16_t>(sample));
        }
    }

    std::unique_ptr<CDrawerPanels> drawers;
    std::deque<Edit> edits;
    std::vector<std::string> namesShown;
};

} // namespace korvo::test
