/*
 * Supplies the help text of korvoctl as a single hand-written constant. Nothing in it is generated
 * from the option parser or from ExitCodes.h, so the compiler cannot notice when the text and the
 * program drift apart. A new command, option or exit code therefore has to be entered here as
 * well. The same goes for the accepted values: the WHEN forms, the repeat words and the location
 * words repeat what ParseStart, ParseRepeat and ParseLocation in Values.h take.
 */
#include "tools/korvoctl/Usage.h"

namespace korvo::ctl {

// The string is built on the first call, and each later call returns a reference to that same
// object. C++ guards the initialisation of a local static, so two threads calling at once still
// get one finished string. Callers may keep the reference without copying, up to the destruction
// of static objects at exit, and cannot alter the text through it.
const std::string& UsageText()
{
    // Everything between the parentheses is printed as it stands, so the quotes need no
    // backslashes, and a comment or an indent added inside would show up in the help. The literal
    // ends at the first closing parenthesis followed directly by a double quote; "opus 96" in
    // parentheses is fine because there the quote comes first. The text starts right after the
    // opening parenthesis to avoid an empty first line, and the last line break gives the output
    // its final newline. Descriptions of commands and options start after 25 columns; a longer
    // synopsis puts its description on the next line.
    static const std::string text = R"(Usage: korvoctl [OPTIONS] COMMAND [ARGUMENTS]

The Korvo radio from the command line: the receiver, the recordings and the
schedule of the Korvo program, with its settings (Preferences.ini and
Schedule.ini in $XDG_CONFIG_HOME/Belmarc/Korvo).

Options (anywhere on the line):
  --simulated            use the simulated receiver instead of the USB one
  --simulated=unplugged  ... which is not plugged in
  --no-sound             play nothing on the sound output
  -h, --help             show this text
  -V, --version          show the version

Radio:
  status                 connection, band, frequency, station, recording
  tune FREQ [FM|AM]      tune to FREQ: FM in MHz (98.7), AM in kHz (1000)
  seek up|down           seek the next station and print it
  listen [--minutes N] [--seconds N] [--time-shift]
                         play the radio until the time is up or Ctrl-C;
                         with --time-shift the last minutes are kept in
                         the time-shift buffer, for 'save'

Recording and broadcast:
  record [--minutes N] [--seconds N] [--format NAME] [--output FILE] [--force]
         [--broadcast]
                         record the current station, as the Record button
                         does: into the "InstRecordLoc" folder, in the
                         "InstRecordFmt" format unless --format names one
                         (see 'formats'; any case, or the start of a name:
                         "wav", "best", "flac", "opus 96"); --output
                         records into FILE, whose extension (".wav",
                         ".wma", ".flac", ".opus", ".mp3") picks the format
                         when none is named, and overwrites an existing
                         FILE only with --force. Ctrl-C ends it with a
                         finished file, which joins the recorded list. A
                         recording cut off when Korvo or korvoctl died is
                         repaired and listed at the next record or run.
  broadcast [--minutes N] [--seconds N] [--format NAME] [--port PORT]
                         serve the radio on http://HOST:PORT/ (the
                         "BroadcastPort" preference unless --port is given)
            [--icecast icecast://USER@HOST:PORT/MOUNT] [--remember]
                         also relay it to an Icecast server (MP3 for a
                         mount ending in .mp3, else Ogg Opus); the password
                         comes from KORVO_ICECAST_PASSWORD, standard input,
                         the stored one or a prompt, never the command
                         line; --remember keeps both for later broadcasts
  formats                list the recording formats
  save --last MINUTES|--seconds N|--all [--keep-recording]
  save --stop
                         ask a running 'korvoctl listen --time-shift' or
                         'run' (or the Korvo window with time shift on)
                         to write the last MINUTES (or N seconds, or all)
                         of its time-shift buffer to a file in the
                         "InstRecordFmt" format and "InstRecordLoc" folder,
                         listed like an instant recording; a buffer that
                         holds less saves all it holds and says so.
                         --keep-recording goes on recording into the same
                         file until 'save --stop'. The request goes over
                         the session bus (org.korvo.Korvo1).

Equaliser (what the radio plays; recordings and broadcasts stay untouched):
  eq show                the stored settings of FM and of the AM bands
  eq set [--band FM|AM] [--on|--off] [--preamp DB] [BAND=DB ...]
                         BAND is 31 62 125 250 500 1k 2k 4k 8k 16k, DB from
                         -12 to +12 (beyond is taken at the limit), e.g.
                         'eq set --on 1k=+3 125=-2'; the stored band's
                         settings unless --band names one
  eq preset NAME [--band FM|AM]
                         Flat, Speech/AM, Music, Bass or Treble

Schedule:
  schedule list
  schedule add --name NAME --start WHEN --station FREQ|PRESET [--band FM|AM]
               [--duration LENGTH] [--repeat none|daily|weekly|monthly]
               [--no-record] [--broadcast] [--mute] [--format NAME]
               [--location music|desktop|documents|FILE] [--force]
                         WHEN is "YYYY-MM-DD HH:MM", "HH:MM" or "now";
                         LENGTH is minutes ("90", "90m", "90 min"),
                         hours and minutes ("1h30m", "1:30") or hours
                         ("2 hours", "1.5 hr"); 30 minutes when not given.
                         An event that overlaps another is refused unless
                         --force is given.
  schedule remove NUMBER|NAME
  recordings list
  recordings remove NUMBER|NAME|FILE [--delete-file]
  run [--time-shift]     run the schedule until Ctrl-C, printing each
                         event's start, progress and end; answers 'save'
                         (with --time-shift on, the buffer has audio)

Exit status:
    0  success (also when Ctrl-C ends listen, record, broadcast or run)
    1  failure not listed below
    2  bad arguments
    3  the receiver is not connected (or was pulled out)
    4  the receiver is in use by another program
    5  the broadcast port is in use
    6  a seek did not complete within 60 seconds
    7  a recording or broadcast could not start
    8  the schedule belongs to a running Korvo or korvoctl run/record
    9  the new event overlaps another (schedule add without --force)
   10  no such event or recording
   11  a running Korvo or korvoctl run/record keeps the settings (eq set, eq preset)
  130  interrupted by Ctrl-C (status, tune, seek)
)";
    // The reference outlives the call only because the string is static; an ordinary local would
    // be destroyed on return and leave the caller with a dangling reference.
    return text;
}

} // namespace korvo::ctl
