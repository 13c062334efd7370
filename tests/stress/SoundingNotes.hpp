#pragma once
// Follows which keys a stream of MIDI note events leaves sounding, the way a receiving
// synthesiser would: a note-on (velocity above 0) starts the key, a note-off or a
// note-on with velocity 0 ends it. A stream that ends with keys still sounding has
// stuck notes.

#include <cstdint>

namespace rotanova::test {

class SoundingNotes {
public:
    void take(uint8_t status, uint8_t note, uint8_t velocity)
    {
        const uint8_t kind = status & 0xF0;
        bool& key = keys_[status & 15][note & 127];
        if (kind == 0x90 && velocity > 0)
            key = true;
        else if (kind == 0x80 || kind == 0x90)
            key = false;
    }

    int count() const
    {
        int n = 0;
        for (const auto& channel : keys_)
            for (bool key : channel)
                n += key ? 1 : 0;
        return n;
    }

    void clear()
    {
        for (auto& channel : keys_)
            for (bool& key : channel)
                key = false;
    }

private:
    bool keys_[16][128] = {};
};

} // namespace rotanova::test
