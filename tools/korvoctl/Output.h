#pragma once

#include "platform/Band.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {
class CPreferences;
}

namespace korvo::ctl {

// Texts korvoctl prints. Everything goes to stdout except errors and
// warnings (stderr), so a script can read the results.

// "98.7 MHz" (FM) or "1000 kHz".
std::string FrequencyText(int kHz, Band band);
// The station label of the program, tidied for a terminal: "Jazz (98.7 FM)",
// "(1000 AM)".
std::string StationText(const CPreferences& preferences, int kHz, Band band);
// Removes blanks at both ends, after "(" and doubled ones.
std::string Tidy(const std::string& text);
// "2:05" or "1:02:05".
std::string ElapsedText(std::int64_t seconds);
// "44 B", "528.0 KB", "1.4 MB" (units of 1024).
std::string SizeText(std::uint64_t bytes);
// Size of a file in bytes; 0 when it cannot be read.
std::uint64_t FileSize(const std::string& path);
// "%a, %m/%d @ %I:%M %p" in local time, as the program shows times.
std::string StartText(std::int64_t t);

// Prints a line to stdout and flushes it; nothing once stdout is closed.
void PrintLine(const std::string& text);
// True once a write to stdout failed because its reader went away (a pipe
// into "head" that has read enough). From then on nothing more is printed
// there, and what runs goes on: a recording never ends for want of a reader
// of its progress.
bool OutputClosed();
// "korvoctl: <text>" on stderr.
void PrintError(const std::string& text);

// Left-aligned columns separated by two blanks; the last column is not padded.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows);

// A line that keeps changing (a recording's elapsed time and size). On a
// terminal it is rewritten in place; into a pipe or file each update is a
// line of its own, every second during the first minute and then once a minute, so logs
// stay short.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    // Shows `text` for the moment `elapsedSeconds` into the run.
    void Show(const std::string& text, std::int64_t elapsedSeconds);
    // Ends the line so that what follows starts on a line of its own.
    void Finish();

private:
    bool terminal_;
    bool open_ = false;
    std::int64_t lastShown_ = -1;
};

} // namespace korvo::ctl
