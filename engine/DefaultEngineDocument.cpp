#include "DefaultEngineDocument.hpp"

#include "EngineDocument.hpp"
#include "NumberText.hpp"

namespace rotanova {

namespace {

// Sixteen drum rings, GM notes 36 to 51: kick on the beats, snare on two and four,
// eight closed hats per bar. The other thirteen rings are silent placeholders taken
// from the pattern; every setting not named here is the ring field's default.
std::string makeDefaultEngineDocument()
{
    std::string text = "rotanova 1\n"
                       "view rings\n"
                       "drum 1\n"
                       "channel 1\n"
                       "swing 0\n"
                       "stepsPerBar 16\n"
                       "patternSteps 16\n"
                       "minSteps 0\n"
                       "lengths banks=1 seq=\n";
    for (int i = 0; i < kMaxRings; ++i) {
        Ring ring;
        ring.note = 36 + i;
        ring.fromPattern = 1;
        if (i == 0 || i == 2 || i == 6) {
            ring.fromPattern = 0;
            ring.hits = i == 0 ? 4 : i == 2 ? 2 : 8;
            ring.rotation = i == 2 ? 4 : 0;
        }
        // The page's number form, as if the page had written it: accent=0.2, not 0.20000000000000001.
        text += ringLine(ring, formatShortestReal);
        text += '\n';
    }
    return text;
}

} // namespace

const std::string& defaultEngineDocument()
{
    static const std::string text = makeDefaultEngineDocument();
    return text;
}

} // namespace rotanova
