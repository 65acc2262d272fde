// eq show | set | preset: the listening equaliser's stored settings, FM's and
// the AM bands', as the equaliser panel keeps them.
#include "app/RadioController.h"
#include "app/SingleInstance.h"
#include "platform/Equalizer.h"
#include "settings/IniNumbers.h"
#include "settings/Preferences.h"
#include "tools/korvoctl/Commands.h"
#include "tools/korvoctl/Output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace korvo::ctl {
namespace {

// The label is both the table heading and the name `eq set` accepts: 500 stays "500", 16000
// becomes "16k". The division drops any remainder, so a band from 1000 Hz up has to be a whole
// number of kHz to be labelled exactly.
std::string BandLabel(int band)
{
    const int hz = kEqualizerBandHz[static_cast<std::size_t>(band)];
    return hz >= 1000 ? std::to_string(hz / 1000) + "k" : std::to_string(hz);
}

std::string GainText(double db)
{
    char text[16];
    // Adding 0.0 turns a negative zero into a positive one, so a flat band reads "+0.0".
    std::snprintf(text, sizeof text, "%+.1f", db + 0.0);
    return text;
}

// A number of decibels: "3", "+3.5", "-12"; none for anything else.
std::optional<double> ParseGain(const std::string& text)
{
    // Without this check an empty text would pass as 0, because strtod stops where it started,
    // which is also the end.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be used up, so "3dB" is refused at the "d". strtod also reads "inf"
    // and "nan", which the second test keeps out.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A gain outside ±12 dB is taken at the limit, and said so.
double ClampedGain(double db, const std::string& what)
{
    const double clamped = ClampEqualizerGain(db);
    // The tolerance is half of the one decimal shown: 12.04 is cut to 12 without a word, as both
    // would print as +12.0, while 13 is reported.
    if (std::abs(clamped - db) > 0.05)
        PrintError(what + " " + GainText(db) + " dB is beyond the equaliser's range; " + GainText(clamped) +
                   " dB is used");
    return clamped;
}

// --band FM|AM (any case, or an AM-type band's name); the stored band's
// family when not given.
std::optional<Band> TakeBand(CRadioController& controller, ArgReader& args, bool* given = nullptr)
{
    // After a bad name the result is empty and the error waits on `args`. Callers must get through
    // FinishArguments before they dereference the band.
    const auto text = args.TakeOption("--band");
    if (given)
        *given = text.has_value();
    if (!text)
        return controller.GetPreferences()->GetLastBand();
    if (!IsBandName(*text)) {
        args.Fail("--band takes FM or AM, not '" + *text + "'");
        return std::nullopt;
    }
    return ParseBandName(*text);
}

// A running Korvo (or korvoctl run/record) keeps the settings in memory and
// writes them all at its next save, so a change made here would be lost
// there: it is refused while one runs, and the lock is held while writing.
int LockSettings(CSingleInstance& lock)
{
    // The lock object belongs to the caller, so that it outlives this function and covers the
    // write that follows. The "already exists" result is tested ahead of the general failure to
    // get its own message and exit code.
    const HResult locked = lock.Acquire();
    if (locked == ERROR_ALREADY_EXISTS) {
        PrintError("Korvo already running: its equaliser is set in its window (or once korvoctl run/record "
                   "has ended).");
        return kExitSettingsBusy;
    }
    if (Failed(locked)) {
        PrintError("cannot create the lock file " + CSingleInstance::LockPath());
        return kExitFailure;
    }
    return kExitOk;
}

void PrintEqualizers(CRadioController& controller, const std::vector<Band>& bands)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heading{"Band", "On", "Preset", "Preamp"};
    for (int band = 0; band < kEqualizerBandCount; ++band)
        heading.push_back(BandLabel(band));
    rows.push_back(heading);
    for (const Band band : bands) {
        const EqualizerSettings settings = controller.GetEqualizer(band);
        std::vector<std::string> row{IsFmBand(band) ? "FM" : "AM", settings.on ? "on" : "off",
                                     EqualizerPresetName(settings.preset), GainText(settings.preampDb)};
        // The gains are added in their stored order and the headings in the order of
        // kEqualizerBandHz, so both must keep the same order for the columns to match.
        for (const double gain : settings.gainsDb)
            row.push_back(GainText(gain));
        rows.push_back(row);
    }
    std::fputs(FormatTable(rows).c_str(), stdout);
}

// Without --band both families are shown, so the stored band that TakeBand falls back to is not
// used here. Nothing is written, and so no lock is taken.
int EqShow(Context& context, ArgReader& args)
{
    CRadioController& controller = context.Controller();
    bool oneBand = false;
    const std::optional<Band> band = TakeBand(controller, args, &oneBand);
    if (const int bad = FinishArguments(args))
        return bad;
    PrintEqualizers(controller, oneBand ? std::vector<Band>{*band} : std::vector<Band>{kBandFM, kBandAM});
    return kExitOk;
}

// Works on a copy of the stored settings and hands it to the controller only when every word has
// been understood and the lock is held. A mistake in the last BAND=DB therefore leaves the earlier
// ones unapplied too.
int EqSet(Context& context, ArgReader& args)
{
    CRadioController& controller = context.Controller();
    const std::optional<Band> band = TakeBand(controller, args);
    const bool on = args.TakeFlag("--on");
    const bool off = args.TakeFlag("--off");
    const auto preamp = args.TakeOption("--preamp");
    std::vector<std::string> gains;
    while (const auto word = args.TakePositional())
        gains.push_back(*word);
    if (const int bad = FinishArguments(args))
        return bad;
    if (on && off)
        return UsageError("eq set takes --on or --off, not both");
    if (!on && !off && !preamp && gains.empty())
        return UsageError("eq set needs --on, --off, --preamp DB or BAND=DB (e.g. 'eq set 1k=+3 --on')");
    CSingleInstance lock;

    EqualizerSettings settings = controller.GetEqualizer(*band);
    if (preamp) {
        const auto db = ParseGain(*preamp);
        if (!db)
            return UsageError("--preamp takes decibels, e.g. '--preamp -3', not '" + *preamp + "'");
        settings.preampDb = ClampedGain(*db, "the preamp's");
    }
    for (const std::string& gain : gains) {
        const auto equals = gain.find('=');
        int found = -1;
        // A band matches by its label or its full frequency, so 1k=+3 and 1000=+3 mean the same.
        // For "1k=+3" the sign is at 2, the name is "1k", found becomes 5 and the gain 3. Without
        // an "=" the loop does not run and found stays -1.
        for (int i = 0; equals != std::string::npos && i < kEqualizerBandCount; ++i) {
            const std::string name = gain.substr(0, equals);
            if (name == BandLabel(i) || name == std::to_string(kEqualizerBandHz[static_cast<std::size_t>(i)]))
                found = i;
        }
        const auto db = equals == std::string::npos ? std::nullopt : ParseGain(gain.substr(equals + 1));
        if (found < 0 || !db)
            return UsageError(
                "'" + gain +
                "' is not BAND=DB; the bands are 31 62 125 250 500 1k 2k 4k 8k 16k (e.g. 1k=+3)");
        // When a band is named twice, the later gain replaces the earlier one.
        settings.gainsDb[static_cast<std::size_t>(found)] = ClampedGain(*db, BandLabel(found) + "'s");
    }
    // With neither flag the stored switch stays as it was; both together were refused above, so
    // `on` alone gives the new state.
    if (on || off)
        settings.on = on;
    // Worked out after all the changes, since the preset has to fit the final values.
    settings.preset = MatchingEqualizerPreset(settings);
    // Taken only now, so that a mistyped command gets its usage error even while another program
    // holds the lock.
    if (const int busy = LockSettings(lock))
        return busy;
    controller.SetEqualizer(*band, settings);
    controller.SavePreferencesNow();
    PrintEqualizers(controller, {*band});
    return kExitOk;
}

int EqPreset(Context& context, ArgReader& args)
{
    CRadioController& controller = context.Controller();
    const std::optional<Band> band = TakeBand(controller, args);
    const auto name = args.TakePositional();
    if (const int bad = FinishArguments(args))
        return bad;
    const auto preset = name ? ParseEqualizerPreset(*name) : std::nullopt;
    // A missing name, an unknown one and Custom all end in the same message.
    if (!preset || *preset == EqualizerPreset::Custom)
        return UsageError("eq preset needs one of: Flat, Speech/AM, Music, Bass, Treble");
    CSingleInstance lock;
    if (const int busy = LockSettings(lock))
        return busy;
    // Starts from the band's stored settings instead of blank ones, as the preset is laid over
    // them.
    controller.SetEqualizer(*band, WithEqualizerPreset(controller.GetEqualizer(*band), *preset));
    controller.SavePreferencesNow();
    PrintEqualizers(controller, {*band});
    return kExitOk;
}

} // namespace

int RunEqualizerCommand(Context& context, ArgReader& args)
{
    // Taken before the handlers run, so the next positional word they see is their own: a BAND=DB
    // or a preset name.
    const auto word = args.TakePositional();
    if (word && *word == "show")
        return EqShow(context, args);
    if (word && *word == "set")
        return EqSet(context, args);
    if (word && *word == "preset")
        return EqPreset(context, args);
    return UsageError("eq needs one of: show, set, preset");
}

} // namespace korvo::ctl
