#pragma once

#include <cstdint>

namespace korvo {

// The recorded drawer's Play, Pause and Stop buttons as the playback, the
// recordings and the schedule move them.
struct RecordedDrawerButtons {
    bool playEnabled = false;
    bool playLatched = false; // a file is playing
    bool pauseEnabled = false;
    bool pauseLatched = false;
    bool stopEnabled = false;

    friend bool operator==(const RecordedDrawerButtons&, const RecordedDrawerButtons&) = default;
};

// What a notification asks of the drawer besides the buttons.
struct RecordedDrawerReaction {
    bool forgetPlaying = false; // the playing entry refers to nothing any more
    bool refill = false;        // the recorded list changed
};

// Applies one notification code to the buttons.
RecordedDrawerReaction ReactToNotification(std::uint16_t code, RecordedDrawerButtons& buttons);

// A file started playing.
void ShowPlaying(RecordedDrawerButtons& buttons);

} // namespace korvo
