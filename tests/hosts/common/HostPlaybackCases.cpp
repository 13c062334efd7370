/*
 * Plays the plug-in through a hosted instance and checks the MIDI it sends, for whichever host the
 * test parameter names. The usual path is a fresh plug-in from activatedPlugin, a document,
 * program, parameter or state put into it, blocks driven by Playback, and then compareEvents
 * against rendered, which has rotanova-render play the same settings. frameTolerance decides per
 * run how far frames may lie apart. Tests of saved states save from one instance and load into
 * another, so nothing but the blob can carry the change over.
 */
#include "HostPlaybackCases.hpp"

#include "DefaultEngineDocument.hpp"
#include "DpfStateBlob.hpp"
#include "EngineDocument.hpp"
#include "EventComparison.hpp"
#include "FactoryPrograms.hpp"
#include "ParameterEffects.hpp"
#include "Playback.hpp"
#include "RenderReference.hpp"
#include "RingRateModel.hpp"
#include "SoundingNotes.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

namespace rotanova::hosts {

namespace {

int noteOnsOfKey(const std::vector<MidiEventLine>& events, int key)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [key](const MidiEventLine& e) { return e.isNoteOn() && e.data1 == key; }));
}

// gtest's ASSERT macros work only in functions that return void, so a failed render is recorded
// with EXPECT and the calling test goes on with whatever events there are.
std::vector<MidiEventLine> rendered(const RenderRequest& request)
{
    std::vector<MidiEventLine> events;
    std::string error;
    EXPECT_TRUE(renderReference(request, events, error)) << error;
    return events;
}

} // namespace

// Gives null after recording a failure, so each caller has to stop with ASSERT_NE before it uses
// the pointer. The instance comes back already active: documents, programs and states in these
// tests are loaded after activation.
std::unique_ptr<HostedPlugin> HostPlayback::activatedPlugin(double rate, uint32_t maxBlock)
{
    std::unique_ptr<HostedPlugin> plugin = GetParam().create();
    if (plugin == nullptr) {
        ADD_FAILURE() << GetParam().name << " host could not load the plug-in";
        return nullptr;
    }
    plugin->activate(rate, maxBlock);
    return plugin;
}

// Gives the slack in frames for comparing this run, 0 or 1. It goes through the block starts and
// looks for a bar position that changes when it is stored as a float. One such block is enough to
// allow a frame for the whole run.
int64_t HostPlayback::frameTolerance(const PlaybackSettings& settings, int64_t frames) const
{
    if (!GetParam().barBeatIsFloat)
        return 0;
    // At 120 BPM and 48000 Hz a beat is 24000 frames. Blocks of 375 frames start at multiples of
    // 1/64 beat, which a float holds; with blocks of 512 the second one starts at beat 0.02133...,
    // which it does not, so the result is 1.
    const double beatsPerFrame = settings.tempo / (60.0 * settings.sampleRate);
    for (int64_t start = 0; start < frames; start += settings.block) {
        const double beat = settings.startBeat + start * beatsPerFrame;
        // Bars are taken as four beats long, so the position falls in [0, 4): beat 6 gives 6 - 1 *
        // 4 = 2.
        const double barBeat = beat - std::floor(beat / 4.0) * 4.0;
        if (static_cast<double>(static_cast<float>(barBeat)) != barBeat)
            return 1;
    }
    return 0;
}

// No document is loaded and the request names none, so both sides play their built-in default.
TEST_P(HostPlayback, DefaultDocumentPlaysOneBarAsRendered)
{
    auto plugin = activatedPlugin();
    ASSERT_NE(plugin, nullptr);
    RenderRequest request;
    request.settings.block = 512;
    Playback playback(*plugin, request.settings);
    playback.play(framesOf(request.settings, 1));
    // The render ends with a stop as well, so without this call its closing events would be
    // missing from the recording.
    playback.stop();

    const std::vector<MidiEventLine> expected = rendered(request);
    // Two empty lists compare as equal, so an empty render has to fail here.
    ASSERT_FALSE(expected.empty()) << "rotanova-render played nothing for the default document";
    const std::string difference
        = compareEvents(std::string(GetParam().name) + ", default document, one bar", expected, playback.events(),
                        frameTolerance(request.settings, playback.elapsedFrames()));
    EXPECT_TRUE(difference.empty()) << difference;
}

// One run of a document: `document` is a fixture's file name, or empty for the default.
// `startBeat` counts beats from the start of the song, so 6 begins in the middle of bar 2 and 16
// at bar 5; `bars` is the length played from there.
struct DocumentCase {
    const char* document;
    double tempo;
    double rate;
    uint32_t block;
    double startBeat;
    double bars;
};

// Documents without random choices (chance 1, humanize 0, no velocity or accent
// ranges, octave 0), so the plug-in's own seed cannot matter.
// The first of each pair starts every block on a bar position that a float
// holds exactly; the second does not.
const DocumentCase kDocumentCases[] = {
    {"", 120.0, 48000.0, 375, 0.0, 2.0},
    {"busy-rings.txt", 120.0, 48000.0, 750, 0.0, 8.0},
    {"busy-rings.txt", 97.0, 44100.0, 300, 6.0, 4.0},
    {"melody.txt", 150.0, 48000.0, 300, 0.0, 8.0},
    {"melody.txt", 133.0, 96000.0, 1024, 16.0, 3.0},
    {"channels-and-controllers.txt", 120.0, 48000.0, 512, 0.0, 4.0},
    {"channels-and-controllers.txt", 97.0, 44100.0, 300, 6.0, 3.0},
    {"ring-rates.txt", 120.0, 48000.0, 512, 0.0, 8.0},
    {"ring-rates.txt", 97.0, 44100.0, 300, 6.0, 4.0},
};

// One ring at each rate (tests/model/RingRateModel.hpp holds the rule): every ring's note-ons
// are those of the model built from the same ring at rate 1, over two cycles, at a tempo with
// whole frames per ring step and at one without.
TEST_P(HostPlayback, RingsAtTheirOwnRatesPlayTheModel)
{
    const std::string path = fixtureDocumentPath("ring-rates.txt");
    const std::string text = readTextFile(path);
    auto state = std::make_unique<EngineState>();
    ASSERT_TRUE(parseEngineDocument(text, *state));
    for (const PlaybackSettings& settings :
         {PlaybackSettings{120.0, 48000.0, 512, 0.0, 8.0}, PlaybackSettings{97.0, 44100.0, 300, 0.0, 8.0}}) {
        SCOPED_TRACE(std::to_string(settings.tempo) + " BPM, " + std::to_string(settings.sampleRate) + " Hz");
        auto plugin = activatedPlugin(settings.sampleRate);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->loadEngineDocument(text));
        Playback playback(*plugin, settings);
        const int64_t frames = framesOf(settings, settings.bars);
        playback.play(frames);
        playback.stop();
        // A step is a quarter of a beat: 6000 frames at 120 BPM and 48000 Hz, about 6819.59 at 97
        // BPM and 44100 Hz. A step need not fall on a whole frame, so one frame is allowed even
        // where frameTolerance gives 0.
        const double framesPerStep = settings.sampleRate * 60.0 / settings.tempo / 4.0;
        const int64_t tolerance = 1 + frameTolerance(settings, frames);
        for (int r = 0; r < state->ringCount; ++r) {
            const Ring& ring = state->rings[r];
            SCOPED_TRACE(std::string(GetParam().name) + ", ring at rate " + ringRateText(ringRateOf(ring.rate)));
            ASSERT_TRUE(model::modelHoldsFor(*state, r));
            std::vector<model::NoteOn> played;
            // Picks this ring's notes out of the whole recording by key alone, which works only
            // while no two rings of the fixture share a note. Note-ons at or past `frames` are
            // left out because the model is asked for that stretch only.
            for (const MidiEventLine& e : playback.events())
                if (e.isNoteOn() && e.data1 == ring.note && e.frame < frames)
                    played.push_back(model::NoteOn{e.frame, e.data1, e.data2});
            std::sort(played.begin(), played.end());
            std::ostringstream why;
            EXPECT_TRUE(
                model::sameNoteOns(model::ringNoteOns(*state, r, framesPerStep, frames), played, tolerance, why))
                << why.str();
        }
    }
}

// Drum rings on channel 10, a note ring on channel 2 beside one on the song's
// channel with the same key, and rings that send controller 74 (with a rest),
// 7 on channel 2 (with a rest) and 1 on channel 16: the render holds every kind,
// and the host stops while controller 7 waits for its rest (its hit at step 12
// lasts 5.4 steps).
TEST_P(HostPlayback, RingsOnTheirOwnChannelsAndControllerRingsPlayAsRendered)
{
    auto plugin = activatedPlugin();
    ASSERT_NE(plugin, nullptr);
    const std::string path = fixtureDocumentPath("channels-and-controllers.txt");
    ASSERT_TRUE(plugin->loadEngineDocument(readTextFile(path)));

    RenderRequest request;
    request.documentPath = path;
    request.settings = {120.0, 48000.0, 256, 0.0, 2.0};
    Playback playback(*plugin, request.settings);
    playback.play(framesOf(request.settings, 2.0));
    playback.stop();

    const std::vector<MidiEventLine> expected = rendered(request);
    // Status bytes carry the channel less one in the low four bits: 0x99 is a note-on on channel
    // 10, 0xB1 a controller on channel 2. Each kind is looked for in the render first, because a
    // comparison of two lists that both lack it would still pass.
    for (const auto& [status, data1] : std::vector<std::pair<int, int>>{
             {0x99, 36}, {0x99, 42}, {0x91, 60}, {0x90, 60}, {0xB0, 74}, {0xB1, 7}, {0xBF, 1}}) {
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [&](const MidiEventLine& e) { return e.status == status && e.data1 == data1; }))
            << "the render holds no event " << status << " " << data1;
    }
    // Two bars at 120 BPM and 48000 Hz are 192000 frames, so this is the first frame after the
    // played stretch. The rest of controller 7, value 100, has to come here and not when its hit
    // would have ended.
    const int64_t stopFrame = framesOf(request.settings, 2.0);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const MidiEventLine& e) {
        return e.frame == stopFrame && e.status == 0xB1 && e.data1 == 7 && e.data2 == 100;
    })) << "the stop sends the rest of controller 7";
    const std::string difference
        = compareEvents(std::string(GetParam().name) + ", channels-and-controllers.txt", expected, playback.events(),
                        frameTolerance(request.settings, playback.elapsedFrames()));
    EXPECT_TRUE(difference.empty()) << difference;
}

// Each row gets an instance of its own, activated at the row's rate, so no document or playhead is
// left over from the row before. For the row without a document nothing is loaded and the render
// gets an empty path.
TEST_P(HostPlayback, DocumentsPlayAsRendered)
{
    for (const DocumentCase& c : kDocumentCases) {
        SCOPED_TRACE(std::string(c.document[0] != '\0' ? c.document : "default") + " at " + std::to_string(c.tempo)
                     + " BPM, " + std::to_string(c.rate) + " Hz, blocks of " + std::to_string(c.block) + ", from beat "
                     + std::to_string(c.startBeat));
        auto plugin = activatedPlugin(c.rate);
        ASSERT_NE(plugin, nullptr);
        const std::string document = c.document[0] != '\0' ? c.document : "the default document";
        const std::string path = c.document[0] != '\0' ? fixtureDocumentPath(c.document) : "";
        if (!path.empty()) {
            const std::string text = readTextFile(path);
            ASSERT_FALSE(text.empty()) << "cannot read " << path;
            ASSERT_TRUE(plugin->loadEngineDocument(text)) << "the host refused the state holding " << document;
        }

        RenderRequest request;
        request.documentPath = path;
        request.settings = {c.tempo, c.rate, c.block, c.startBeat, c.bars};
        Playback playback(*plugin, request.settings);
        playback.play(framesOf(request.settings, c.bars));
        playback.stop();

        const std::vector<MidiEventLine> expected = rendered(request);
        ASSERT_FALSE(expected.empty()) << "rotanova-render played nothing for " << document;
        const std::string difference
            = compareEvents(std::string(GetParam().name) + ", " + document, expected, playback.events(),
                            frameTolerance(request.settings, playback.elapsedFrames()));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

// Factory programs without random choices: the default song, the first and the last preset
// of the library, one more drum and one more melodic preset, and the presets with rates.
const char* const kProgramCases[]
    = {"Default", "Four on the Floor", "Breakbeat", "Charleston", "Triplet hats", "Half time", "Hook"};

// A name that is not found gives factoryProgramCount(), one past the last valid index, which the
// caller's ASSERT_LT turns into a failure. The match is exact, so case and spaces matter; with a
// duplicate name the first one wins.
uint32_t programIndex(const char* name)
{
    for (uint32_t i = 0; i < factoryProgramCount(); ++i)
        if (std::strcmp(factoryProgram(i)->name, name) == 0)
            return i;
    return factoryProgramCount();
}

TEST_P(HostPlayback, FactoryProgramsPlayWhatThePageWritesForThePreset)
{
    ASSERT_EQ(std::strcmp(factoryProgram(factoryProgramCount() - 1)->name, "Hook"), 0)
        << "the last program is the library's last preset";
    for (const char* name : kProgramCases) {
        SCOPED_TRACE(std::string("program \"") + name + "\"");
        const uint32_t index = programIndex(name);
        ASSERT_LT(index, factoryProgramCount()) << "no factory program is named " << name;
        const std::string path
            = scratchDirectory() + "/" + GetParam().name + "-program-" + std::to_string(index) + ".txt";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the render opens it. Binary mode keeps the line ends as the program holds them.
        std::ofstream(path, std::ios::binary) << factoryProgram(index)->engineDocument;

        auto plugin = activatedPlugin();
        ASSERT_NE(plugin, nullptr);
        // Something else plays first, so the program has to replace it.
        ASSERT_TRUE(plugin->loadEngineDocument(readTextFile(fixtureDocumentPath("busy-rings.txt"))));
        ASSERT_TRUE(plugin->loadProgram(index)) << GetParam().name << " host could not load program " << index;

        RenderRequest request;
        request.documentPath = path;
        request.settings.block = 512;
        request.settings.bars = 4.0;
        Playback playback(*plugin, request.settings);
        playback.play(framesOf(request.settings, request.settings.bars));
        playback.stop();

        const std::vector<MidiEventLine> expected = rendered(request);
        ASSERT_FALSE(expected.empty()) << "rotanova-render played nothing for program " << name;
        const std::string difference
            = compareEvents(std::string(GetParam().name) + ", program " + name, expected, playback.events(),
                            frameTolerance(request.settings, playback.elapsedFrames()));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

TEST_P(HostPlayback, RingOneHitsAutomationDoublesTheKickFromTheNextBlock)
{
    auto plugin = activatedPlugin();
    ASSERT_NE(plugin, nullptr);
    PlaybackSettings settings;
    settings.block = 480; // a bar is 200 blocks, so bar 2 starts a block
    const int64_t bar = framesOf(settings, 1);
    Playback playback(*plugin, settings);
    playback.play(bar);
    // Set between two blocks, at frame 96000 where bar 2 begins, so the next block is the first
    // that can carry it. The kick count then has to double in bar 2 and stay at 4 in bar 1.
    plugin->setParameter(ringParameter(0, kRingHits), 8.0f);
    playback.play(bar);

    const auto firstBar = eventsBetween(playback.events(), 0, bar);
    const auto secondBar = eventsBetween(playback.events(), bar, 2 * bar);
    EXPECT_EQ(noteOnsOfKey(firstBar, 36), 4) << GetParam().name << ": kicks in bar 1 with Ring 1 Hits 4";
    EXPECT_EQ(noteOnsOfKey(secondBar, 36), 8)
        << GetParam().name << ": kicks in bar 2 after Ring 1 Hits went to 8 at its first block";
    ASSERT_FALSE(secondBar.empty());
    const auto firstKick = std::find_if(secondBar.begin(), secondBar.end(),
                                        [](const MidiEventLine& e) { return e.isNoteOn() && e.data1 == 36; });
    ASSERT_NE(firstKick, secondBar.end());
    EXPECT_EQ(firstKick->frame, 0) << GetParam().name << ": bar 2 must start with a kick";
}

// The stopped blocks are driven one by one here, not through Playback's stop, so that the events
// of each and the output parameters after the first can be checked on their own.
TEST_P(HostPlayback, StopReleasesEverySoundingNoteInTheNextBlock)
{
    auto plugin = activatedPlugin();
    ASSERT_NE(plugin, nullptr);
    PlaybackSettings settings;
    settings.block = 512;
    Playback playback(*plugin, settings);
    playback.play(48 * 512); // beat 1.024: the kick and the hat of beat 1 sound
    const auto sounding = soundingNotes(playback.events());
    ASSERT_FALSE(sounding.empty()) << GetParam().name << ": nothing sounds at beat 1.024";
    EXPECT_FLOAT_EQ(plugin->outputParameter(kRunningParameter), 1.0f) << GetParam().name << ": Running while playing";
    // 48 blocks have run and the last began at frame 47 * 512 = 24064, beat 1.00267. At four steps
    // a beat that is step 4.01, so the playhead shows 4.
    EXPECT_FLOAT_EQ(plugin->outputParameter(kPlayheadParameter), 4.0f)
        << GetParam().name << ": Playhead in the block that starts at beat 1.002";

    // Events carry frames counted from the start of the recording, so the start of the stop block
    // is kept to cut that block out and move it to frame 0.
    const int64_t stopFrame = playback.elapsedFrames();
    playback.block(512, false);
    const auto stopBlock = eventsBetween(playback.events(), stopFrame, stopFrame + 512);
    // No tolerance is passed, so the releases must lie exactly on frame 0 in every format.
    std::string difference = compareEvents(std::string(GetParam().name)
                                               + ", the block after stop (note-offs "
                                                 "for the sounding notes, at frame 0)",
                                           releasesAt(sounding, 0), stopBlock);
    EXPECT_TRUE(difference.empty()) << difference;
    EXPECT_FLOAT_EQ(plugin->outputParameter(kRunningParameter), 0.0f) << GetParam().name << ": Running after stop";
    EXPECT_FLOAT_EQ(plugin->outputParameter(kPlayheadParameter), -1.0f) << GetParam().name << ": Playhead after stop";

    playback.block(512, false);
    EXPECT_TRUE(eventsBetween(playback.events(), stopFrame + 512, stopFrame + 1024).empty())
        << GetParam().name << ": a second stopped block must send nothing";
}

// Plays 24576 frames into bar 5, jumps to beat 0 without a stop between, and plays one bar. The
// recording runs on over the jump, so the part from jumpFrame is cut out and compared with the
// releases followed by a render that starts at beat 0.
TEST_P(HostPlayback, LoopFromBarFiveToBarOneReleasesAndRestarts)
{
    auto plugin = activatedPlugin();
    ASSERT_NE(plugin, nullptr);
    PlaybackSettings settings;
    settings.block = 512;
    settings.startBeat = 16.0; // bar 5
    Playback playback(*plugin, settings);
    playback.play(48 * 512);
    // Has to be taken before the jump: afterwards the recording also holds the releases, and the
    // list would no longer say which ones to expect.
    const auto sounding = soundingNotes(playback.events());
    ASSERT_FALSE(sounding.empty()) << GetParam().name << ": nothing sounds in bar 5 at beat 1.024";

    const int64_t jumpFrame = playback.elapsedFrames();
    playback.jumpTo(0.0);
    RenderRequest request;
    request.settings = settings;
    request.settings.startBeat = 0.0;
    playback.play(framesOf(settings, 1));
    playback.stop();

    // Lists are matched by position, so the releases must come before the first notes of bar 1,
    // even on the same frame. A note-off after a note-on of the same key would cut the new note.
    std::vector<MidiEventLine> expected = releasesAt(sounding, 0);
    const std::vector<MidiEventLine> restarted = rendered(request);
    ASSERT_FALSE(restarted.empty());
    expected.insert(expected.end(), restarted.begin(), restarted.end());
    const std::string difference
        = compareEvents(std::string(GetParam().name) + ", after the loop back to bar 1 (releases, then bar 1 anew)",
                        expected, eventsBetween(playback.events(), jumpFrame, playback.elapsedFrames()),
                        frameTolerance(request.settings, framesOf(settings, 1)));
    EXPECT_TRUE(difference.empty()) << difference;
}

TEST_P(HostPlayback, SavedStateWithAnEditedDocumentPlaysItInANewInstance)
{
    const std::string path = fixtureDocumentPath("busy-rings.txt");
    // Declared outside the inner scope, which destroys the editing instance before the second one
    // is made; only the blob gets across.
    std::string blob;
    {
        auto editing = activatedPlugin();
        ASSERT_NE(editing, nullptr);
        ASSERT_TRUE(editing->loadEngineDocument(readTextFile(path)));
        PlaybackSettings settings;
        Playback playback(*editing, settings);
        // A few blocks run before saving, so the state is read from an instance that has already
        // been processing the document.
        playback.play(4 * 512);
        blob = editing->saveState();
    }
    ASSERT_FALSE(blob.empty()) << GetParam().name << ": the saved state is empty";

    auto reloaded = activatedPlugin();
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->loadState(blob)) << GetParam().name << ": the host refused the saved state";
    RenderRequest request;
    request.documentPath = path;
    request.settings.bars = 2;
    Playback playback(*reloaded, request.settings);
    playback.play(framesOf(request.settings, 2));
    playback.stop();
    const std::string difference
        = compareEvents(std::string(GetParam().name) + ", busy-rings.txt saved and reloaded", rendered(request),
                        playback.events(), frameTolerance(request.settings, playback.elapsedFrames()));
    EXPECT_TRUE(difference.empty()) << difference;
}

// The default song plays 4 kicks a bar and no document is loaded in either instance, so 8 kicks
// after reloading show that the parameter's value was in the blob.
TEST_P(HostPlayback, SavedStateKeepsAutomatedParameters)
{
    std::string blob;
    {
        auto editing = activatedPlugin();
        ASSERT_NE(editing, nullptr);
        editing->setParameter(ringParameter(0, kRingHits), 8.0f);
        PlaybackSettings settings;
        Playback playback(*editing, settings);
        playback.play(2 * 512); // the audio thread takes the change over
        blob = editing->saveState();
    }
    auto reloaded = activatedPlugin();
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->loadState(blob));
    PlaybackSettings settings;
    Playback playback(*reloaded, settings);
    playback.play(framesOf(settings, 1));
    EXPECT_EQ(noteOnsOfKey(playback.events(), 36), 8)
        << GetParam().name << ": kicks per bar after reloading a project saved with Ring 1 Hits 8";
}

TEST_P(HostPlayback, TextThatIsNoEngineDocumentLeavesTheDefaultPlaying)
{
    // The header has to match exactly: a capital letter, another version number or a byte order
    // mark before it is enough for a refusal. Those three texts also ask for 16 hits, so one that
    // got through would play something other than the default.
    const char* const notDocuments[] = {"", "hello", "Rotanova 1\nring hits=16\n", "rotanova 2\nring hits=16\n",
                                        "\xef\xbb\xbfrotanova 1\nring hits=16\n"};
    RenderRequest request;
    const std::vector<MidiEventLine> expected = rendered(request);
    for (const char* text : notDocuments) {
        SCOPED_TRACE(std::string("engine text \"") + text + "\"");
        auto plugin = activatedPlugin();
        ASSERT_NE(plugin, nullptr);
        plugin->loadEngineDocument(text);
        Playback playback(*plugin, request.settings);
        playback.play(framesOf(request.settings, 1));
        playback.stop();
        const std::string difference
            = compareEvents(std::string(GetParam().name) + ", default after a rejected document", expected,
                            playback.events(), frameTolerance(request.settings, playback.elapsedFrames()));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

// Projects a host may hand over that hold no engine document: each must leave
// the default playing, and none may bring the plug-in down.
TEST_P(HostPlayback, SavedStatesWithoutAnEngineDocumentLeaveTheDefaultPlaying)
{
    struct Case {
        std::string what;
        std::string blob;
    };
    // A length is given where a text holds a NUL, because a std::string built from a plain literal
    // would end at the first one.
    std::vector<Case> cases = {
        {"an empty state", ""},
        {"bytes of another plug-in", std::string("\x01\x02\x03VST3 chunk\xff\xfe\x00\x10<rdf:RDF>", 26)},
    };
    // These cases use the DPF blob layout, so they apply only to hosts whose saved state is such a
    // blob.
    if (GetParam().savesDpfStateBlobs) {
        // 19 characters of marker, a NUL, 6 of key and a NUL make 27: the blob breaks off after a
        // key, with no value and no end marker.
        cases.push_back({"a blob cut short", std::string("__dpf_state_begin__\0engine\0", 27)});
        cases.push_back({"an engine value that is no base64 document", makeDpfStateBlob({{"engine", "!!!! ????"}})});
        // Well formed as a blob and as base64, so the refusal has to come from the document's
        // header.
        cases.push_back({"an engine document with a wrong header", engineDocumentBlob("rotanova 9\nring hits=16\n")});
        cases.push_back({"only an unknown key", makeDpfStateBlob({{"colour", "blue"}})});
    }
    RenderRequest request;
    const std::vector<MidiEventLine> expected = rendered(request);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plugin = activatedPlugin();
        ASSERT_NE(plugin, nullptr);
        // The result is not looked at: a host may report such a state as loaded or as refused, and
        // both pass as long as the default plays.
        plugin->loadState(c.blob);
        Playback playback(*plugin, request.settings);
        playback.play(framesOf(request.settings, 1));
        playback.stop();
        const std::string difference
            = compareEvents(std::string(GetParam().name) + " after " + c.what, expected, playback.events(),
                            frameTolerance(request.settings, playback.elapsedFrames()));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

} // namespace rotanova::hosts

namespace rotanova::hosts {

namespace {

// A document with the host's values applied the way the plug-in applies them.
std::string documentWithHostValues(const std::string& documentText,
                                   const std::vector<std::pair<uint32_t, float>>& values, const std::string& name)
{
    // The values are applied to the parsed document, which then goes back to text and into a file
    // because the render takes its document by path. A parse failure is only recorded, as a
    // function that returns a path cannot use ASSERT_TRUE.
    auto state = std::make_unique<EngineState>();
    EXPECT_TRUE(parseEngineDocument(documentText, *state));
    for (const auto& [index, value] : values)
        applyParameter(*state, index, value);
    const std::string path = scratchDirectory() + "/" + name;
    std::ofstream(path, std::ios::binary) << writeEngineDocument(*state);
    return path;
}

// Ring 1 plays three hits and ring 3 is muted: the kick and the snare of the default song.
const std::vector<std::pair<uint32_t, float>> kHostValues
    = {{ringParameter(0, kRingHits), 3.0f}, {ringParameter(2, kRingMute), 1.0f}};

} // namespace

// A host that sets parameters while no block runs (a stopped engine, a sleeping plug-in)
// and then saves: the saved project plays the change.
TEST_P(HostPlayback, ParametersSetWhileNoBlockRunsAreSavedAndPlayAfterReload)
{
    std::string blob;
    {
        auto editing = activatedPlugin();
        ASSERT_NE(editing, nullptr);
        // No block runs between setting and saving, so the values must get into the saved state
        // without any help from process.
        for (const auto& [index, value] : kHostValues)
            editing->setParameterWhileStopped(index, value);
        blob = editing->saveState();
    }
    ASSERT_FALSE(blob.empty());

    auto reloaded = activatedPlugin();
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->loadState(blob));
    RenderRequest request;
    request.documentPath = documentWithHostValues(defaultEngineDocument(), kHostValues,
                                                  std::string(GetParam().name) + "-default-host-values.txt");
    Playback playback(*reloaded, request.settings);
    playback.play(framesOf(request.settings, 1));
    playback.stop();
    const std::vector<MidiEventLine> expected = rendered(request);
    // Checks the expectation itself: had the values not been applied, the render would play the
    // default's 4 kicks.
    EXPECT_EQ(noteOnsOfKey(expected, 36), 3) << "the render plays three kicks";
    const std::string difference
        = compareEvents(std::string(GetParam().name) + ", parameters set while stopped, saved and reloaded", expected,
                        playback.events(), frameTolerance(request.settings, playback.elapsedFrames()));
    EXPECT_TRUE(difference.empty()) << difference;
}

// Hosts restore a project's parameter values and its document in either order, and a
// document saved before the host's change holds the old values: the host's values play.
// The host restores all its values, as Ardour does (an LV2 host's ports always hold them).
TEST_P(HostPlayback, HostValuesStandOverAnOlderDocumentInEitherRestoreOrder)
{
    // `older` is restored as it is, while the expected render and `project` come from the same
    // document with kHostValues applied. Only the hits of ring 1 and the mute of ring 3 tell them
    // apart, so a document that won over the host's values would be heard.
    const std::string older = readTextFile(fixtureDocumentPath("busy-rings.txt"));
    RenderRequest request;
    request.documentPath
        = documentWithHostValues(older, kHostValues, std::string(GetParam().name) + "-busy-rings-host-values.txt");
    request.settings.bars = 2;
    const std::vector<MidiEventLine> expected = rendered(request);
    auto project = std::make_unique<EngineState>();
    ASSERT_TRUE(parseEngineDocument(readTextFile(request.documentPath), *project));

    for (const bool parametersFirst : {true, false}) {
        for (const bool blockBetween : {false, true}) {
            // An LV2 host sets the ports with the state it restores: ports that held other
            // values while a block ran were the host's settings then (and cleared what
            // those parameters clear, a played pattern among them).
            if (GetParam().parametersLiveInPorts && !parametersFirst && blockBetween)
                continue;
            const std::string order
                = std::string(parametersFirst ? "parameters, then the document" : "the document, then parameters")
                + (blockBetween ? ", a stopped block between" : "");
            SCOPED_TRACE(order);
            auto plugin = activatedPlugin();
            ASSERT_NE(plugin, nullptr);
            // Sets every index that isHostParameter accepts, not just the two changed ones, with
            // the values the finished project holds. It is called either before or after the older
            // document is restored, and the result must be the same.
            auto setValues = [&] {
                for (uint32_t i = 0; i < kParameterCount; ++i)
                    if (isHostParameter(i))
                        plugin->setParameterWhileStopped(i, parameterValueOf(*project, i));
            };
            if (parametersFirst)
                setValues();
            else
                ASSERT_TRUE(plugin->restoreEngineStateAlone(older));
            // A temporary Playback runs one block with the transport stopped. Its events go away
            // with it, so the recording below starts empty, on an instance that has already
            // processed once.
            if (blockBetween)
                Playback(*plugin, request.settings).block(request.settings.block, false);
            if (parametersFirst)
                ASSERT_TRUE(plugin->restoreEngineStateAlone(older));
            else
                setValues();

            Playback playback(*plugin, request.settings);
            playback.play(framesOf(request.settings, 2));
            playback.stop();
            const std::string difference
                = compareEvents(std::string(GetParam().name) + ", " + order, expected, playback.events(),
                                frameTolerance(request.settings, playback.elapsedFrames()));
            EXPECT_TRUE(difference.empty()) << difference;
        }
    }
}

// Notes played in transpose the melodic rings and restart the cycle, through each
// format's own event input, as rotanova-render --input plays them; the steering
// notes do not come out. Notes fall within steps (a note on a step's first frame may
// lie a frame off where the format's bar position is a float), several in one block,
// and with note-offs between them.
TEST_P(HostPlayback, NotesPlayedInSteerAsRendered)
{
    const std::string path = scratchDirectory() + "/live-input-" + GetParam().name + ".txt";
    {
        std::ofstream document(path, std::ios::binary | std::ios::trunc);
        document << "rotanova 1\ndrum 0\ninputTranspose 1\ninputRestart 1\n"
                    "ring note=60 hits=5 steps=16 accent=0\n"
                    "ring note=67 hits=3 steps=8 rotation=1 accent=0 length=2\n";
    }
    // At 120 BPM and 48000 Hz a step is 6000 frames: 30100 lies 100 frames into step 5, counted
    // from 0. The notes at 120007 and 120009 share a block in both cases, the second on channel
    // 16. With blocks of 300 the note-off at 30300 falls on a block's first frame.
    const std::vector<MidiEventLine> incoming = {
        {30100, 0x90, 64, 100}, {30300, 0x80, 64, 0},  {77000, 0x91, 55, 90},  {120007, 0x90, 72, 80},
        {120009, 0x9F, 62, 80}, {120500, 0x8F, 62, 0}, {166000, 0x90, 60, 64},
    };
    const PlaybackSettings cases[] = {
        {120.0, 48000.0, 512, 0.0, 4.0},
        {97.0, 44100.0, 300, 6.0, 3.0},
    };
    for (const PlaybackSettings& settings : cases) {
        SCOPED_TRACE("block " + std::to_string(settings.block));
        auto plugin = activatedPlugin(settings.sampleRate);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->loadEngineDocument(readTextFile(path)));
        Playback playback(*plugin, settings);
        playback.playIn(incoming);
        playback.play(framesOf(settings, settings.bars));
        playback.stop();

        RenderRequest request;
        request.documentPath = path;
        request.settings = settings;
        request.incoming = incoming;
        const std::vector<MidiEventLine> expected = rendered(request);
        // A second render without the input must differ, or the comparison below would also pass
        // for a plug-in that ignores incoming notes.
        request.incoming.clear();
        EXPECT_NE(expected, rendered(request)) << "the notes played in changed nothing";
        // The rings' events are expected on channel 1, while part of the input comes on channels 2
        // and 16, so a note let through from there shows in the low four bits of its status.
        for (const MidiEventLine& e : expected)
            EXPECT_EQ(e.status & 0x0F, 0) << "a steering note came out: " << describe(e);
        const std::string difference
            = compareEvents(std::string(GetParam().name) + ", notes played in", expected, playback.events(),
                            frameTolerance(settings, playback.elapsedFrames()));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

} // namespace rotanova::hosts
