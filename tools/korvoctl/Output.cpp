/*
 * Builds the tool's texts and writes them out, with one flag shared by the writers of stdout: once
 * a flush fails with EPIPE, PrintLine and ProgressLine fall silent, while PrintError goes on
 * writing to stderr. On a terminal ProgressLine leaves its line open between updates, so Finish
 * has to run before other output.
 */
#include "tools/korvoctl/Output.h"

#include "app/RadioController.h"
#include "schedule/LocalTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace korvo::ctl {

std::string FrequencyText(int kHz, Band band)
{
    std::string number, bandName;
    FormatFrequency(kHz, band, number, bandName);
    return Tidy(number) + (IsFmBand(band) ? " MHz" : " kHz");
}

std::string StationText(const CPreferences& preferences, int kHz, Band band)
{
    std::string label;
    FormatStationLabel(preferences, kHz, band, label);
    return Tidy(label);
}

std::string Tidy(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ';
        // Drops a blank at the start, after another blank or after "(": "( 98.7  FM )" becomes
        // "(98.7 FM)".
        if (blank && (out.empty() || out.back() == ' ' || out.back() == '('))
            continue;
        // One removal is enough, because `out` never holds two blanks in a row.
        if (c == ')' && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string ElapsedText(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[32];
    // 3725 seconds give h = 1, m = 62 % 60 = 2 and s = 5, so "1:02:05".
    const auto h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(h),
                      static_cast<long long>(m), static_cast<long long>(s));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
    return text;
}

std::string SizeText(std::uint64_t bytes)
{
    char text[32];
    // The unit is chosen before rounding: 1048575 bytes are below the MB limit and print as
    // "1024.0 KB".
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    else if (bytes < 1024ull * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.2f GB", bytes / (1024.0 * 1024.0 * 1024.0));
    return text;
}

std::uint64_t FileSize(const std::string& path)
{
    // With an error code file_size reports a missing file here instead of throwing.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

std::string StartText(std::int64_t t)
{
    return FormatLocalTime(t, "%a, %m/%d @ %I:%M %p");
}

namespace {

bool g_outputClosed = false;

// Notes a reader of our output that went away (a pipe into "head").
void Flush()
{
    // EPIPE can be seen here only when SIGPIPE does not end the process at the write.
    if (std::fflush(stdout) != 0 && errno == EPIPE)
        g_outputClosed = true;
}

} // namespace

bool OutputClosed()
{
    return g_outputClosed;
}

void PrintLine(const std::string& text)
{
    if (g_outputClosed)
        return; // nobody reads on; what runs goes on without a word
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    Flush();
}

void PrintError(const std::string& text)
{
    // Flushed first so that earlier results come before the error when both streams go to the same
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, "korvoctl: %s\n", text.c_str());
    std::fflush(stderr);
}

std::string FormatTable(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length, so the widths grow to the longest row before they are
        // indexed.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // A cell of 3 bytes in a column 5 wide gets 5 - 3 + 2 = 4 blanks.
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        // Removes the padding that is left when the last cells of a row are empty.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

ProgressLine::ProgressLine() : terminal_(::isatty(STDOUT_FILENO) == 1) {}

ProgressLine::~ProgressLine()
{
    Finish();
}

void ProgressLine::Show(const std::string& text, std::int64_t elapsedSeconds)
{
    if (g_outputClosed)
        return;
    if (terminal_) {
        // The carriage return goes back to the start of the line and the escape sequence clears
        // the rest, so a shorter text leaves nothing of a longer one.
        std::fprintf(stdout, "\r%s\033[K", text.c_str());
        Flush();
        open_ = true;
        return;
    }
    // Every second for the first minute, then at each new minute.
    const bool due = lastShown_ < 0 || (elapsedSeconds < 60 ? elapsedSeconds != lastShown_
                                                            : elapsedSeconds / 60 != lastShown_ / 60);
    // The first call is due at any time, as lastShown_ starts at -1. After 59, second 60 is due (1
    // against 0); after that 61 to 119 are skipped, and 120 is due again.
    if (!due)
        return;
    lastShown_ = elapsedSeconds;
    PrintLine(text);
}

void ProgressLine::Finish()
{
    // Only the terminal branch of Show sets open_, so into a pipe or file no extra line break is
    // written. Clearing it below makes a second call, such as the destructor's, do nothing.
    if (!open_ || g_outputClosed)
        return;
    std::fputc('\n', stdout);
    std::fflush(stdout);
    open_ = false;
}

} // namespace korvo::ctl
