// Rings at their own rates through rotanova-render: the note-ons of every ring of the
// rates fixture (one ring for each rate) are the model's, built from the same ring at
// rate 1 (tests/model/RingRateModel.hpp), at a tempo with whole frames per ring step
// and one without; and a note played in restarts every ring at its first step.

#include "EngineDocument.hpp"
#include "RenderedEvents.hpp"
#include "RingRateModel.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rotanova {
namespace {

using Event = RenderedEvent;

std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::filesystem::path scratch()
{
    const std::filesystem::path dir = std::filesystem::path(ROTANOVA_TEST_SCRATCH) / "ring-rates";
    std::filesystem::create_directories(dir);
    return dir;
}

// What rotanova-render lists for `document` with `input` (lines "frame status data1 data2")
// played in.
std::vector<Event> render(const std::filesystem::path& document, const std::string& options,
                          const std::string& input = "")
{
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto out = scratch() / (name + ".events");
    const auto in = scratch() / (name + ".in");
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string("'") + ROTANOVA_RENDER_TOOL + "' --engine '" + document.string()
        + "' --input '" + in.string() + "' --events '" + out.string() + "' --seed 1 " + options + " > /dev/null";
    return renderedEvents(command, out);
}

// The note-ons of `note` before frame `frames`.
std::vector<model::NoteOn> noteOnsOf(const std::vector<Event>& events, int note, int64_t frames = INT64_MAX)
{
    std::vector<model::NoteOn> ons;
    for (const Event& e : events)
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0 && e.data1 == note && e.frame < frames)
            ons.push_back(model::NoteOn{e.frame, e.data1, e.data2});
    std::sort(ons.begin(), ons.end());
    return ons;
}

const std::filesystem::path kFixture
    = std::filesystem::path(ROTANOVA_TEST_SOURCE_DIR) / "hosts" / "documents" / "ring-rates.txt";

TEST(RingRateRender, EveryRingPlaysTheModelOfItsRate)
{
    auto state = std::make_unique<EngineState>();
    ASSERT_TRUE(parseEngineDocument(readText(kFixture), *state));
    struct Case {
        double tempo, sampleRate;
        uint32_t block;
    };
    for (const Case& c : {Case{120.0, 48000.0, 512}, Case{97.0, 44100.0, 300}}) {
        std::ostringstream options;
        options << "--bars 8 --tempo " << c.tempo << " --rate " << c.sampleRate << " --block " << c.block;
        const std::vector<Event> events = render(kFixture, options.str());
        const double framesPerStep = c.sampleRate * 60.0 / c.tempo / 4.0;
        const auto frames = static_cast<int64_t>(std::llround(8 * 16 * framesPerStep));
        for (int r = 0; r < state->ringCount; ++r) {
            const Ring& ring = state->rings[r];
            SCOPED_TRACE("ring at rate " + ringRateText(ringRateOf(ring.rate)) + ", " + options.str());
            ASSERT_TRUE(model::modelHoldsFor(*state, r));
            const auto expected = model::ringNoteOns(*state, r, framesPerStep, frames);
            ASSERT_FALSE(expected.empty());
            std::ostringstream why;
            EXPECT_TRUE(model::sameNoteOns(expected, noteOnsOf(events, ring.note, frames), 1, why)) << why.str();
        }
    }
}

TEST(RingRateRender, ANotePlayedInRestartsEveryRingAtItsFirstStep)
{
    // Hits on ring steps 0, 4 and 8 of 12 at 3/2 (song steps 0, 8/3 and 16/3), and on ring
    // steps 0 and 2 of 4 at 1/2 (song steps 0 and 4); a note at 30100 restarts both at song
    // step 6 (frame 36000), where each starts again at its step 0.
    const auto document = scratch() / "restart.txt";
    std::ofstream(document, std::ios::binary) << "rotanova 1\ninputRestart 1\n"
                                                 "ring note=42 hits=3 steps=12 rate=3/2\n"
                                                 "ring note=36 hits=2 steps=4 rate=1/2\n";
    const std::vector<Event> events = render(document, "--bars 1 --block 64", "30100 144 60 100\n");
    auto frames = [&](int note) {
        std::vector<int64_t> out;
        for (const model::NoteOn& on : noteOnsOf(events, note))
            out.push_back(on.frame);
        return out;
    };
    EXPECT_EQ(frames(42), (std::vector<int64_t>{0, 16000, 32000, 36000, 52000, 68000, 84000}));
    EXPECT_EQ(frames(36), (std::vector<int64_t>{0, 24000, 36000, 60000, 84000}));
}

} // namespace
} // namespace rotanova
