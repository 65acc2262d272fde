// The listening page in a real headless Chromium, driven through its
// DevTools protocol by tests/audio/listening_page_browser.py: the page
// loads and shows the station, its <audio> element plays the live stream
// (the playing position passes two seconds without a media error), and the
// station text follows a tune.
#include "audio/BroadcastServer.h"
#include "audio/RecordingBranch.h"
#include "tests/audio/RecordingRig.h"
#include "tests/support/TempDir.h"
#include "wavwriter/PcmDestFactory.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Starts a Python script as a child process, gives it two pipes as standard input and output, and
// checks the lines it prints against a broadcast running in this process. The two sides work in
// lockstep: each read blocks until the script has finished its next step, so the order of reads
// and commands here must match what the script prints. The screenshot is checked only after the
// driver object is gone, because its destructor waits for the script to end.
extern char** environ;

namespace korvo::test {
namespace {

// The browser driver as a child process, spoken to line by line.
class BrowserDriver {
public:
    BrowserDriver(const std::string& url, const std::string& screenshot)
    {
        int toChild[2];
        int fromChild[2];
        // Close-on-exec keeps the original pipe ends out of the child, which gets just the copies
        // made as descriptors 0 and 1. If it inherited toChild[1], it would hold its own input
        // open and never see end of file.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        const std::string script = std::string(KORVO_SOURCE_DIR) + "/tests/audio/listening_page_browser.py";
        // Debian's interpreter, which has the packaged websocket module.
        std::vector<std::string> args = {"/usr/bin/python3", script, url, screenshot};
        // These pointers reach into the strings of args, so args must not change or go away before
        // the spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // The child has its own copies by now. If this process kept fromChild[1] open, Next would
        // block for good after the child ended instead of returning an empty line.
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
    }
    ~BrowserDriver()
    {
        // The input must close before the wait, which has no time limit: the child ends on end of
        // file, so waiting first would hang the test.
        if (in_)
            std::fclose(in_); // the driver stops its browser and ends
        if (out_)
            std::fclose(out_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    BrowserDriver(const BrowserDriver&) = delete;
    BrowserDriver& operator=(const BrowserDriver&) = delete;

    // The driver's next line (empty when it ended).
    std::string Next()
    {
        char line[4096];
        if (!out_ || !std::fgets(line, sizeof line, out_))
            return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    void Say(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), in_);
        // Output to a pipe is buffered in full, so without the flush the command would stay here
        // while the following Next waits for its answer.
        std::fflush(in_);
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

TEST(ListeningPageBrowserTest, ThePagePlaysTheLiveStreamAndFollowsATune)
{
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromium")) << "scripts/setup installs chromium";
    auto rig = std::make_unique<FeedRig>(-1, true);
    CRecordingBranch branch{pcmdest::kFactoryName};
    CBroadcastServer server;
    RecordingTarget target{kFormatKindWma, {32000, 44100, 2}, {}, true, {}};
    ASSERT_EQ(S_OK, branch.Build(rig->Pipeline(), rig->RequestTeePad(), target));
    branch.SetAudioTap([&server](GstSample* sample) { server.PushAudio(sample); });
    server.SetStatus({"Jazz FM", "98.7 MHz", ""});
    std::uint32_t port = 0;
    ASSERT_EQ(S_OK, server.Open(port));
    server.SetSink(branch.Writer()->NetworkSink());
    rig->Play();

    TempDir dir;
    const std::string screenshot = dir / "page.png";
    {
        BrowserDriver browser("http://127.0.0.1:" + std::to_string(port) + "/", screenshot);
        EXPECT_EQ("loaded Jazz FM", browser.Next());
        std::istringstream playing(browser.Next());
        std::string word, source;
        double seconds = 0;
        double toFirstSoundMs = 0;
        playing >> word >> seconds >> toFirstSoundMs >> source;
        EXPECT_EQ("playing", word);
        EXPECT_GE(seconds, 2.0);
        EXPECT_TRUE(source.ends_with("/live.opus")) << source;
        std::printf("play to first sound: %.0f ms\n", toFirstSoundMs);

        server.SetStatus({"News 1010", "1010 kHz", "Morning show"});
        browser.Say("expect News 1010");
        const std::string followed = browser.Next();
        EXPECT_TRUE(followed.starts_with("followed ")) << followed;
        std::printf("station text %s ms after the tune\n", followed.c_str() + 9);
    }
    EXPECT_GT(std::filesystem::file_size(screenshot), 1000u);

    // The audio tap holds a reference to server, which is destroyed before branch, so the branch
    // is finished while the server still exists.
    branch.Finish();
    server.SetSink(nullptr);
    server.Close();
}

} // namespace
} // namespace korvo::test
