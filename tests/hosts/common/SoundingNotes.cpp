/*
 * Replays events in list order to find the notes left on, and turns those into note-offs.
 */
#include "SoundingNotes.hpp"

namespace rotanova::hosts {

std::set<std::pair<int, int>> soundingNotes(const std::vector<MidiEventLine>& events)
{
    std::set<std::pair<int, int>> sounding;
    for (const MidiEventLine& e : events) {
        // Status 0x93 with key 36 gives (3, 36). Being a set, it holds a repeated note-on once,
        // and one note-off ends it.
        const std::pair<int, int> key{e.status & 0x0F, e.data1};
        if (e.isNoteOn())
            sounding.insert(key);
        else if (e.isNoteOff())
            sounding.erase(key);
    }
    return sounding;
}

std::vector<MidiEventLine> releasesAt(const std::set<std::pair<int, int>>& sounding, int64_t frame)
{
    std::vector<MidiEventLine> releases;
    for (const auto& [channel, key] : sounding)
        releases.push_back({frame, 0x80 | channel, key, 0});
    return releases;
}

} // namespace rotanova::hosts
