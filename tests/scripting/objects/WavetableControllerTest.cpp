// The "WavetableController" object: the resynthesis options a script sets and reads, the
// cycle functions of the post-processing steps and the steps' values, the source audio it
// hands the generator, resynthesis on request, the kwt and WAV exports, the cache folder and
// the error callback; and the handle without a wavetable generator.

#include "../api/ScriptApiTestHelpers.h"
#include "../../modules/generators/wavetable/WavetableTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/KillStateHandler.h"
#include "modules/generators/WavetableSynth.h"
#include "modules/generators/wavetable/WavetableBank.h"
#include "modules/modulators/LfoModulator.h"
#include "scripting/objects/ScriptWavetableController.h"
#include "resources/pools/PoolReference.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace kobu::test
{

using Controller = ScriptingObjects::ScriptWavetableController;

/** The script tree with a wavetable generator "Wavetable" in the root chain; onInit holds
    `wt`, its controller.
*/
class WavetableControllerTest : public ScriptApiObjectTest
{
protected:
    // The base fixture goes first because root and mc are used right after it, and the generator
    // is in the chain before compile() because onInit looks it up by name. A fatal failure in here
    // makes googletest skip the body of the test, so the tests can rely on a compiled script.
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        // The fixture keeps a plain pointer and never deletes the module itself, so synth may only
        // be used while the tree built by the base fixture exists. The name has to match the one
        // in the script below.
        synth = new WavetableSynth (&mc, "Wavetable", 8);
        root->getHandler()->add (synth, nullptr);
        mc.prepareToPlay (48000.0, 512);

        // errors is a var and not a const because the callback pushes into it and a test replaces
        // it with an empty array.
        setCallback (Callback::onInit, "var errors = [];\n"
                                       "const var wt = Synth.getWavetableController(\"Wavetable\");\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    void TearDown() override
    {
        // A load may still be queued or running when a test ends. Draining the thread first keeps
        // such a task from working on a generator that the base TearDown takes apart.
        waitForLoadingThread();
        ScriptProcessorTest::TearDown();
    }

    /** Runs on the sample-loading thread after every task queued there before it: whatever
        the generator had queued has finished when this returns.
    */
    void waitForLoadingThread()
    {
        // The flag is shared and both lambdas hold it by value: if the wait below runs out of
        // time, this function returns while the task is still queued, and a flag on the stack
        // would be gone when the task sets it.
        auto done = std::make_shared<std::atomic<bool>> (false);

        mc.getKillStateHandler().deferToThread (synth, [done] (Processor*)
        {
            done->store (true);
            return SafeFunctionCall::succeeded;
        }, KillStateHandler::TargetThread::SampleLoadingThread);

        // The message loop keeps running while waiting, so a task that depends on the message
        // thread can still finish. EXPECT reports a timeout but lets the caller go on, which
        // TearDown needs to reach the base class.
        EXPECT_TRUE (runMessageLoopUntil ("the sample-loading thread to run its tasks", [done] { return done->load(); }));
    }

    /** 64 sawtooth cycles of 2048 samples: the load cuts them without resynthesis. */
    void loadSawCycles (int numCycles = 64)
    {
        // The ramp starts each cycle at -1, passes 0 at sample 1024 and ends at 2 * 2047 / 2048 -
        // 1 = 0.999, so the jump back falls exactly on the cycle border.
        juce::AudioBuffer<float> audio (1, numCycles * 2048);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 2.0f * (float) (i % 2048) / 2048.0f - 1.0f);

        // The count is taken before the audio is handed over. Read afterwards, it could already
        // include this load, and the wait would then run into its timeout.
        const int before = synth->getNumFinishedLoads();
        synth->getAudioFileSlot()->setFromAudioBuffer (audio, 48000.0, {});
        ASSERT_TRUE (runMessageLoopUntil ("the wavetable load", [&] { return synth->getNumFinishedLoads() > before; }));
        // The counter only tells that a load ended, so the sounds are checked as well. A failed
        // ASSERT leaves this helper alone: the calling test is marked as failed but carries on.
        ASSERT_GT (synth->getNumSounds(), 0);
    }

    // Asks the controller anew at every call, so a test sees what the last setResynthesisOptions()
    // stored and not the text it passed in.
    juce::var options()     { return eval ("wt.getResynthesisOptions()"); }

    WavetableSynth* synth = nullptr;
    TemporaryFolder folder;
};

//==============================================================================
TEST_F (WavetableControllerTest, SetOptionsAreCompleteAndLimited)
{
    // One row is one call: set is pasted into the script as the argument, then key is looked up in
    // the options read back.
    struct Case
    {
        const char* set;
        const char* key;
        const char* expected;   // JSON of the value read back
    };

    // The NumCycles rows show three rules. A key left out reads -1, while a given -7 becomes 0; 3
    // goes up to the power of two 4; 600 is held at 512. An unknown PhaseMode falls back to the
    // default, and UseLoris reads false even when it was set to true.
    const Case cases[] =
    {
        { "{}",                                                     "PhaseMode",          "\"StaticPhase\"" },
        { "{\"PhaseMode\": \"Nonsense\"}",                          "PhaseMode",          "\"StaticPhase\"" },
        { "{\"PhaseMode\": \"DynamicPhase\"}",                      "PhaseMode",          "\"DynamicPhase\"" },
        { "{}",                                                     "MipMapSize",         "12" },
        { "{}",                                                     "CycleMultiplier",    "4" },
        { "{}",                                                     "UseTransientMode",   "true" },
        { "{}",                                                     "NumCycles",          "-1" },
        { "{\"NumCycles\": 3}",                                     "NumCycles",          "4" },
        { "{\"NumCycles\": 600}",                                   "NumCycles",          "512" },
        { "{\"NumCycles\": 0}",                                     "NumCycles",          "0" },
        { "{\"NumCycles\": -7}",                                    "NumCycles",          "0" },
        { "{\"NumCycles\": 64}",                                    "NumCycles",          "64" },
        { "{}",                                                     "ForceResynthesis",   "false" },
        { "{\"UseLoris\": true}",                                   "UseLoris",           "false" },
        { "{\"ReverseOrder\": true}",                               "ReverseOrder",       "true" },
        { "{}",                                                     "RemoveNoise",        "true" },
        { "{}",                                                     "RootNote",           "-1" },
        { "{\"RootNote\": 48}",                                     "RootNote",           "48" },
    };

    for (const auto& c : cases)
    {
        run (juce::String ("wt.setResynthesisOptions(") + c.set + ");");
        // Both sides are printed by the same JSON writer, so spacing does not matter but the type
        // does: the number 12 and the text "12" print differently.
        EXPECT_EQ (juce::JSON::toString (options()[c.key], true),
                   juce::JSON::toString (juce::JSON::fromString (c.expected), true)) << c.set << " " << c.key;
    }

    // The keys come in their fixed order.
    run ("wt.setResynthesisOptions({});");
    juce::StringArray keys;
    // The var is kept in a local because it holds the reference to the object; the loop below
    // walks the properties of that object, which has to stay alive until it ends.
    const auto all = options();
    ASSERT_NE (all.getDynamicObject(), nullptr);

    // A DynamicObject lists its properties in the order they were added, so the joined names also
    // pin down the order in which the controller writes them.
    for (const auto& p : all.getDynamicObject()->getProperties())
        keys.add (p.name.toString());

    EXPECT_EQ (keys.joinIntoString (","), "PhaseMode,MipMapSize,CycleMultiplier,UseTransientMode,NumCycles,ForceResynthesis,"
                                          "UseLoris,ReverseOrder,RemoveNoise,DenoiseSettings,RootNote");
}

TEST_F (WavetableControllerTest, DenoiseSettingsAreLimitedAndThresholdsReadOnlyAsPairs)
{
    struct Case
    {
        const char* denoise;
        const char* key;
        const char* expected;
    };

    // Both FFT orders are held at 6 or above, and 20 comes down to 15. A threshold pair is limited
    // to 0..1 and put in order with the larger value first: [0.2, 1.5] becomes 0.2 and 1.0 and
    // reads [1.0, 0.2]. A list of one or three values, or one with a NaN, gives the default pair,
    // even though an earlier row had stored another one.
    const Case cases[] =
    {
        { "5",                                          "SlowFFTOrder",           "13" },
        { "{}",                                         "FastFFTOrder",           "9" },
        { "{\"SlowFFTOrder\": 20}",                     "SlowFFTOrder",           "15" },
        { "{\"SlowFFTOrder\": 2}",                      "SlowFFTOrder",           "6" },
        { "{\"FastFFTOrder\": 5}",                      "FastFFTOrder",           "6" },
        { "{}",                                         "FreqResolution",         "500.0" },
        { "{}",                                         "TimeResolution",         "0.2" },
        { "{}",                                         "CalculateTransients",    "true" },
        { "{}",                                         "SlowTransientTreshold",  "[0.8, 0.7]" },
        { "{\"SlowTransientTreshold\": [0.2, 1.5]}",    "SlowTransientTreshold",  "[1.0, 0.2]" },
        { "{\"SlowTransientTreshold\": [0.5]}",         "SlowTransientTreshold",  "[0.8, 0.7]" },
        { "{\"FastTransientTreshold\": [0.1, 0.3, 0.5]}", "FastTransientTreshold", "[0.85, 0.75]" },
        { "{\"FastTransientTreshold\": [-1, 0.5]}",     "FastTransientTreshold",  "[0.5, 0.0]" },
        { "{\"FastTransientTreshold\": [Math.sqrt(-1), 0.5]}", "FastTransientTreshold", "[0.85, 0.75]" },
    };

    for (const auto& c : cases)
    {
        // The text is run as script and not parsed as JSON, which is what allows Math.sqrt(-1) in
        // a row: JSON has no way to write a NaN.
        run (juce::String ("wt.setResynthesisOptions({\"DenoiseSettings\": ") + c.denoise + "});");
        EXPECT_EQ (juce::JSON::toString (options()["DenoiseSettings"][c.key], true),
                   juce::JSON::toString (juce::JSON::fromString (c.expected), true)) << c.denoise << " " << c.key;
    }
}

TEST_F (WavetableControllerTest, SettingOptionsStartsNoResynthesisAndResynthesiseActsOnlyOnTheAudioSource)
{
    const int before = synth->getNumFinishedLoads();
    run ("wt.setResynthesisOptions({\"NumCycles\": 8});");
    run ("wt.resynthesise();");   // nothing is loaded: no audio source
    // An unchanged counter proves something only after the loading thread has worked off its
    // queue; a load started by mistake would otherwise still be pending at the check.
    waitForLoadingThread();
    EXPECT_EQ (synth->getNumFinishedLoads(), before);

    // A bank table loaded: nothing either.
    juce::ValueTree bankTable ("wavetableData");
    bankTable.appendChild (makeWavetableChild (4, 2048, 60, 0, 127), nullptr);
    // Loading a tree directly does not move the counter of finished loads, so before stays the
    // right value to compare with after this step too.
    ASSERT_TRUE (synth->loadWavetablesFromTree (bankTable).wasOk());
    // Sets the index alone, so that the generator counts as playing a bank table. resynthesise()
    // has to tell this state from the audio source and leave the table alone.
    synth->setLoadedBankIndexWithoutLoading (3);
    run ("wt.resynthesise();");
    waitForLoadingThread();
    EXPECT_EQ (synth->getNumFinishedLoads(), before);

    // From the audio source: the load runs again with the current options.
    loadSawCycles();
    // loadSawCycles() has added a load of its own, so the count is taken anew here; compared with
    // before, the wait would be over at once.
    const int loaded = synth->getNumFinishedLoads();
    run ("wt.resynthesise();");
    ASSERT_TRUE (runMessageLoopUntil ("the second load", [&] { return synth->getNumFinishedLoads() > loaded; }));
    // The 8 was set at the start of the test, so the options outlast the bank table and both loads
    // from audio.
    EXPECT_EQ (synth->getResynthesisOptions().numCycles, 8);
}

//==============================================================================
TEST_F (WavetableControllerTest, CycleFunctionsReshapeOneCycle)
{
    // value goes straight to the function, without the range and table a step puts in front of it.
    // For Normalise it blends the gain: { 0.25, -0.5 } has the peak 0.5 and needs a gain of 2, so
    // 1.0 gives { 0.5, -1.0 } and 0.5 gives the gain 1.5, that is { 0.375, -0.75 }. Silence has no
    // peak to divide by and stays silent.
    struct Case
    {
        const char* type;
        double value;
        std::vector<float> input, expected;
    };

    // Phase reads ahead by value times n samples, rounded: 0.375 * 8 = 3, so output 0 is input 3,
    // the value 4. With 1.0 and four samples the offset 4 is held at 3. SampleAndHold holds for n
    // * value * 0.125 samples: 16 * 1.0 * 0.125 = 2 repeats each second sample once. Warp and Sync
    // stop at the last sample where FM1 wraps to the first, as their last outputs 3, 3 and 0 show.
    const Case cases[] =
    {
        { "Phase",          0.5,   { 1, 2, 3, 4 },              { 3, 4, 1, 2 } },
        { "Phase",          0.25,  { 1, 2, 3, 4 },              { 2, 3, 4, 1 } },
        { "Phase",          0.375, { 1, 2, 3, 4, 5, 6, 7, 8 },  { 4, 5, 6, 7, 8, 1, 2, 3 } },   // 3 exactly
        { "Phase",          0.625 / 4.0, { 1, 2, 3, 4 },        { 2, 3, 4, 1 } },                // 0.625 rounds to 1
        { "Phase",          1.0,   { 1, 2, 3, 4 },              { 4, 1, 2, 3 } },                // at most n - 1
        { "Clip",           0.5,   { -1, -0.25f, 0.25f, 1 },    { -0.5f, -0.25f, 0.25f, 0.5f } },
        { "Clip",           -0.995, { -1, 0.5f },               { -0.01f, 0.01f } },
        { "Fold",           0.25,  { 1, 0.5f, -1, 0 },          { 0.5f, 0.5f, -0.5f, 0 } },
        { "Tanh",           0.0,   { 0.5f, -0.5f },             { 0.5f, -0.5f } },
        { "Bitcrush",       0.99,  { 0.6f, -0.6f, 0.2f },       { 0.5f, -0.5f, 0.0f } },
        { "Bitcrush",       -0.01, { 0.6f, -0.6f },             { 0.6f, -0.6f } },               // a step of 0 changes nothing
        { "SampleAndHold",  0.5,   { 1, 2, 3, 4, 5, 6, 7, 8 },  { 1, 2, 3, 4, 5, 6, 7, 8 } },    // 8·0.5·0.125 = 0.5 → 0 → 1
        { "SampleAndHold",  1.0,   { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 },
                                   { 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15 } },
        { "Normalise",      1.0,   { 0.25f, -0.5f },            { 0.5f, -1.0f } },
        { "Normalise",      0.5,   { 0.25f, -0.5f },            { 0.375f, -0.75f } },
        { "Normalise",      1.0,   { 0, 0 },                    { 0, 0 } },
        { "Warp",           0.5,   { 0, 1, 2, 3 },              { 1, 2, 3, 3 } },                // the next sample weighs 1 - f
        { "Sync",           0.0,   { 0, 1, 2, 3 },              { 1, 2, 3, 3 } },
        { "FM1",            0.0,   { 0, 1, 2, 3 },              { 1, 2, 3, 0 } },                // reads wrap around
        { "Sin",            0.0,   { 0.5f, -1.0f },             { std::sin (0.5f), std::sin (-1.0f) } },
        { "Root",           1.0,   { 0, 0, 0, 0 },              { 0, 1, 0, -1 } },
    };

    for (const auto& c : cases)
    {
        // indexOf() gives -1 for a name that is not in the list, so a misspelt row fails here and
        // is not passed on as a type.
        const int type = Controller::getPostFXTypeNames().indexOf (c.type);
        ASSERT_GE (type, 0) << c.type;

        auto f = Controller::createCycleFunction (type);
        ASSERT_TRUE (f) << c.type;

        // The function overwrites the cycle in place, so it gets a copy and the row keeps its
        // input.
        auto data = c.input;
        f (data.data(), (int) data.size(), c.value);

        ASSERT_EQ (data.size(), c.expected.size());

        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_NEAR (data[i], c.expected[i], 1.0e-6f) << c.type << " " << c.value << " sample " << i;
    }

    // These two names have no function of their own. The result is an empty function object, which
    // callers have to test before calling it.
    for (auto* none : { "Identity", "Custom" })
        EXPECT_FALSE (Controller::createCycleFunction (Controller::getPostFXTypeNames().indexOf (none))) << none;
}

TEST_F (WavetableControllerTest, ResamplingFunctionsStayInsideShortAndExtremeCycles)
{
    for (const auto* type : { "Warp", "Sync", "FM1", "FM2", "FM3", "FM4", "Phase", "SampleAndHold" })
    {
        auto f = Controller::createCycleFunction (Controller::getPostFXTypeNames().indexOf (type));

        // The huge values of either sign push a computed read position far outside the cycle, 0.37
        // lands between two samples, and a cycle of one sample has no neighbour to mix with.
        for (double v : { -1.0e9, -1.0, 0.0, 0.37, 1.0, 1.0e9 })
        {
            for (int n : { 1, 2, 3, 64 })
            {
                std::vector<float> data ((size_t) n);

                // Each sample holds its own index, so the permitted outputs are exactly 0 to n -
                // 1. A read past the end or weights that do not add up to 1 would most likely
                // leave that range, and a NaN fails both comparisons.
                for (int i = 0; i < n; ++i)
                    data[(size_t) i] = (float) i;

                f (data.data(), n, v);

                // Every output is one of the input samples or a mix of two.
                for (auto x : data)
                    EXPECT_TRUE (x >= -1.0e-3f && x <= (float) (n - 1) + 1.0e-3f) << type << " " << v << " n " << n << ": " << x;
            }
        }
    }
}

TEST_F (WavetableControllerTest, StepsReadTypeRangeAndTable)
{
    // A table of a module in the tree; its curve shapes the position before the range.
    auto* lfo = new LfoModulator (&mc, "Curve", Modulation::Gain);
    // The module has to be in the tree before the steps are made, because a step finds its table
    // by the name of the module, here "Curve".
    sine->getGainChain()->getHandler()->add (lfo, nullptr);
    auto* table = dynamic_cast<SampleLookupTable*> (lfo->getTable (0));
    ASSERT_NE (table, nullptr);

    auto list = juce::JSON::parse (R"([
        { "Type": "Phase", "min": 0.0, "max": 10.0, "stepSize": 1.0 },
        { "Type": "Nonsense" },
        { "Type": "Custom" },
        { "Type": "Fold", "TableProcessor": "Curve", "TableIndex": 0 },
        { "Type": "Fold", "TableProcessor": "Curve", "TableIndex": 5 },
        { "Type": "Fold", "TableProcessor": "Nobody", "TableIndex": 0 },
        "not an object"
    ])");

    // Each entry yields a step, also those that cannot be read, so the index of a step is the
    // index of its entry in the list.
    const auto steps = Controller::createPostFXSteps (list, root.get());
    ASSERT_EQ (steps.size(), (size_t) 7);

    EXPECT_TRUE (steps[0].function);
    // No table is set here, so the position goes straight into the range: 0.75 of 0..10 is 7.5,
    // which lies between two steps of 1 and reads as 7, not 8.
    EXPECT_DOUBLE_EQ (steps[0].getValue (0.75), 7.0);
    EXPECT_FALSE (steps[1].function);
    EXPECT_FALSE (steps[2].function);
    // The pointers are compared, not the contents: the step refers to the table of the module
    // itself and not to a copy. A wrong index or an unknown module leaves the table null but the
    // step in the list.
    EXPECT_EQ (steps[3].table.get(), table);
    EXPECT_EQ (steps[4].table, nullptr);
    EXPECT_EQ (steps[5].table, nullptr);
    EXPECT_FALSE (steps[6].function);
    // A step that could not be read keeps the plain range 0..1 and returns the position unchanged.
    EXPECT_DOUBLE_EQ (steps[6].getValue (0.5), 0.5);

    EXPECT_TRUE (Controller::createPostFXSteps (juce::var (5), root.get()).empty());
}

TEST_F (WavetableControllerTest, PostFXStepsRenderTheTablesAgain)
{
    loadSawCycles();

    juce::AudioBuffer<float> before;
    int length = 0;
    // length is the size of one cycle, while the buffer holds all cycles of the first sound one
    // after the other.
    ASSERT_TRUE (synth->getFirstSoundCycles (before, length));

    // Half a cycle of phase for every cycle: the first table turns by half its length.
    run ("wt.setPostFXProcessors([{ \"Type\": \"Phase\", \"min\": 0.5, \"max\": 0.5000001, \"stepSize\": 0 }]);");
    // The tables are rendered on the loading thread, so the new ones are there only after this
    // wait. The range is almost empty on purpose: whatever position a cycle has, its value is
    // about 0.5, which turns 2048 samples by 1024.
    waitForLoadingThread();

    juce::AudioBuffer<float> after;
    int lengthAfter = 0;
    ASSERT_TRUE (synth->getFirstSoundCycles (after, lengthAfter));
    // The loops below index both buffers with the same length, so a changed size has to stop the
    // test before them.
    ASSERT_EQ (lengthAfter, length);
    ASSERT_EQ (after.getNumSamples(), before.getNumSamples());

    const auto* a = before.getReadPointer (0);
    const auto* b = after.getReadPointer (0);
    float largest = 0.0f;

    // Sample 0 of the turned cycle is compared with sample 1024 of the old one, and from 1024 on
    // the modulo takes the index back to the start of the cycle.
    for (int i = 0; i < length; ++i)
        largest = juce::jmax (largest, std::abs (b[i] - a[(i + length / 2) % length]));

    EXPECT_LT (largest, 1.0e-3f);

    // An empty list renders the cycles as they were.
    run ("wt.setPostFXProcessors([]);");
    waitForLoadingThread();
    // The old cycles must come back here. If the steps worked on the tables rendered last and not
    // on the cycles underneath, an empty list would leave the half turn in place.
    ASSERT_TRUE (synth->getFirstSoundCycles (after, lengthAfter));

    largest = 0.0f;

    // after has been filled a second time, so it is read through getSample(); the pointer b was
    // taken from its earlier contents.
    for (int i = 0; i < length; ++i)
        largest = juce::jmax (largest, std::abs (after.getSample (0, i) - a[i]));

    EXPECT_LT (largest, 1.0e-3f);
}

//==============================================================================
TEST_F (WavetableControllerTest, LoadDataHandsBuffersAndFilesToTheGenerator)
{
    auto* slot = synth->getAudioFileSlot();
    const int loads = synth->getNumFinishedLoads();

    struct Case
    {
        const char* call;
        int channels, samples;
        double rate;
        juce::Range<int> loop;
    };

    // Each buffer in a list becomes a channel and the number 4 is skipped. The length is that of
    // the last buffer, not the shortest or the longest: 600 after 800, but 900 after 300. A loop
    // whose end lies before its start, [100, 50], becomes the empty range at 100, which the third
    // call then keeps.
    const Case cases[] =
    {
        { "wt.loadData(Buffer.create(1000), 44100, [10, 500]);",                     1, 1000, 44100.0, { 10, 500 } },
        { "wt.loadData([Buffer.create(800), Buffer.create(600)], 48000, [100, 50]);", 2, 600, 48000.0, { 100, 100 } },
        // No loop range keeps the loop there is.
        { "wt.loadData([Buffer.create(300), 4, Buffer.create(900)], 22050, 7);",      2, 900, 22050.0, { 100, 100 } },
    };

    int expectedLoads = loads;

    for (const auto& c : cases)
    {
        run (c.call);
        ++expectedLoads;
        ASSERT_TRUE (runMessageLoopUntil ("the load of the new audio", [&] { return synth->getNumFinishedLoads() >= expectedLoads; }));

        // The loading thread may use the same buffer, so it is read under the data lock. The lock
        // ends with the loop body; held any longer, it would block the next loadData().
        const ReadWriteSpinLock::ScopedReadLock sl (slot->getDataLock());
        EXPECT_EQ (slot->getBuffer().getNumChannels(), c.channels) << c.call;
        EXPECT_EQ (slot->getBuffer().getNumSamples(), c.samples) << c.call;
        EXPECT_EQ (slot->getSampleRate(), c.rate) << c.call;
        EXPECT_EQ (slot->getLoopRange(), c.loop) << c.call;
        // Handing over audio also makes the audio source the current one, which is the state
        // resynthesise() asks for.
        EXPECT_EQ (synth->getLoadedBankIndex(), WavetableSynth::resynthesisIndex);
    }

    // Sources that are none, and rates that are not positive numbers, change nothing.
    for (auto* call : { "wt.loadData(5, 44100, [0, 1]);", "wt.loadData([1, 2], 44100, 0);", "wt.loadData(\"x\", 44100, 0);",
                        "wt.loadData(Buffer.create(64), 0, 0);", "wt.loadData(Buffer.create(64), -48000, 0);",
                        "wt.loadData(Buffer.create(64), Math.sqrt(-1), 0);" })
    {
        run (call);
        const ReadWriteSpinLock::ScopedReadLock sl (slot->getDataLock());
        // 900 samples at 22050 are what the last valid call above left behind, so a rejected call
        // must have touched neither the buffer nor the rate.
        EXPECT_EQ (slot->getBuffer().getNumSamples(), 900) << call;
        EXPECT_EQ (slot->getSampleRate(), 22050.0) << call;
    }

    // Messages come first, as one of them may queue a load; the thread is drained after that, so
    // that such a load would be in the count below.
    dispatchPendingMessages();
    waitForLoadingThread();
    EXPECT_EQ (synth->getNumFinishedLoads(), expectedLoads);

    // A File object loads through the project's audio-file pool by its reference.
    const auto wavFile = folder.getChildFile ("source.wav");
    {
        // The inner block ends the life of the writer, which completes the WAV header and closes
        // the file. The script must not open it before that.
        juce::AudioBuffer<float> audio (1, 4096);
        audio.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (wavFile), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, 4096));
    }

    // The rate 0 that makes a Buffer invalid does not stop a File.
    run ("wt.loadData(FileSystem.fromAbsolutePath(\"" + wavFile.getFullPathName() + "\"), 0, 0);");
    ++expectedLoads;
    ASSERT_TRUE (runMessageLoopUntil ("the load of the file", [&] { return synth->getNumFinishedLoads() >= expectedLoads; }));

    // The slot must hold the reference the pool itself makes from this path, not merely the path
    // text, so the expected string is built in the same way.
    const PoolHelpers::Reference reference (&mc, wavFile.getFullPathName(), FileHandlerBase::AudioFiles);
    EXPECT_EQ (slot->toBase64String(), reference.getReferenceString());
    const ReadWriteSpinLock::ScopedReadLock sl (slot->getDataLock());
    EXPECT_EQ (slot->getBuffer().getNumSamples(), 4096);
}

TEST_F (WavetableControllerTest, LoadDataOfAnUnloadableFileEmptiesTheAudio)
{
    auto* slot = synth->getAudioFileSlot();
    const int loads = synth->getNumFinishedLoads();
    run ("wt.loadData(Buffer.create(512), 44100, 0);");
    // The slot is filled first, so that finding it empty at the end can only come from the damaged
    // file.
    ASSERT_TRUE (runMessageLoopUntil ("the load", [&] { return synth->getNumFinishedLoads() > loads; }));

    const auto damaged = folder.getChildFile ("damaged.wav");
    // The text starts like a WAV file but has no valid chunks behind it, so the file exists and
    // only reading it fails.
    ASSERT_TRUE (damaged.replaceWithText ("RIFF this is no audio"));
    run ("wt.loadData(FileSystem.fromAbsolutePath(\"" + damaged.getFullPathName() + "\"), 0, 0);");
    dispatchPendingMessages();

    const ReadWriteSpinLock::ScopedReadLock sl (slot->getDataLock());
    EXPECT_EQ (slot->getBuffer().getNumSamples(), 0);
    // The samples are gone, but the slot still names the file it was asked for.
    EXPECT_EQ (slot->toBase64String(), PoolHelpers::Reference (&mc, damaged.getFullPathName(), FileHandlerBase::AudioFiles).getReferenceString());
}

TEST_F (WavetableControllerTest, TheErrorCallbackHearsFailedResynthesesUntilTheHandleIsGone)
{
    run ("wt.setErrorHandler(function(message) { errors.push(message); });\n"
         "wt.setErrorHandler(5);\n"   // not a function: the handler stays
         "wt.setResynthesisOptions({});\n"
         "wt.loadData(Buffer.create(44100), 44100, 0);\n");   // silence has no pitch

    // The load fails on another thread and the message reaches the script later, so the test polls
    // the array; reading it straight after run() could find it empty.
    ASSERT_TRUE (runMessageLoopUntil ("the error callback", [&] { return (int) eval ("errors.length") > 0; }));
    EXPECT_EQ (eval ("errors[0]").toString(), "Cannot detect root pitch of this sample");

    // Once the handle is gone the generator's errors are dropped.
    const int loads = synth->getNumFinishedLoads();
    run ("errors = [];");
    ASSERT_TRUE (compile().r.wasOk());   // onInit makes a new handle, which set no options
    synth->getAudioFileSlot()->setFromAudioBuffer (juce::AudioBuffer<float> (1, 44100), 44100.0, {});
    ASSERT_TRUE (runMessageLoopUntil ("the second load", [&] { return synth->getNumFinishedLoads() > loads; }));
    // An error may still be on its way through the message loop or the script thread. Draining the
    // script thread on both sides of the messages gives a late callback the chance to show up
    // before the count is checked.
    waitForScriptThread();
    dispatchPendingMessages();
    waitForScriptThread();
    EXPECT_EQ ((int) eval ("errors.length"), 0);
}

//==============================================================================
TEST_F (WavetableControllerTest, SaveAsAudioFileWritesEveryCycleWithALoopOfOne)
{
    loadSawCycles();

    juce::AudioBuffer<float> cycles;
    int length = 0;
    ASSERT_TRUE (synth->getFirstSoundCycles (cycles, length));
    EXPECT_EQ (length, 2048);
    // All 64 cycles lie in one buffer, 64 * 2048 = 131072 samples, the same number the exported
    // file must have.
    EXPECT_EQ (cycles.getNumSamples(), 64 * 2048);

    // The folder "export" is not created here, so the export has to make missing parent folders
    // itself.
    const auto target = folder.getChildFile ("export/table.wav");
    run ("wt.saveAsAudioFile(FileSystem.fromAbsolutePath(\"" + target.getFullPathName() + "\"));");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (target), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 131072);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->metadataValues["Loop0Start"], "0");
    // The end of a WAV loop is its last sample and not the one after it: 0 to 2047 are 2048
    // samples, exactly one cycle.
    EXPECT_EQ (reader->metadataValues["Loop0End"], "2047");
    EXPECT_EQ (reader->metadataValues["NumSampleLoops"], "1");

    juce::AudioBuffer<float> read (1, 4096);
    reader->read (&read, 0, 4096, 0, true, false);

    // A step of 97 shares no factor with 2048, so the second cycle is probed at other places than
    // the first. One step of 24 bits is about 1.2e-7, well inside the tolerance of 1e-6.
    for (int i = 0; i < 4096; i += 97)
        EXPECT_NEAR (read.getSample (0, i), cycles.getSample (0, i), 1.0e-6f) << i;

    // An absolute path text names the file as well.
    const auto second = folder.getChildFile ("second.wav");
    run ("wt.saveAsAudioFile(\"" + second.getFullPathName() + "\");");
    EXPECT_TRUE (second.existsAsFile());
}

TEST_F (WavetableControllerTest, ExportsWithoutAWavetableLeaveTheTargetAlone)
{
    const auto wav = folder.getChildFile ("old.wav");
    const auto kwt = folder.getChildFile ("old.kwt");
    ASSERT_TRUE (wav.replaceWithText ("keep me"));
    ASSERT_TRUE (kwt.replaceWithText ("keep me too"));

    // Nothing has been loaded in this test, so there is no table to write. The exports must find
    // that out before they open or replace the target, or the old text would be lost.
    run ("wt.saveAsAudioFile(FileSystem.fromAbsolutePath(\"" + wav.getFullPathName() + "\"));");
    run ("wt.saveAsKwt(FileSystem.fromAbsolutePath(\"" + kwt.getFullPathName() + "\"));");
    run ("wt.saveAsKwt(\"" + kwt.getFullPathName() + "\");");   // only a File object is read

    EXPECT_EQ (wav.loadFileAsString(), "keep me");
    EXPECT_EQ (kwt.loadFileAsString(), "keep me too");
}

TEST_F (WavetableControllerTest, SaveAsKwtWritesTheCurrentTreeThatTheBankReaderReadsBack)
{
    loadSawCycles (16);

    const auto target = folder.getChildFile ("nested/folder/saw.kwt");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    // Puts a file in the way, to show that the export replaces the contents; text left in front of
    // the new data would keep the reader from accepting it.
    ASSERT_TRUE (target.replaceWithText ("an older file"));
    run ("wt.saveAsKwt(FileSystem.fromAbsolutePath(\"" + target.getFullPathName() + "\"));");

    juce::Result r = juce::Result::ok();
    const auto read = WavetableBank::readWavetableFile (target, r);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    // isEquivalentTo() compares types, properties and children in depth, which suits a tree built
    // anew from the file; == would ask whether both are the same tree.
    EXPECT_TRUE (read.isEquivalentTo (synth->getCurrentWavetableData()));

    // The file loads as a wavetable of its own.
    ASSERT_TRUE (synth->loadWavetablesFromTree (read).wasOk());
    EXPECT_GT (synth->getNumSounds(), 0);
}

TEST_F (WavetableControllerTest, TheCacheFolderIsSetAndItsTemporaryFilesCleared)
{
    const auto cache = folder.getChildFile ("cache");
    ASSERT_TRUE (cache.createDirectory().wasOk());

    // create() also makes missing parent folders, which is how "sub" comes into being.
    for (auto* name : { "a.tmp", "b.tmp", "keep.wav", "sub/c.tmp" })
        ASSERT_TRUE (cache.getChildFile (name).create().wasOk()) << name;

    const auto path = cache.getFullPathName();
    // With false as the second argument the call only sets the folder. The same path follows as a
    // File object with true, so both ways to name a folder are covered.
    run ("wt.setEnableResynthesisCache(\"" + path + "\", false);");
    EXPECT_EQ (synth->getResynthesisCacheFolder(), cache);
    EXPECT_TRUE (cache.getChildFile ("a.tmp").existsAsFile());

    run ("wt.setEnableResynthesisCache(FileSystem.fromAbsolutePath(\"" + path + "\"), true);");
    EXPECT_FALSE (cache.getChildFile ("a.tmp").existsAsFile());
    EXPECT_FALSE (cache.getChildFile ("b.tmp").existsAsFile());
    EXPECT_TRUE (cache.getChildFile ("keep.wav").existsAsFile());
    // Only files directly in the folder that end in .tmp are removed: other types stay, and
    // subfolders are not searched.
    EXPECT_TRUE (cache.getChildFile ("sub/c.tmp").existsAsFile());

    // A value that names no file clears the cache folder.
    run ("wt.setEnableResynthesisCache(\"relative/path\", true);");
    EXPECT_EQ (synth->getResynthesisCacheFolder(), juce::File());
}

//==============================================================================
TEST_F (WavetableControllerTest, AHandleWithoutAWavetableGeneratorDoesNothing)
{
    // "Sine" names a module that is no wavetable generator and "Nobody" names none at all. Both
    // must still give a handle whose methods can be called, not a script error in onInit.
    setCallback (Callback::onInit, "const var other = Synth.getWavetableController(\"Sine\");\n"
                                   "const var missing = Synth.getWavetableController(\"Nobody\");\n");
    ASSERT_TRUE (compile().r.wasOk());

    const auto before = synth->getResynthesisOptions();

    for (auto* handle : { "other", "missing" })
    {
        const juce::String h (handle);
        juce::String error;

        // Several arguments are of the wrong type on purpose, such as 0 for a file: without a
        // generator the call has to end quietly whatever it is given.
        for (const auto& call : { h + ".getResynthesisOptions()", h + ".setResynthesisOptions({\"NumCycles\": 8})", h + ".resynthesise()",
                                  h + ".saveAsKwt(0)", h + ".saveAsAudioFile(0)", h + ".setEnableResynthesisCache(0, true)",
                                  h + ".setErrorHandler(function(m) {})", h + ".loadData(Buffer.create(10), 44100, 0)",
                                  h + ".setPostFXProcessors([])" })
        {
            EXPECT_TRUE (eval (call, &error).isUndefined()) << call;
            EXPECT_TRUE (error.isEmpty()) << call << ": " << error;
        }
    }

    // The generator of the fixture is still in the tree while setResynthesisOptions() is called
    // with 8 cycles, so this shows that neither handle reached it by mistake.
    EXPECT_EQ (synth->getResynthesisOptions().toJSONText(), before.toJSONText());
}

} // namespace kobu::test
