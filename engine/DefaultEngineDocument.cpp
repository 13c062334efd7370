#include "DefaultEngineDocument.hpp"

namespace rotanova {

// Sixteen drum rings, GM notes 36 to 51: kick on the beats, snare on two and four,
// eight closed hats per bar; the other thirteen rings stay silent.
const char* const defaultEngineDocument =
    "rotanova 1\n"
    "view rings\n"
    "drum 1\n"
    "channel 1\n"
    "swing 0\n"
    "stepsPerBar 16\n"
    "patternSteps 16\n"
    "minSteps 0\n"
    "lengths banks=1 seq=\n"
    "ring note=36 hits=4 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=0 banks=1 seq= played=\n"
    "ring note=37 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=38 hits=2 steps=16 rotation=4 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=0 banks=1 seq= played=\n"
    "ring note=39 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=40 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=41 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=42 hits=8 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=0 banks=1 seq= played=\n"
    "ring note=43 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=44 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=45 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=46 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=47 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=48 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=49 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=50 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n"
    "ring note=51 hits=0 steps=16 rotation=0 velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=1 banks=1 seq= played=\n";

} // namespace rotanova
