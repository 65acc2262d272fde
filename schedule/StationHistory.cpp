/*
 * Logs station changes in run and position order: Note appends, StationsIn walks forward to the
 * end of a stretch, and Forget trims the front. Both the early stop and the trimming depend on
 * that order.
 */
#include "schedule/StationHistory.h"

namespace korvo {

void CStationHistory::Note(unsigned run, std::uint64_t position, Station station)
{
    if (!entries_.empty() && entries_.back().station == station)
        return;
    entries_.push_back({run, position, station});
}

std::vector<CStationHistory::Heard> CStationHistory::StationsIn(unsigned run, std::uint64_t from,
                                                                std::uint64_t to) const
{
    std::vector<Heard> heard;
    const Entry* atStart = nullptr; // the station in effect at `from`
    for (const Entry& e : entries_) {
        if (e.run > run || (e.run == run && e.position >= to))
            break;
        // Later matches overwrite earlier ones, so the last wins. With entries at 0 and 500 of run
        // 2, asking for 100 to 900 gives them at 100 and 500.
        if (e.run < run || e.position <= from)
            atStart = &e;
        else
            heard.push_back({e.position, e.station});
    }
    if (atStart)
        heard.insert(heard.begin(), Heard{from, atStart->station});
    return heard;
}

void CStationHistory::Forget(unsigned run, std::uint64_t first)
{
    // The newest entry at or before the cut stays: it says what was heard there.
    while (entries_.size() > 1) {
        const Entry& next = entries_[1];
        if (next.run > run || (next.run == run && next.position > first))
            break;
        entries_.pop_front();
    }
}

} // namespace korvo
