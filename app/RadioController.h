#pragma once

#include "audio/AudioEngine.h"
#include "device/UsbRadio.h"
#include "notify/Observer.h"
#include "platform/Equalizer.h"
#include "platform/OneShotTimer.h"
#include "settings/Preferences.h"
#include "settings/SaveCoalescer.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo {

// What the controller is built on: the radio's seams, the media factory and
// where the plug-ins are. Nothing real is made unless asked for: System()
// gives the machine's (hidraw, udev, Qt event loop, GStreamer devices and
// sound output); tests and the demo fill in the simulated receiver's.
struct ControllerSeams {
    UsbRadioSeams radio;
    std::shared_ptr<MediaFactory> media;    // null: the system's
    std::vector<std::string> pluginFolders; // empty: beside the executable
    // Puts off the writes of Preferences.ini (one a second at most); null:
    // every change is written at once.
    std::shared_ptr<OneShotTimer> saveTimer = nullptr;

    static ControllerSeams System();
};

// The one object through which every front end reaches the radio, the audio
// and the preferences. It is the radio, the audio engine and an observer of
// itself: as the first observer of its own radio it keeps each band's last
// frequency in the preferences before anyone else hears of a change.
class CRadioController : public CUsbRadio, public CAudioEngine, public CObserver {
public:
    explicit CRadioController(ControllerSeams seams);
    ~CRadioController() override;

    // The program's controller. main() makes it once with CreateInstance
    // (ControllerSeams::System() for the real receiver) and hands it to the
    // windows; everything else gets it injected. GetInstance never makes
    // one: it is null until CreateInstance ran (and after the controller
    // was destroyed). UI thread only.
    static CRadioController* GetInstance();
    // Creates the program's controller on the given seams; the existing one
    // (the seams unused) when there is one already.
    static CRadioController* CreateInstance(ControllerSeams seams);

    // Radio side.
    HResult Open() override;
    void Close() override;
    // The band, at the frequency it was last tuned to.
    void SetBand(Band band) override;
    virtual HResult OpenEx(bool applyPreferences);
    // The stored station: fine tune, band, the band's last frequency (and
    // its preset), seek threshold, sent in one tune command. OpenEx(true)
    // ends with it; a front end whose audio did not start applies it alone.
    void ApplyStoredStation();
    // Tunes `band` to `kHz` in one tune command, then announces the band
    // (when it changed) and the frequency once each: what the receiver was
    // sent, stored before any window hears of it.
    HResult TuneTo(Band band, int kHz);
    // The frequency `band` was last tuned to.
    int LastFrequencyOf(Band band) const;
    virtual HResult EndPlayback();
    virtual void TunePreset(int index);
    virtual HResult EndRecording(bool alsoEndPlayback);
    virtual int GetPresetFrequency(int index);
    virtual std::string GetPresetName(int index);
    virtual Band GetPresetBand(int index);
    virtual void SetPreset(int index, int kHz, const std::string& mnemonic);
    virtual int GetCurrentPreset();
    virtual CPreferences* GetPreferences();
    // Writes a settings change still waiting for its timer; Close, the
    // destructor and a recording's start do it themselves.
    HResult SavePreferencesNow();
    // The equaliser stored for a band: FM's own, or the one the AM-type
    // bands share.
    virtual EqualizerSettings GetEqualizer(Band band) const;
    // Stores the band's equaliser (clamped); the band tuned also hears it
    // at once. ApplyEqualizer alone lets a listener try settings without
    // storing them.
    virtual void SetEqualizer(Band band, const EqualizerSettings& settings);

    // Audio side.
    HResult Initialize() override;
    void Shutdown() override;
    HResult StopPlayback() override;
    HResult Pause(bool pause) override;
    HResult SetVolume(std::int32_t volume) override;
    HResult SetBalance(std::int32_t balance) override;
    void OnPlaybackComplete() override;
    HResult StartRecording(const std::string& path, const CodecFormat* format, bool broadcast) override;
    void SetBroadcastPort(std::uint32_t port) override;
    HResult PlayFile(const std::string& path) override;

    // Observer side.
    void Update(CNotification* notification) override;

    // Around a scheduled event: one process-wide saved record.
    void SaveRadioState();
    void RestoreRadioState();

    // The buffer size in units of 1024 bytes for `minutes` of time shift at
    // quality `index` (clamped to 0-3), capped to what 32 bits of bytes hold.
    static std::uint32_t TimeShiftUnits(int minutes, int index);

protected:
    // A writer failed (a full disk) and the engine ended the recording:
    // windows hear that it stopped.
    void OnRecordingFailed() override;
    void OnTimeShiftFailed() override;

private:
    void NotifyAudio(std::uint16_t code, std::int32_t value = 0);
    // Tells the broadcast's listening page the station and the recording.
    void PublishBroadcastStatus();
    // Sets up the Icecast relay the preferences name (IcecastUrl).
    void ApplyIcecastPreference();

    CPreferences preferences_;
    std::shared_ptr<OneShotTimer> saveTimer_;
    CSaveCoalescer saves_;
    int presetIndex_ = -1;
};

// Frequency texts: FM in MHz ("%5.1f"), other bands in kHz ("%d"); the band's
// display name, empty outside 0-4.
void FormatFrequency(int kHz, Band band, std::string& number, std::string& bandName);
// The lowest preset slot whose frequency and band equal these exactly; -1 none.
int FindPreset(const CPreferences& preferences, int kHz, Band band);
// "%s (%s %s)": preset name (empty when none), number, band name.
void FormatStationLabel(const CPreferences& preferences, int kHz, Band band, std::string& out);
// What the listening page shows: the preset's name (else the band and
// frequency) as the station, the frequency with its unit ("98.1 MHz",
// "1010 kHz"), and `recordingTitle` (empty while nothing is recorded).
BroadcastStatus DescribeForListeners(const CPreferences& preferences, int kHz, Band band,
                                     const std::string& recordingTitle);

} // namespace korvo
