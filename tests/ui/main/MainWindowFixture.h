#pragma once

#include "platform/Clock.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/SchedEvent.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/wavwriter/WavFileCheck.h"
#include "ui/main/MainDlg.h"
#include "ui/main/PresetQuestions.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace korvo::test {

// 2027-01-08 18:30:00 UTC, a Friday.
inline constexpr std::int64_t kFriday1830 = 1799433000;

// Answers with whatever the test stored beforehand, an empty optional included, and records that
// it was asked.
class ScriptedPresetQuestions final : public PresetQuestions {
public:
    std::optional<PresetAnswer> newPreset;
    std::optional<int> removeSlot;
    std::vector<std::string> prompts;
    int removeAsked = 0;

    std::optional<PresetAnswer> AskNewPreset(const std::string& prompt, const std::string&,
                                             const std::string&) override
    {
        prompts.push_back(prompt);
        return newPreset;
    }
    std::optional<int> AskPresetToRemove() override
    {
        ++removeAsked;
        return removeSlot;
    }
};

// Counts what the main window asks of the panels it has not got yet.
class SpyPanels final : public MainWindowPanels {
public:
    bool panelExists = false;
    int pauses = 0;
    // Counts only requests to show; a call that hides the panel leaves it unchanged.
    int shown = 0;
    bool TimeShiftPanelExists() const override { return panelExists; }
    void ShowTimeShiftPanel(bool show) override { shown += show ? 1 : 0; }
    void TimeShiftPause() override { ++pauses; }
    void StoreDrawerState(CUiState& state) override
    {
        // Each column gets a different width (40, 41, 42 and so on), so columns stored in the
        // wrong order would be noticed.
        state.SetRecWindowPosition({300, 310, 854, 592});
        for (int i = 0; i < CUiState::kColumnCount; ++i)
            state.SetColumnWidth(i, 40 + i);
    }
};

// The main window on the simulated receiver and real pipelines, with a fake
// clock, a scripted prompter and its own data folders.
class MainWindowFixture : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ::tzset();
    }

    void TearDown() override
    {
        // The window uses the scheduler, and the scheduler uses the host built on the controller;
        // any other order would leave one of them with a dangling reference.
        window.reset();
        scheduler.reset();
        ControllerFixture::TearDown();
        ::unsetenv("TZ");
        ::tzset();
    }

    // Makes and initialises the window (not shown).
    bool MakeWindow()
    {
        // The services are put together at this moment: a derived fixture that wants a power
        // monitor must set `power` earlier, or the window gets null.
        store.Load(home / "Schedule.ini");
        MainDlgServices services{*controller, *scheduler, store,
                                 prompter,    clock,      power,
                                 &questions,  &panels,    [this](int code) { endedWith = code; },
                                 &host};
        window = std::make_unique<CMainDlg>(std::move(services));
        return window->Initialize();
    }

    // Controls are found by object name, which is the control number in decimal. A missing one
    // throws, so the test fails with its number instead of using a null pointer.
    template <typename T> T& Control(int number)
    {
        auto* control = window->findChild<T*>(QString::number(number));
        if (!control)
            throw std::runtime_error("no control " + std::to_string(number));
        return *control;
    }

    // Runs Qt's event loop and the radio's queue until `done`; false only
    // when it has not happened after a bound far beyond any loaded machine.
    bool WaitUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the deadline, so one that already holds returns true
        // without running any events. Each round drains the radio's queue first, then gives Qt up
        // to 20 ms.
        QDeadlineTimer deadline(30000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            ui->drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Waits until audio reached the running recording's file (its branch
    // may start later than the listener's on a busy machine); a recording
    // ended before that is empty and not listed.
    bool WaitForRecordedAudio()
    {
        const std::string path = controller->GetRecordingFileName();
        return WaitUntil([&] { return HoldsAudio(path); });
    }

    // Whether a file holds samples past its header. A WAV header carries
    // more chunks than the classic 44 bytes (room for RF64, the tags), so
    // the samples start wherever the header says.
    static bool HoldsAudio(const std::string& path)
    {
        std::error_code error;
        const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
        if (error)
            return false;
        std::ifstream file(path, std::ios::binary);
        std::string head(4096, '\0'); // the header, not the samples: the file grows fast
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(file.gcount()));
        if (head.compare(0, 4, "RIFF") != 0)
            return fileSize > 44u;
        const std::optional<WavHeader> header = ParseWavHeader(head);
        return header && fileSize > header->headerLength;
    }

    // One pass over what is queued now; for results that arrive later from another thread or
    // process use WaitUntil.
    void Settle()
    {
        ui->drain();
        QCoreApplication::processEvents();
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : prompter.messages)
            texts.push_back(message.text);
        return texts;
    }

    // `start` is in seconds since the epoch and `minutes` is the length; the frequency is in kHz,
    // so 101100 is 101.1 MHz. The caller owns the event until it passes it on.
    std::unique_ptr<CSchedEvent> Event(const char* name, std::int64_t start, int minutes)
    {
        auto event = std::make_unique<CSchedEvent>(start);
        event->name = name;
        event->duration = minutes;
        event->frequency = 101100;
        event->format = controller->FindFormat("WAV Format");
        return event;
    }

    ScopedEnv tz{"TZ", "UTC"};
    // Starts 15 seconds into the minute, so an event at kFriday1830 + 60 is still 45 seconds away.
    FakeClock clock{kFriday1830 + 15};
    ScriptedPrompter prompter;
    ScriptedPresetQuestions questions;
    SpyPanels panels;
    PowerMonitor* power = nullptr;
    CUiState store;
    // Declared ahead of the scheduler, whose initialiser takes a reference to it; members are
    // built in this order.
    CControllerScheduleHost host{*controller, &prompter};
    std::unique_ptr<CScheduler> scheduler = std::make_unique<CScheduler>(host, clock);
    std::unique_ptr<CMainDlg> window;
    // Stays empty until the window calls its end callback, so "not ended" differs from an exit
    // code of 0.
    std::optional<int> endedWith;
};

} // namespace korvo::test
