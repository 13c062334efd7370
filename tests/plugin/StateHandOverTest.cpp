/*
 * Checks how documents and host parameter values reach the state the engine plays. Both are handed
 * in first, with setState and setParameterValue, and show in liveState only after takeOverState,
 * the step these tests call in place of running an audio block. Reading the "engine" state back is
 * a second view: it already includes what is still waiting, so many tests compare it with
 * liveState before and after a take-over. The rest covers values that are refused, clamped or
 * queued, such as window notes and the preview flag.
 */
#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "RotanovaEngine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rotanova {
namespace {

// The "engine" state travels as base64 text, so a document written out in a test has to be encoded
// before setState accepts it.
std::string engineValue(const std::string& document) { return base64Encode(document); }

// Decodes what a host would save, so tests can search for plain lines such as "channel 9". It
// needs no take-over first and so also shows values still waiting.
std::string publishedDocument(const RotanovaEngine& engine) { return base64Decode(engine.getState("engine").c_str()); }

class StateHandOver : public ::testing::Test {
protected:
    // One ring: hits 4 over 16 steps, rotation 5, from the host pattern with a played list.
    void loadRing(const std::string& ringItems)
    {
        // The version line has to come first. The take-over below is what brings the ring into
        // liveState; before it, the count would still be that of the default sixteen rings.
        engine->setState("engine", engineValue("rotanova 1\nring " + ringItems + "\n").c_str());
        engine->takeOverState();
        ASSERT_EQ(engine->liveState().ringCount, 1);
    }
    // Reads the live state, so a value that was only set does not show here. The reference belongs
    // to the current engine and dangles once a test replaces that engine.
    const Ring& ring() const { return engine->liveState().rings[0]; }
    void setAndTakeOver(uint32_t index, float value)
    {
        engine->setParameterValue(index, value);
        engine->takeOverState();
    }

    // GoogleTest builds a new fixture for each test, so each starts from the default document.
    // Tests that loop over cases replace the engine themselves.
    std::unique_ptr<RotanovaEngine> engine = std::make_unique<RotanovaEngine>();
};

TEST_F(StateHandOver, StepsClampHitsAndRotationAndClearThePattern)
{
    loadRing("hits=4 steps=16 rotation=5 fromPattern=1 played=x..x");
    // Three steps leave room for 3 hits and rotations 0 to 2, so hits go from 4 to 3 and rotation
    // from 5 to 2. The played list no longer fits the ring and is emptied, together with its
    // pattern mark.
    setAndTakeOver(kFirstRingParameter + kRingSteps, 3.0f);
    EXPECT_EQ(ring().steps, 3);
    EXPECT_EQ(ring().hits, 3);
    EXPECT_EQ(ring().rotation, 2);
    EXPECT_EQ(ring().playedCount, 0);
    EXPECT_EQ(ring().fromPattern, 0);
}

TEST_F(StateHandOver, RotationTurnsThePlayedList)
{
    loadRing("hits=2 steps=16 rotation=0 fromPattern=1 played=x..x");
    // The list turns over its own four entries, not over the ring's sixteen steps: x..x moved two
    // places is .xx. and the length stays 4.
    setAndTakeOver(kFirstRingParameter + kRingRotation, 2.0f);
    ASSERT_EQ(ring().playedCount, 4);
    EXPECT_EQ(ring().played[0], 0);
    EXPECT_EQ(ring().played[1], 1);
    EXPECT_EQ(ring().played[2], 1);
    EXPECT_EQ(ring().played[3], 0);
    EXPECT_EQ(ring().rotation, 2);
    EXPECT_EQ(ring().fromPattern, 0);

    // Rotation stops at steps - 1 = 15. Wrapping round would give 70 mod 16 = 6 instead.
    setAndTakeOver(kFirstRingParameter + kRingRotation, 70.0f);
    EXPECT_EQ(ring().rotation, 15);
}

// One row: the parameter to set, the value the host sends, the field to look at by its fieldOf
// name, and what that field must hold afterwards.
struct ParameterCase {
    uint32_t index;
    float value;
    const char* what;
    double expected;
};

// Reads integer and fractional fields alike as double, so one table can check them all. Ring
// fields come from the first ring only.
double fieldOf(const EngineState& s, const char* what)
{
    const Ring& r = s.rings[0];
    // Makes the comparisons below compare text; two const char pointers would compare addresses.
    const std::string w = what;
    if (w == "channel")
        return s.channel;
    if (w == "swing")
        return s.swing;
    if (w == "hits")
        return r.hits;
    if (w == "steps")
        return r.steps;
    if (w == "velocity")
        return r.velocity;
    if (w == "chance")
        return r.chance;
    if (w == "muted")
        return r.muted;
    if (w == "fromPattern")
        return r.fromPattern;
    // Without this failure a misspelt name would return 0 and pass in every row that expects 0.
    ADD_FAILURE() << "unknown field " << what;
    return 0;
}

TEST_F(StateHandOver, ParameterValuesAreRoundedAndClamped)
{
    const uint32_t ring1 = kFirstRingParameter;
    // Values are rounded first, halves upward, then clamped: 0.4 rounds to 0 and becomes channel
    // 1, 2.5 becomes 3, 16.6 rounds to 17 and becomes 16. Hits stop at the ring's 16 steps.
    // Velocity 0.25 is exact both as float and as double, so it can be compared directly. The last
    // row shows that a new velocity clears the pattern mark.
    const ParameterCase cases[] = {
        {kParamChannel, 0.4f, "channel", 1},
        {kParamChannel, 16.6f, "channel", 16},
        {kParamChannel, 2.5f, "channel", 3},
        {kParamSwing, 0.7f, "swing", 0.5},
        {kParamSwing, -0.2f, "swing", 0.0},
        {ring1 + kRingHits, 9.5f, "hits", 10},
        {ring1 + kRingHits, 40.0f, "hits", 16},
        {ring1 + kRingVelocity, 1.5f, "velocity", 1.0},
        {ring1 + kRingVelocity, 0.25f, "velocity", 0.25},
        {ring1 + kRingChance, -1.0f, "chance", 0.0},
        {ring1 + kRingMute, 0.5f, "muted", 1},
        {ring1 + kRingMute, 0.5f, "fromPattern", 1},
        {ring1 + kRingMute, 0.49f, "muted", 0},
        {ring1 + kRingVelocity, 0.3f, "fromPattern", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value << " -> " << c.what);
        // Host values outlast a new document, so reusing the engine would carry one row's
        // parameters into the next.
        engine = std::make_unique<RotanovaEngine>();
        loadRing("hits=4 steps=16 fromPattern=1 muted=1");
        setAndTakeOver(c.index, c.value);
        EXPECT_DOUBLE_EQ(fieldOf(engine->liveState(), c.what), c.expected);
    }
}

TEST_F(StateHandOver, ParameterOfARingNotInUseChangesNothingUntilTheNextDocument)
{
    std::string twelve = "rotanova 1\n";
    for (int i = 0; i < 12; ++i)
        twelve += "ring hits=3\n";
    engine->setState("engine", engineValue(twelve).c_str());
    engine->takeOverState();

    // Each ring has six parameters in a row, so ring 16 begins 15 × 6 = 90 places after ring 1.
    const uint32_t ring16Hits = kFirstRingParameter + 6 * 15 + kRingHits;
    const std::string before = publishedDocument(*engine);
    setAndTakeOver(ring16Hits, 7.0f);
    EXPECT_EQ(engine->liveState().ringCount, 12);
    EXPECT_EQ(engine->parameterValue(ring16Hits), 7.0f) << "the host keeps the value it set";
    EXPECT_EQ(publishedDocument(*engine), before);

    // The same text again, yet it counts as a new document: rings 13 to 16 are still absent from
    // it, and their parameters return to the values of an unused ring. The 7 set above is gone.
    engine->setState("engine", engineValue(twelve).c_str());
    engine->takeOverState();
    for (int r = 12; r < 16; ++r) {
        const uint32_t base = kFirstRingParameter + 6 * r;
        const float expected[6] = {0, 16, 0, 1, 1, 0};
        for (uint32_t k = 0; k < 6; ++k)
            EXPECT_EQ(engine->parameterValue(base + k), expected[k]) << "ring " << r + 1 << " field " << k;
    }
}

// Hosts restore their parameter values and the plug-in's document in either order, and
// a document saved before a host change holds the old values: the host's stand.
TEST_F(StateHandOver, HostValuesStandOverTheDocumentWhicheverComesFirst)
{
    // Channel 4 and hits 5 differ from the host's 9 and 3, so each check shows which side won. The
    // second ring's hits have no host value and must stay 2.
    const std::string older = engineValue("rotanova 1\nchannel 4\nring hits=5\nring hits=2\n");
    const uint32_t ring1Hits = kFirstRingParameter + kRingHits;
    const uint32_t ring2Mute = kFirstRingParameter + 6 + kRingMute;
    for (const bool parametersFirst : {true, false}) {
        for (const bool blockBetween : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (parametersFirst ? "parameters, then the document" : "the document, then parameters")
                         << (blockBetween ? ", a block between" : ""));
            engine = std::make_unique<RotanovaEngine>();
            auto setParameters = [&] {
                engine->setParameterValue(kParamChannel, 9.0f);
                engine->setParameterValue(ring1Hits, 3.0f);
                engine->setParameterValue(ring2Mute, 1.0f);
            };
            if (parametersFirst)
                setParameters();
            else
                engine->setState("engine", older.c_str());
            // With a block between, the first half is already live when the second arrives;
            // without one, a single take-over has to settle both.
            if (blockBetween)
                engine->takeOverState();
            if (parametersFirst)
                engine->setState("engine", older.c_str());
            else
                setParameters();

            // Read before the final take-over, so the host's values must already be merged into
            // the text here.
            const std::string saved = publishedDocument(*engine);
            EXPECT_NE(saved.find("channel 9\n"), std::string::npos) << "state read before the block:\n" << saved;
            // The space after the number keeps hits=3 from also matching hits=30.
            EXPECT_NE(saved.find("ring note=36 hits=3 "), std::string::npos) << saved;

            // The second call has nothing new to take and must not bring the document's older
            // values back.
            engine->takeOverState();
            engine->takeOverState();
            EXPECT_EQ(engine->liveState().channel, 9);
            EXPECT_EQ(engine->liveState().rings[0].hits, 3);
            EXPECT_EQ(engine->liveState().rings[1].muted, 1);
            EXPECT_EQ(engine->liveState().rings[1].hits, 2) << "what no parameter set is the document's";
            EXPECT_EQ(engine->parameterValue(ring1Hits), 3.0f);
            // The text read while values were waiting and the text read after applying them must
            // be identical, or a save would depend on its timing.
            EXPECT_EQ(publishedDocument(*engine), saved);
        }
    }
}

TEST_F(StateHandOver, StateReadHoldsAHostValueNoBlockHasApplied)
{
    engine->setParameterValue(kFirstRingParameter + kRingHits, 3.0f);
    // Twelve places on is the third ring, rings[2] below.
    engine->setParameterValue(kFirstRingParameter + 12 + kRingMute, 1.0f);
    const std::string saved = publishedDocument(*engine);
    EXPECT_NE(saved.find("ring note=36 hits=3 "), std::string::npos) << saved;
    EXPECT_EQ(engine->liveState().rings[0].hits, 4) << "the audio thread has not run";

    // Read back into a new instance, the document alone plays the change.
    RotanovaEngine reloaded;
    // The new instance receives no parameters, so the changed hits and mute can come only from the
    // saved text.
    reloaded.setState("engine", engineValue(saved).c_str());
    reloaded.takeOverState();
    EXPECT_EQ(reloaded.liveState().rings[0].hits, 3);
    EXPECT_EQ(reloaded.liveState().rings[2].muted, 1);
}

// A document whose fields the host's values already show keeps what those parameters
// would clear (the page sends both, and its pattern must survive): values are compared
// after rounding and clamping, and as the floats a host holds.
TEST_F(StateHandOver, HostValuesTheDocumentAlreadyShowsLeaveItsPatternAlone)
{
    // Each value ends up equal to the document's: 40 hits clamp to 16, 16.4 steps round to 16,
    // rotation 70 clamps to 15. 0.7f is about 0.69999999, so it equals the document's 0.7 only
    // when both are compared as floats.
    const struct {
        uint32_t slot;
        float value;
    } cases[] = {
        {kRingHits, 16.0f},    {kRingHits, 40.0f},  {kRingSteps, 16.0f},    {kRingSteps, 16.4f},
        {kRingVelocity, 0.7f}, {kRingChance, 0.3f}, {kRingRotation, 70.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " value " << c.value);
        engine = std::make_unique<RotanovaEngine>();
        engine->setParameterValue(kFirstRingParameter + c.slot, c.value);
        engine->setState("engine",
                         engineValue("rotanova 1\nring hits=16 steps=16 rotation=15 velocity=0.7 chance=0.3 "
                                     "fromPattern=1 played=x..x\n")
                             .c_str());
        engine->takeOverState();
        EXPECT_EQ(ring().fromPattern, 1);
        EXPECT_EQ(ring().playedCount, 4);
        // An exact comparison: writing the host's float into the ring would leave about 0.69999999
        // here.
        EXPECT_EQ(ring().velocity, 0.7);
    }
}

TEST_F(StateHandOver, StateReadReturnsANewDocumentBeforeAnyBlock)
{
    engine->setState("engine", engineValue("rotanova 1\nchannel 7\nring note=50 hits=3\n").c_str());
    const std::string published = publishedDocument(*engine);
    EXPECT_NE(published.find("channel 7\n"), std::string::npos);
    EXPECT_NE(published.find("ring note=50 hits=3 "), std::string::npos);
    EXPECT_EQ(engine->liveState().channel, 1) << "the audio thread has not taken it yet";
}

TEST_F(StateHandOver, RejectedDocumentChangesNothing)
{
    const std::string before = engine->getState("engine");
    const char* rejected[] = {"", "not a document", "cm90YW5vdmEgMg==" /* "rotanova 2" */, nullptr};
    for (const char* value : rejected) {
        engine->setState("engine", value);
        // A refused value must not be left waiting either, so the take-over runs before the state
        // read, the live rings and the parameter are checked.
        engine->takeOverState();
        EXPECT_EQ(engine->getState("engine"), before);
        EXPECT_EQ(engine->liveState().ringCount, 16);
        EXPECT_EQ(engine->parameterValue(kFirstRingParameter), 4.0f);
    }
}

TEST_F(StateHandOver, ParameterChangesArePublishedToStateRead)
{
    setAndTakeOver(kFirstRingParameter + kRingHits, 8.0f);
    EXPECT_NE(publishedDocument(*engine).find("ring note=36 hits=8 "), std::string::npos);
}

TEST_F(StateHandOver, PendingDocumentIsNotOverwrittenByAnOlderPublish)
{
    // The audio thread applies a parameter while a newer document is waiting: what
    // state read returns must stay the newer document.
    engine->setParameterValue(kFirstRingParameter + kRingHits, 8.0f);
    // From here the state read holds hits 8 with the default channel 1, the older text that must
    // not return once channel 12 has been set.
    engine->takeOverState();
    engine->setState("engine", engineValue("rotanova 1\nchannel 12\n").c_str());
    engine->setParameterValue(kParamSwing, 0.25f);
    engine->takeOverState();
    EXPECT_NE(publishedDocument(*engine).find("channel 12\n"), std::string::npos);
}

TEST_F(StateHandOver, OutputsAndUnknownIndicesIgnoreWrites)
{
    engine->setParameterValue(kParamPlayhead, 5.0f);
    engine->setParameterValue(kParamRunning, 2.0f);
    // Ring parameters run from 4 to 99, sixteen rings of six, so 100 is the first index past them.
    // It reads as 0, while the two outputs keep the values of an engine that is not running.
    engine->setParameterValue(100, 1.0f);
    engine->takeOverState();
    EXPECT_EQ(engine->parameterValue(kParamPlayhead), -1.0f);
    EXPECT_EQ(engine->parameterValue(kParamRunning), 0.0f);
    EXPECT_EQ(engine->parameterValue(100), 0.0f);
}

TEST_F(StateHandOver, UiStateIsStoredUnchangedAndOtherKeysReadEmpty)
{
    engine->setState("ui", "eyJ2ZXJzaW9uIjoxfQ==");
    EXPECT_EQ(engine->getState("ui"), "eyJ2ZXJzaW9uIjoxfQ==");
    // Notes and preview are commands: they act when set and read back as empty text, as do an
    // unknown key and a missing one.
    engine->setState("note", "60 100");
    engine->setState("preview", "1");
    EXPECT_EQ(engine->getState("note"), "");
    EXPECT_EQ(engine->getState("preview"), "");
    EXPECT_EQ(engine->getState("other"), "");
    EXPECT_EQ(engine->getState(nullptr), "");
}

TEST_F(StateHandOver, PreviewFlagFollowsTheFirstCharacter)
{
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"10", true}, {"", false}, {nullptr, false}, {" 1", false}};
    for (const auto& c : cases) {
        // Switched on before each case, so the cases expecting off prove that the value clears the
        // flag.
        engine->setState("preview", "1");
        engine->setState("preview", c.value);
        EXPECT_EQ(engine->previewRequested(), c.on) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(StateHandOver, NoteValuesAreReadAsTwoIntegers)
{
    // A velocity out of range is clamped to 0 to 127, but a note out of range drops the whole
    // entry. Numbers too large for an integer follow the same rule: as velocity they give 127, as
    // note nothing is queued. Leading spaces and tabs are skipped, unlike in the preview value.
    const struct {
        const char* value;
        bool queued;
        int note, velocity;
    } cases[] = {
        {"60 100", true, 60, 100},
        {"60 0", true, 60, 0},
        {"60 300", true, 60, 127},
        {"60 -4", true, 60, 0},
        {"  61\t90", true, 61, 90},
        {"-1 100", false, 0, 0},
        {"128 1", false, 0, 0},
        {"60", false, 0, 0},
        {"", false, 0, 0},
        {"x 60", false, 0, 0},
        {"99999999999999999999 1", false, 0, 0},
        {"60 99999999999999999999", true, 60, 127},
        {nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        engine = std::make_unique<RotanovaEngine>();
        engine->setState("note", c.value);
        const WindowNoteQueue& queue = engine->windowNotes();
        // Stops the test before peek could read an entry that was never queued.
        ASSERT_EQ(queue.unread(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(queue.peek(0).note, c.note);
            EXPECT_EQ(queue.peek(0).velocity, c.velocity);
        }
    }
}

TEST_F(StateHandOver, SixtyFifthNoteBetweenTwoBlocksIsDropped)
{
    // No block runs, so nothing empties the queue. Note 64 is a valid note and is lost only
    // because 64 entries are waiting; the oldest ones stay, in order.
    for (int i = 0; i < 65; ++i)
        engine->setState("note", (std::to_string(i) + " 100").c_str());
    const WindowNoteQueue& queue = engine->windowNotes();
    ASSERT_EQ(queue.unread(), 64u);
    EXPECT_EQ(queue.peek(0).note, 0);
    EXPECT_EQ(queue.peek(63).note, 63);
}

TEST(InstanceSeed, InstancesCreatedTogetherGetDifferentSeeds)
{
    auto a = std::make_unique<RotanovaEngine>();
    auto b = std::make_unique<RotanovaEngine>();
    auto c = std::make_unique<RotanovaEngine>();
    EXPECT_NE(a->randomState(), b->randomState());
    EXPECT_NE(b->randomState(), c->randomState());
    // The third pair needs its own check: seeds alternating between two values would pass the
    // first two.
    EXPECT_NE(a->randomState(), c->randomState());
}

} // namespace
} // namespace rotanova
