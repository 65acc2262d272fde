#pragma once

#include "audio/BroadcastServer.h"
#include "audio/RecordingBranch.h"
#include "tests/audio/RecordingRig.h"
#include "tests/support/TempDir.h"
#include "wavwriter/PcmDestFactory.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace korvo::test {

// How a test's broadcast is built.
struct BroadcastSetup {
    std::string file;                  // also recorded to this file when not empty
    WmaConfig config{32000, 44100, 2}; // the WMA stream's encoder
    int feedBuffers = -1;              // a finite stand-in capture of this many buffers; -1: live
    bool openFormats = true;           // the captured audio also feeds the open-format streams
    AttributeList tags;                // the WMA stream's (and file's) tags
};

// A live broadcast as the engine wires it: a stand-in capture into a WMA
// recording branch whose network sink the broadcast server serves, on a
// port the system chose. `Base` is the gtest fixture it stands on (a
// parameterised one for tests that run once per stream format). Tear-down
// finishes the branch before the server lets go of its sink, so no listener
// is left reading from a writer that is gone.
template <typename Base = ::testing::Test> class BroadcastFixture : public Base {
protected:
    void StartBroadcast(const BroadcastSetup& setup = {})
    {
        rig_ = std::make_unique<FeedRig>(setup.feedBuffers, setup.feedBuffers < 0);
        const RecordingTarget target{kFormatKindWma, setup.config, setup.file, true, setup.tags};
        ASSERT_EQ(S_OK, branch_.Build(rig_->Pipeline(), rig_->RequestTeePad(), target));
        if (setup.openFormats)
            branch_.SetAudioTap([this](GstSample* sample) { server_.PushAudio(sample); });
        ASSERT_EQ(S_OK, server_.Open(port_));
        ASSERT_NE(0u, port_);
        server_.SetSink(branch_.Writer()->NetworkSink());
        rig_->Play();
    }

    void TearDown() override
    {
        branch_.Finish();
        server_.SetSink(nullptr);
        server_.Close();
        rig_.reset();
    }

    TempDir dir_;
    std::unique_ptr<FeedRig> rig_;
    CRecordingBranch branch_{pcmdest::kFactoryName};
    CBroadcastServer server_;
    std::uint32_t port_ = 0;
};

} // namespace korvo::test
