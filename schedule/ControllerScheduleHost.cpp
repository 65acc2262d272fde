/*
 * Lets scheduling code drive the radio controller through the IScheduleHost interface. Calls and
 * their results, failure codes included, pass through unchanged, and no radio state is kept here.
 * The two recording location methods differ: they gather the music folder and the current format
 * from the controller anew on each call, so a changed preference or format counts from the next
 * call on.
 */
#include "schedule/ControllerScheduleHost.h"

#include "app/RadioController.h"
#include "app/RecordLocation.h"
#include "audio/CodecFormat.h"

namespace korvo {

// Both arguments are kept by reference or pointer and not owned, so they must outlive this object.
// The prompter may be null.
CControllerScheduleHost::CControllerScheduleHost(CRadioController& controller, Prompter* prompter)
    : controller_(controller), prompter_(prompter)
{
}

bool CControllerScheduleHost::IsConnected()
{
    return controller_.IsConnected();
}
HResult CControllerScheduleHost::Open()
{
    return controller_.Open();
}
void CControllerScheduleHost::SetBand(Band band)
{
    controller_.SetBand(band);
}
void CControllerScheduleHost::SetFrequency(int kHz)
{
    controller_.SetFrequency(kHz);
}
HResult CControllerScheduleHost::Tune()
{
    return controller_.Tune();
}
void CControllerScheduleHost::SaveRadioState()
{
    controller_.SaveRadioState();
}
void CControllerScheduleHost::RestoreRadioState()
{
    controller_.RestoreRadioState();
}

std::string CControllerScheduleHost::FormatStationLabel(int kHz, Band band)
{
    std::string label;
    // The korvo:: prefix is needed: inside the class the member of the same name hides the free
    // function. The text comes back through the last argument.
    korvo::FormatStationLabel(*controller_.GetPreferences(), kHz, band, label);
    return label;
}

Band CControllerScheduleHost::GetBand()
{
    return controller_.GetBand();
}

int CControllerScheduleHost::GetFrequency()
{
    return controller_.GetFrequency();
}

int CControllerScheduleHost::GetCurrentPreset()
{
    return controller_.GetCurrentPreset();
}

bool CControllerScheduleHost::GetRecordFromTimeShift() const
{
    return controller_.GetRecordFromTimeShift();
}
HResult CControllerScheduleHost::SetRecordFromTimeShift(bool on)
{
    return controller_.SetRecordFromTimeShift(on);
}
void CControllerScheduleHost::SetMute(bool mute)
{
    controller_.SetMute(mute);
}

void CControllerScheduleHost::SetAttribute(const std::string& name, const std::string& value)
{
    controller_.SetAttribute(name, value);
}

HResult CControllerScheduleHost::StartRecording(const std::string& path, const CodecFormat* format,
                                                bool broadcast)
{
    return controller_.StartRecording(path, format, broadcast);
}

HResult CControllerScheduleHost::StartBroadcast(const CodecFormat* format)
{
    return controller_.StartBroadcast(format);
}
HResult CControllerScheduleHost::EndRecording(bool alsoEndPlayback)
{
    return controller_.EndRecording(alsoEndPlayback);
}

bool CControllerScheduleHost::IsPlaybackOpen() const
{
    return controller_.IsPlaybackOpen();
}

HResult CControllerScheduleHost::EndPlayback()
{
    return controller_.EndPlayback();
}

// The scale is percent, not a fraction: an instant recording passes 99.5 to play near the live
// edge.
void CControllerScheduleHost::SetPositionPercent(double percent)
{
    controller_.SetPositionPercent(percent);
}

// Null means that no format fits the description. CInstantRecording relies on this to go on to
// GetDefaultFormat.
const CodecFormat* CControllerScheduleHost::FindFormat(const std::string& description)
{
    return controller_.FindFormat(description);
}

const CodecFormat* CControllerScheduleHost::GetDefaultFormat()
{
    return controller_.GetDefaultFormat();
}

namespace {

// Shared by the resolving and the explaining method, so both judge a location by the same folder
// and format. They differ only in the prompter passed in. The controller must have preferences, as
// the pointer is used without a test, but it may lack a current format, which gives kind 0.
RecordLocationContext LocationContext(CRadioController& controller, Prompter* prompter)
{
    RecordLocationContext context;
    context.musicFolder = controller.GetPreferences()->GetMyMusicDir();
    const CodecFormat* format = controller.GetCurrentFormat();
    context.formatKind = format ? format->kind : 0;
    context.prompter = prompter;
    return context;
}

} // namespace

std::string CControllerScheduleHost::ResolveRecordLocation(int location)
{
    return korvo::ResolveRecordLocation(location, LocationContext(controller_, prompter_));
}

std::string CControllerScheduleHost::WhyNoRecordLocation(int location)
{
    // No save dialog: the question is why there is no folder.
    return korvo::WhyRecordLocationUnusable(location, LocationContext(controller_, nullptr));
}

// Depends on the format kind alone; the controller is not asked.
std::string CControllerScheduleHost::DefaultExtension(int formatKind) const
{
    return korvo::DefaultExtension(formatKind);
}

} // namespace korvo
