/*
 * Turns one snapshot of facts into the status line, the title and the tray tip. Compose takes the
 * texts from Busy or Idle, adds the relay's state and then inverts the blink flag, the one thing
 * kept between calls. Both helpers read the flag as it stood before that, so calling Compose more
 * than once per refresh would upset the alternation.
 */
#include "ui/main/StatusText.h"

#include "schedule/InstantRecording.h"
#include "schedule/LocalTime.h"

#include <cstdio>

namespace korvo {
namespace {

template <typename... Args> std::string Format(const char* format, Args... args)
{
    // The first snprintf measures and the second writes. "Radio" measures 5, gets 6 bytes for the
    // closing null, and is cut back to 5. Strings must come as c_str(), since the arguments go
    // through C varargs. An error or an empty result gives an empty string.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string PlayingFile(const NamedStart& record)
{
    return Format("Playing file: %s, %s", record.name.c_str(), CStatusText::FormatWhen(record.start).c_str());
}

std::string FinishingEvent(const std::string& name)
{
    return Format("Finishing Playing Event: %s.", name.c_str());
}

} // namespace

std::string CStatusText::FormatWhen(std::int64_t t)
{
    return FormatLocalTime(t, "%a, %m/%d @ %I:%M %p");
}

StatusTexts CStatusText::Compose(const StatusFacts& facts)
{
    const bool busy = facts.recordingStarting || facts.eventStarting || facts.eventRunning ||
                      facts.instantRecording || facts.playbackOpen;
    StatusTexts texts;
    if (busy) {
        const std::string text = Busy(facts);
        texts = {text, text};
    } else {
        texts = Idle(facts);
    }
    // Copied before the relay is added, so the title stays free of it. With "not connected: why"
    // the line gets the short form and the tip the whole text.
    texts.trayTip = texts.title;
    if (!facts.relay.empty()) {
        const bool connected = facts.relay == "connected";
        texts.statusLine += connected ? "  [Icecast: connected]" : "  [Icecast: not connected]";
        texts.trayTip += "\nIcecast: " + facts.relay;
    }
    blink_ = !blink_;
    return texts;
}

// The first busy case that applies; empty when it has nothing to name.
std::string CStatusText::Busy(const StatusFacts& facts) const
{
    // The order of the tests is the priority: a recording that is starting hides a running event,
    // and an event hides an instant recording.
    if (facts.recordingStarting)
        return "Recording Starting.  Buffering...";
    if (facts.eventStarting)
        return Format("Starting event %s.  Buffering...", facts.startingEventName.c_str());
    if (facts.eventRunning) {
        // With another file playing, the event's text shows while the flag is false and the file's
        // while it is true. Without one, the event's text stays up.
        if (!facts.playingOtherFile || !blink_)
            return Format("Event:  %s -- %s %s -- %d / %d min", facts.runningEventName.c_str(),
                          facts.number.c_str(), facts.bandName.c_str(), facts.elapsedMinutes,
                          facts.eventDuration);
        if (facts.lastRecordedName)
            return FinishingEvent(*facts.lastRecordedName);
        return facts.drawerPlaying ? PlayingFile(*facts.drawerPlaying) : std::string();
    }
    if (facts.instantRecording)
        return Format("Instant Record: %d min", RoundedMinutes(facts.now - facts.instantStart));
    if (facts.playbackOpen) {
        // The drawer's record comes first here; during an event the last recorded name does.
        if (facts.drawerPlaying)
            return PlayingFile(*facts.drawerPlaying);
        return facts.lastRecordedName ? FinishingEvent(*facts.lastRecordedName) : std::string();
    }
    return {};
}

StatusTexts CStatusText::Idle(const StatusFacts& facts) const
{
    std::string next = facts.nextEvent ? Format("Next Event: %s, %s", facts.nextEvent->name.c_str(),
                                                FormatWhen(facts.nextEvent->start).c_str())
                                       : std::string("Next Event: none");
    // With the radio open the two texts differ: the line names the next event, the title the
    // station.
    if (facts.radioOpen)
        return {next, Format("Radio: %s %s %s", facts.presetName.c_str(), facts.number.c_str(),
                             facts.bandName.c_str())};
    // With no event pending there is nothing to alternate with, so this text stays.
    if (!facts.nextEvent || blink_)
        next = "Korvo not connected.";
    return {next, next};
}

} // namespace korvo
