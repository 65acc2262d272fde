/*
 * Joins the receiver, the audio engine and the stored preferences in one object. Volume, balance
 * and broadcast port follow one path: the engine takes the value, the preferences store it, saves_
 * is told of the change and the observers are notified. Tuning goes another way: TuneTo sends the
 * station to the receiver and notifies, and Update, called because the controller observes itself,
 * stores the band and frequency. A call that names the base class, such as
 * CAudioEngine::SetVolume, skips the storing and announcing done by the override. SaveRadioState
 * must come before RestoreRadioState, as both use one process-wide record.
 */
#include "app/RadioController.h"

#include "audio/EngineErrors.h"
#include "audio/GstMediaFactory.h"
#include "notify/Notification.h"
#include "platform/QtOneShotTimer.h"
#include "settings/EqualizerPreferences.h"
#include "settings/SecretFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace korvo {

namespace {

// Set by CreateInstance alone; a controller built directly with the constructor does not appear
// here.
CRadioController* g_instance = nullptr;

// What SaveRadioState keeps for RestoreRadioState.
struct SavedRadioState {
    int presetIndex = -1;
    int frequency = 0;
    Band band = kBandFM;
    bool muted = false;
    bool recordFromTimeShift = false;
};
// A second SaveRadioState overwrites the first, so saved states cannot be nested.
SavedRadioState g_savedState;

// Seconds of audio per 1000 units of 1024 bytes, by time-shift quality.
constexpr double kSecondsPerThousandUnits[] = {140.0, 120.0, 70.0, 5.5};

} // namespace

// saves_ takes the timer from saveTimer_, not from seams, whose pointer has been moved out by
// then. This relies on the members being declared in the order preferences_, saveTimer_, saves_;
// the lambda also needs preferences_ to outlive saves_.
CRadioController::CRadioController(ControllerSeams seams)
    : CUsbRadio(std::move(seams.radio)), CAudioEngine(std::move(seams.media), std::move(seams.pluginFolders)),
      saveTimer_(std::move(seams.saveTimer)), saves_([this] { return preferences_.Save(); }, saveTimer_.get())
{
    // First observer of its own radio: each band's frequency is stored
    // before any window hears of a change.
    CUsbRadio::Attach(this);
    preferences_.LoadPreferences();
}

CRadioController::~CRadioController()
{
    // Flushed in the destructor's body, while preferences_ still exists for the save callback to
    // write.
    saves_.Flush();
    CUsbRadio::Detach(this);
    // Another controller may be the registered one; destroying this one must not clear that
    // pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

ControllerSeams ControllerSeams::System()
{
    ControllerSeams seams;
    seams.radio = UsbRadioSeams::System();
    seams.media = std::make_shared<GstMediaFactory>();
    seams.saveTimer = std::make_shared<QtOneShotTimer>();
    return seams;
}

CRadioController* CRadioController::GetInstance()
{
    return g_instance;
}

CRadioController* CRadioController::CreateInstance(ControllerSeams seams)
{
    // Nothing here deletes the object. Whoever does gets g_instance reset by the destructor, after
    // which a new call may create another.
    if (!g_instance)
        g_instance = new CRadioController(std::move(seams));
    return g_instance;
}

// Seconds of audio divided by the seconds that 1000 units hold, rounded down. 30 minutes at
// quality 2 is 1800 / 70 * 1000, so 25714 units. The cap is 4194303 units, the most whose byte
// count fits 32 bits: 385 minutes at quality 3 would be 4200000 and is cut to it. Zero or negative
// minutes give 0.
std::uint32_t CRadioController::TimeShiftUnits(int minutes, int index)
{
    const int quality = index < 0 ? 0 : (index > 3 ? 3 : index);
    const double units = std::trunc(minutes * 60.0 / kSecondsPerThousandUnits[quality] * 1000.0);
    constexpr double kMaxUnits = std::numeric_limits<std::uint32_t>::max() / 1024;
    if (!(units > 0))
        return 0;
    return static_cast<std::uint32_t>(units > kMaxUnits ? kMaxUnits : units);
}

// --- Radio side ----------------------------------------------------------

HResult CRadioController::Open()
{
    return OpenEx(false);
}

HResult CRadioController::OpenEx(bool applyPreferences)
{
    // An open radio is left as it is, even when applyPreferences is true: no stored value is
    // applied again.
    if (IsConnected())
        return S_OK;
    if (applyPreferences) {
        SetRecordFromTimeShift(preferences_.GetInstRecSrc() == 1);
        CAudioEngine::SetVolume(preferences_.GetLastVol());
        // Open tunes the stored station, so the first audio captured is that
        // station and never the noise of another frequency.
        int presetIndex = presetIndex_;
        band_ = preferences_.GetLastBand();
        // The preset goes into a local; presetIndex_ itself is loaded later, in
        // ApplyStoredStation. Band, frequency and fine tune are written straight to the fields, so
        // no observer is notified yet.
        preferences_.GetLastFreq(band_, frequency_, presetIndex);
        fineTune_ = preferences_.GetFineTune();
    }
    const HResult opened = CUsbRadio::Open();
    // ERROR_ALREADY_EXISTS is handed back unchanged as well, before any audio is set up.
    if (Failed(opened) || opened == ERROR_ALREADY_EXISTS)
        return opened;

    const int quality = preferences_.GetTimeShiftCompressionQuality();
    // Clamped here for the engine; TimeShiftUnits on the next line clamps its own index, so both
    // work with the same quality.
    SetTimeShiftQuality(quality < 0 ? 0 : (quality > 3 ? 3 : quality));
    SetTimeShiftBufferSize(TimeShiftUnits(preferences_.GetTimeShiftBufferSize(), quality));
    ApplyEqualizer(GetEqualizer(band_));
    // The base class must be named: the controller's own Initialize only leads back to Open. On
    // failure the stored station has not been applied and the receiver is not closed here, so a
    // caller can still use ApplyStoredStation.
    const HResult audio = CAudioEngine::Initialize();
    if (Failed(audio))
        return audio;

    if (applyPreferences) {
        // The stored volume: applied and announced, not stored again.
        CAudioEngine::SetVolume(preferences_.GetLastVol());
        NotifyAudio(NotifyCode::VolumeChanged, preferences_.GetLastVol());
        SetBalance(preferences_.GetLastBal());
        ApplyStoredStation();
        SetBroadcastPort(static_cast<std::uint32_t>(preferences_.GetBroadcastPort()));
        ApplyIcecastPreference();
    }
    SetLightLevel(127);
    return S_OK;
}

void CRadioController::ApplyStoredStation()
{
    SetFineTune(preferences_.GetFineTune());
    SetSearchThreshold(preferences_.GetLastSearchThresh());
    const Band band = preferences_.GetLastBand();
    int frequency = 0;
    // presetIndex_ is loaded before TuneTo, because the frequency notification makes Update store
    // whatever index it holds along with the frequency.
    preferences_.GetLastFreq(band, frequency, presetIndex_);
    TuneTo(band, frequency);
}

HResult CRadioController::TuneTo(Band band, int kHz)
{
    // Compared before band_ is overwritten, so that the band is announced only when it really
    // changes.
    const bool newBand = band != GetBand();
    // Quietly first: the receiver is sent the station before anyone hears
    // of it.
    band_ = band;
    frequency_ = kHz;
    const HResult hr = Tune();
    // The band goes out before the frequency. On a change from FM to an AM band at 1010, Update
    // first stores the band and applies the AM equaliser, then stores 1010 as that band's last
    // frequency.
    if (ObserverCount() > 0) {
        if (newBand)
            Notify(new CBandNotification(band));
        Notify(new CFrequencyNotification(kHz));
    }
    return hr;
}

// A band on its own comes back at the frequency it was left on.
void CRadioController::SetBand(Band band)
{
    CUsbRadio::SetBand(band);
    SetFrequency(LastFrequencyOf(band));
}

void CRadioController::Close()
{
    // Waiting settings are written first. The lights are commands to the receiver, so they are set
    // before CUsbRadio::Close ends the connection.
    saves_.Flush();
    CAudioEngine::SetMute(false);
    CAudioEngine::Shutdown();
    SetLightLevel(127);
    SetRecordLight(false);
    CUsbRadio::Close();
}

// Unlike StopPlayback, which only stops the engine's playback, this also tells the observers and
// goes back to listening. OnPlaybackComplete ends here too when a file runs out.
HResult CRadioController::EndPlayback()
{
    StopPlayback();
    NotifyAudio(NotifyCode::PlaybackStopped);
    return RestoreListening();
}

void CRadioController::TunePreset(int index)
{
    const Preset* preset = preferences_.GetPreset(index);
    if (!preset)
        return;
    const Preset chosen = *preset; // storing frequencies below may touch the slot list
    // Set before TuneTo, whose notification makes Update store this index with the new frequency.
    // An empty slot has returned above with nothing changed.
    presetIndex_ = index;
    TuneTo(chosen.band, chosen.frequency);
    NotifyAudio(NotifyCode::PresetTuned, index);
}

HResult CRadioController::EndRecording(bool alsoEndPlayback)
{
    if (alsoEndPlayback && IsPlaybackOpen())
        StopPlayback();
    StopRecording();
    NotifyAudio(NotifyCode::RecordingStopped);
    // Published after the recording has stopped, so that IsRecording() is false and the listening
    // page loses the title.
    PublishBroadcastStatus();
    return S_OK;
}

int CRadioController::GetPresetFrequency(int index)
{
    const Preset* preset = preferences_.GetPreset(index);
    return preset ? preset->frequency : -1;
}

std::string CRadioController::GetPresetName(int index)
{
    const Preset* preset = preferences_.GetPreset(index);
    return preset ? preset->mnemonic : std::string();
}

// A missing preset reads as FM here; GetPresetFrequency returning -1 is what tells a missing slot
// from an FM one.
Band CRadioController::GetPresetBand(int index)
{
    const Preset* preset = preferences_.GetPreset(index);
    return preset ? preset->band : kBandFM;
}

void CRadioController::SetPreset(int index, int kHz, const std::string& mnemonic)
{
    // The preset gets the band tuned at this moment; the caller passes only the frequency and
    // name.
    preferences_.SetPreset(index, GetBand(), kHz, mnemonic);
    saves_.Changed();
    saves_.Flush(); // the user's own entry is written at once
    PublishBroadcastStatus();
}

int CRadioController::GetCurrentPreset()
{
    return presetIndex_;
}

// The live object, not a copy. A value set through it does not reach saves_, the engine or the
// observers by itself, as it does through the setters here.
CPreferences* CRadioController::GetPreferences()
{
    return &preferences_;
}

HResult CRadioController::SavePreferencesNow()
{
    return saves_.Flush();
}

EqualizerSettings CRadioController::GetEqualizer(Band band) const
{
    return ReadEqualizer(preferences_, band);
}

void CRadioController::SetEqualizer(Band band, const EqualizerSettings& settings)
{
    WriteEqualizer(preferences_, band, settings);
    saves_.Changed();
    // The kind of band is compared, not the band itself, because the AM-type bands share one
    // equaliser: settings stored for one of them are heard at once while another is tuned.
    if (IsFmBand(band) == IsFmBand(GetBand()))
        ApplyEqualizer(settings);
}

// --- Audio side ----------------------------------------------------------

HResult CRadioController::Initialize()
{
    return Open();
}

void CRadioController::Shutdown()
{
    Close();
}

HResult CRadioController::StopPlayback()
{
    return CAudioEngine::StopPlayback();
}

HResult CRadioController::Pause(bool pause)
{
    const HResult hr = CAudioEngine::Pause(pause);
    if (Succeeded(hr))
        NotifyAudio(pause ? NotifyCode::AudioPaused : NotifyCode::AudioResumed);
    return hr;
}

HResult CRadioController::SetVolume(std::int32_t volume)
{
    // A value the engine refuses is neither stored nor announced; SetBalance keeps the same rule.
    const HResult hr = CAudioEngine::SetVolume(volume);
    if (Failed(hr))
        return hr;
    preferences_.SetLastVol(volume);
    saves_.Changed();
    NotifyAudio(NotifyCode::VolumeChanged, volume);
    return hr;
}

HResult CRadioController::SetBalance(std::int32_t balance)
{
    const HResult hr = CAudioEngine::SetBalance(balance);
    if (Failed(hr))
        return hr;
    preferences_.SetLastBal(balance);
    saves_.Changed();
    NotifyAudio(NotifyCode::BalanceChanged, balance);
    return hr;
}

void CRadioController::OnPlaybackComplete()
{
    EndPlayback();
}

// RecordingStarting is announced before the engine is asked, so a failed start sends
// RecordingStopped to close the pair and returns to listening. A format refused for broadcast
// leaves before that and sends neither.
HResult CRadioController::StartRecording(const std::string& path, const CodecFormat* format, bool broadcast)
{
    // Refused before anything is announced or stored (DescribeEngineError
    // gives the reason to show).
    if (broadcast && Failed(CheckBroadcastFormat(format)))
        return E_BROADCAST_NEEDS_WMA;
    NotifyAudio(NotifyCode::RecordingStarting);
    preferences_.SetRecordDir(path);
    // Current before the file exists: the next start repairs this file if
    // the program dies while it is written.
    saves_.Changed();
    saves_.Flush();
    const HResult hr = CAudioEngine::StartRecording(path, format, broadcast);
    if (Failed(hr)) {
        NotifyAudio(NotifyCode::RecordingStopped);
        RestoreListening();
        return hr;
    }
    NotifyAudio(NotifyCode::RecordingStarted);
    // Comes after the start, since the title is read only while a recording runs.
    PublishBroadcastStatus();
    return S_OK;
}

void CRadioController::SetBroadcastPort(std::uint32_t port)
{
    CAudioEngine::SetBroadcastPort(port);
    preferences_.SetBroadcastPort(static_cast<int>(port));
    saves_.Changed();
    NotifyAudio(NotifyCode::BroadcastPortChanged, static_cast<std::int32_t>(port));
}

HResult CRadioController::PlayFile(const std::string& path)
{
    // Listening must stop before the file plays. If stopping fails, nothing else is tried; if the
    // file fails, listening is restored.
    const HResult stopped = StopMainGraph();
    if (Failed(stopped))
        return stopped;
    const HResult hr = CAudioEngine::PlayFile(path);
    if (Failed(hr)) {
        RestoreListening();
        return hr;
    }
    NotifyAudio(NotifyCode::PlaybackStarted);
    return S_OK;
}

void CRadioController::OnRecordingFailed()
{
    // The engine has already ended the recording, so this only passes on the news, as EndRecording
    // does after a normal stop.
    NotifyAudio(NotifyCode::RecordingStopped);
    PublishBroadcastStatus();
}

void CRadioController::OnTimeShiftFailed()
{
    NotifyAudio(NotifyCode::TimeShiftStopped);
}

// --- Observer side -------------------------------------------------------

void CRadioController::Update(CNotification* notification)
{
    auto* valued = dynamic_cast<CValueNotification*>(notification);
    if (!valued)
        return;
    if (notification->code == NotifyCode::FrequencyChanged) {
        // The notification carries only the frequency. The band is read from the radio, which is
        // why TuneTo sets band_ before it notifies.
        preferences_.SetLastFreq(GetBand(), valued->value, presetIndex_);
        saves_.Changed();
        PublishBroadcastStatus();
    } else if (notification->code == NotifyCode::BandChanged) {
        const Band band = static_cast<Band>(valued->value);
        preferences_.SetLastBand(band);
        saves_.Changed();
        ApplyEqualizer(GetEqualizer(band)); // AM and FM each keep their own
        PublishBroadcastStatus();
    }
}

// A relay set up in the preferences (with its password stored apart) goes
// with every broadcast; without a password there is nothing to relay with.
void CRadioController::ApplyIcecastPreference()
{
    IcecastTarget target;
    std::string error;
    const std::string url = preferences_.GetIcecastUrl();
    // The password is loaded only when a URL is set. A missing password or a URL that does not
    // parse leads to the last branch, which clears a relay set earlier.
    const auto password = url.empty() ? std::nullopt : LoadIcecastPassword();
    if (password && ParseIcecastUrl(url, target, error))
        SetIcecastRelay(target, *password);
    else
        SetIcecastRelay(std::nullopt, {});
}

void CRadioController::PublishBroadcastStatus()
{
    std::string title;
    if (IsRecording()) {
        title = GetAttribute("Title");
        // Without a title tag the file name stands in, less its last extension: "News.wav" gives
        // "News".
        if (title.empty())
            title = std::filesystem::path(GetRecordingFileName()).stem().string();
    }
    SetBroadcastStatus(DescribeForListeners(preferences_, GetFrequency(), GetBand(), title));
}

int CRadioController::LastFrequencyOf(Band band) const
{
    int frequency = 0;
    int ignoredPreset = -1;
    preferences_.GetLastFreq(band, frequency, ignoredPreset);
    return frequency;
}

void CRadioController::SaveRadioState()
{
    g_savedState = {presetIndex_, GetFrequency(), GetBand(), IsMuted(), GetRecordFromTimeShift()};
}

void CRadioController::RestoreRadioState()
{
    // The station comes back through TuneTo, so it is announced and stored like any other tuning.
    TuneTo(g_savedState.band, g_savedState.frequency);
    SetMute(g_savedState.muted);
    if (g_savedState.recordFromTimeShift != GetRecordFromTimeShift())
        SetRecordFromTimeShift(g_savedState.recordFromTimeShift);
}

// `value` carries the volume, balance, port or preset index; codes that need none leave it 0.
void CRadioController::NotifyAudio(std::uint16_t code, std::int32_t value)
{
    if (ObserverCount() > 0)
        Notify(new CAudioPropNotification(code, value));
}

// --- Free functions --------------------------------------------------------

void FormatFrequency(int kHz, Band band, std::string& number, std::string& bandName)
{
    char text[32];
    // The width of 5 pads short numbers: 98100 gives " 98.1" with a leading space, 101500 gives
    // "101.5".
    if (IsFmBand(band))
        std::snprintf(text, sizeof text, "%5.1f", kHz / 1000.0);
    else
        std::snprintf(text, sizeof text, "%d", kHz);
    number = text;
    bandName = GetBandName(band);
}

int FindPreset(const CPreferences& preferences, int kHz, Band band)
{
    for (int i = 0; i < CPreferences::kPresetCount; ++i) {
        const Preset* preset = preferences.GetPreset(i);
        if (preset && preset->frequency == kHz && preset->band == band)
            return i;
    }
    return -1;
}

void FormatStationLabel(const CPreferences& preferences, int kHz, Band band, std::string& out)
{
    const int index = FindPreset(preferences, kHz, band);
    const Preset* preset = index >= 0 ? preferences.GetPreset(index) : nullptr;
    std::string number, bandName;
    FormatFrequency(kHz, band, number, bandName);
    // The padding of FM numbers is kept, and without a preset the label begins with the space
    // before the bracket.
    out = (preset ? preset->mnemonic : std::string()) + " (" + number + " " + bandName + ")";
}

BroadcastStatus DescribeForListeners(const CPreferences& preferences, int kHz, Band band,
                                     const std::string& recordingTitle)
{
    std::string number, bandName;
    FormatFrequency(kHz, band, number, bandName);
    // Drops the padding, so 98100 reads "98.1 MHz" on the page.
    number.erase(0, number.find_first_not_of(' '));
    BroadcastStatus status;
    status.frequency = number + (IsFmBand(band) ? " MHz" : " kHz");
    const int index = FindPreset(preferences, kHz, band);
    const Preset* preset = index >= 0 ? preferences.GetPreset(index) : nullptr;
    // A preset with an empty name counts as none here and the band with its number is shown
    // instead, without a unit.
    status.station = preset && !preset->mnemonic.empty() ? preset->mnemonic : bandName + " " + number;
    status.recording = recordingTitle;
    return status;
}

} // namespace korvo
