#pragma once

#include "platform/Band.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace korvo {

// What was tuned when, against positions of the time-shift buffer (bytes of
// captured audio in one run of the buffer), so a stretch saved out of the
// buffer can name the stations heard in it. Entries come in the order they
// happened; a run's audio before its first entry is of the station tuned
// last before that run began.
class CStationHistory {
public:
    struct Station {
        Band band = kBandFM;
        int kHz = 0;
        bool operator==(const Station&) const = default;
    };
    // A station heard in a stretch, from `position` on.
    struct Heard {
        std::uint64_t position = 0; // clamped to the stretch's start
        Station station;
        bool operator==(const Heard&) const = default;
    };

    // `station` is tuned from `position` of run `run` on. The same station
    // again adds nothing.
    void Note(unsigned run, std::uint64_t position, Station station);
    // The stations of [from, to) in run `run`, in order; empty when nothing
    // was ever noted.
    std::vector<Heard> StationsIn(unsigned run, std::uint64_t from, std::uint64_t to) const;
    // Forgets what lies before `first` of `run` (and older runs), keeping
    // the station in effect there.
    void Forget(unsigned run, std::uint64_t first);

    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        unsigned run;
        std::uint64_t position;
        Station station;
    };
    std::deque<Entry> entries_;
};

} // namespace korvo
