// The modulation pickups: how a source's rate decides the reading (sample for sample, 8-sample
// ramps, or "Samplerate mismatch"), the slot choice, the target modes, connecting and
// disconnecting, the pitch display, the matrix node's combinations and the extra-modulation
// node's context and slot checks.

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/extra_mod.h"
#include "nodegraph/core/global_mod.h"
#include "nodegraph/core/matrix_mod.h"
#include "nodegraph/core/pitch_mod.h"

#include <limits>
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "support/MessageLoop.h"
#include "complexdata/ExternalDataHolder.h"
#include "complexdata/ModPlotterPropertyObject.h"
#include "complexdata/SimpleRingBuffer.h"
#include "NodeTestBuffer.h"
#include "PickupTestSource.h"

#include <gtest/gtest.h>

namespace vantra::pickup_tests
{

using node_tests::NodeTestBuffer;

// The reset comes after prepare, so the ramps start from the parameters as they are then. Tests
// that need a certain start value set the parameters before they call this. Without a voice
// handler the node runs as a single voice.
template <typename T>
void preparePickup (T& node, double rate, int blockSize, brel::Types::PolyHandler* voice = nullptr)
{
    node.prepare ({ rate, blockSize, 2, voice });
    node.reset();
}

/** A global_mod that writes its values into the first channel and passes them unchanged; its
    ramps start from "Value", 0 here.
*/
struct WritingGlobalMod
{
    // The order matters: the parameters come first because the final reset takes the ramp's start
    // from "Value", and the source is connected before prepare so that its rate is judged there.
    WritingGlobalMod (TestSource& s, double rate, int blockSize)
    {
        node.setProcessSignal (1.0);
        node.setMode (3.0);
        node.setValue (0.0);
        s.connect (node);
        preparePickup (node, rate, blockSize);
    }

    core::global_mod<1> node;
};

TEST (ModulationPickup, ASourceAtTheNetworkRateIsReadSampleForSample)
{
    NodePropertyRegistry::ScopedReference registry;
    // One slot with 64 values, as many as the block has samples.
    TestSource source (4, 1, 48000.0, 1, 64);
    source.fill (0, [] (int i) { return (double) i / 64.0; });

    WritingGlobalMod p (source, 48000.0, 64);
    // Relation 2 stands for equal rates; the next test expects 1 for a source at an eighth of the
    // rate.
    EXPECT_EQ (p.node.getRateRelation(), 2);

    NodeTestBuffer b (2, 64, 0.9f);
    b.processWith (p.node);
    // Compared without a tolerance, because at equal rates the values are taken over as they are,
    // with no ramp between them.
    EXPECT_EQ (b[0], source.slots[0].values);
    EXPECT_EQ (b[1], std::vector<float> (64, 0.9f)) << "only the first channel";
}

TEST (ModulationPickup, ASourceAtAnEighthIsReadAsRampsOfEightSamples)
{
    NodePropertyRegistry::ScopedReference registry;

    // 441 samples: 55 steps of 8 and one sample more, which holds the last value instead of
    // the audio that lay there.
    for (const int blockSize : { 64, 441 })
    {
        SCOPED_TRACE (blockSize);
        // 6000 Hz is an eighth of 48000 Hz. Blocks of 64 and 441 samples get 8 and 55 values.
        TestSource source (4, 1, 6000.0, 1, blockSize / 8);
        // Neighbouring values differ, so each step has a slope and a reading that is late by one
        // step would show.
        source.fill (0, [] (int i) { return i % 2 == 0 ? 0.8 : 0.2; });

        WritingGlobalMod p (source, 48000.0, blockSize);
        EXPECT_EQ (p.node.getRateRelation(), 1);

        // No ramp between 0 and 0.8 can give -5, so a sample that the node left out would stand
        // out.
        NodeTestBuffer b (1, blockSize, -5.0f);
        b.processWith (p.node);

        // The ramps are read back from the control values, which lay where the ramps go.
        float last = 0.0f;

        // A step starts at the previous target and approaches its own, which is reached only on
        // the first sample of the next step. Step 0 runs 0, 0.1, up to 0.7; step 1 starts at 0.8
        // and falls by 0.075 per sample towards 0.2.
        for (int step = 0; step < blockSize / 8; ++step)
        {
            const auto target = source.slots[0].values[(size_t) step];

            for (int k = 0; k < 8; ++k)
                ASSERT_NEAR (b[0][(size_t) (step * 8 + k)], last + (target - last) * (float) k / 8.0f, 1.0e-6f) << step << "/" << k;

            last = target;
        }

        // Runs only for 441, where sample 440 is left over. The last step, number 54, is even, so
        // the value held there is 0.8.
        for (int i = (blockSize / 8) * 8; i < blockSize; ++i)
            EXPECT_EQ (b[0][(size_t) i], last);
    }
}

TEST (ModulationPickup, AnyOtherRateFailsPrepareAndLeavesTheAudio)
{
    NodePropertyRegistry::ScopedReference registry;
    // 5000 Hz is neither the network's 48000 Hz nor its eighth, 6000 Hz, so no reading fits.
    TestSource source (4, 1, 5000.0, 1, 8);
    core::global_mod<1> node;
    node.setProcessSignal (1.0);
    source.connect (node);

    try
    {
        node.prepare ({ 48000.0, 64, 2 });
        FAIL() << "prepare should fail";
    }
    catch (const Error& e)
    {
        EXPECT_EQ (e.code, (int) Error::SampleRateDiffers);
        // The expected rate is the source's rate times 8, 5000 * 8 = 40000: the network rate at
        // which this source would be read as ramps.
        EXPECT_EQ (e.expected, 40000);
        EXPECT_EQ (e.actual, 48000);
        EXPECT_TRUE (e.toString().contains ("Samplerate mismatch"));
    }

    // After the failed prepare the node can still be processed and passes the audio, although
    // ProcessSignal is on.
    NodeTestBuffer b (1, 64, 0.3f);
    b.processWith (node);
    EXPECT_EQ (b[0], std::vector<float> (64, 0.3f));

    // The same through a network: the node shows the error and passes the audio.
    SourceModule module;
    module.sources.push_back (&source);
    DspNetwork network (juce::ValueTree ("Network"), &module);
    auto* n = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "g" }, { "FactoryPath", "core.global_mod" } }));
    ASSERT_NE (n, nullptr);
    n->getParameter ("ProcessSignal")->setValueSync (1.0);
    // Here prepare does not throw to the caller: the wrapper hands the error to the network's
    // error handler, where it is found under the node.
    n->prepare ({ 48000.0, 64, 2 });

    EXPECT_TRUE (network.getErrorHandler().getErrorText (n).contains ("Samplerate mismatch"));
    NodeTestBuffer c (1, 64, 0.3f);
    auto d = c.data();
    n->process (d);
    EXPECT_EQ (c[0], std::vector<float> (64, 0.3f));
}

TEST (ModulationPickup, IndexRoundsHalvesToEvenAndOutsideTheSlotsReadsNothing)
{
    NodePropertyRegistry::ScopedReference registry;
    core::global_mod<1> node;

    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The result is limited at
    // the top, where 100 becomes 64, and -0.6 rounds to -1; these are the two readings outside the
    // slots.
    const struct { double value; int index; } cases[] = {
        { 2.5, 2 }, { 3.5, 4 }, { 62.5, 62 }, { 63.5, 64 }, { -0.4, 0 }, { -0.6, -1 }, { 100.0, 64 },
    };

    for (const auto& c : cases)
    {
        node.setIndex (c.value);
        EXPECT_EQ (node.getIndex(), c.index) << c.value;
    }
}

TEST (ModulationPickup, TargetModesShapeTheValue)
{
    NodePropertyRegistry::ScopedReference registry;

    // Two rows check the limits. Gain with Value 0.5 gives 0.5 * 0.8 + 0.5 - 1 = -0.1, which is
    // held at 0. In the last Bipolar row an x above the midpoint would lift Value 1 further, and
    // the result is held at 1.
    const struct { int mode; double value, intensity; float x, expected; } cases[] = {
        { 1, 1.0, -1.0, 0.3f, 0.7f },      // Unipolar, Value 1, Intensity -1: 1 - x
        { 1, 1.0, -1.0, 0.9f, 0.1f },
        { 0, 0.5, 1.0, 0.8f, 0.0f },       // Gain, Value 0.5: V·I·x + V - I stays at or below 0
        { 0, 1.0, 1.0, 0.4f, 0.4f },       // Gain at the defaults passes x
        { 2, 0.3, 1.0, 0.5f, 0.3f },       // Bipolar, x 0.5 gives V
        { 2, 1.0, 1.0, 0.7f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", x " << c.x);

        TestSource source (4, 1, 6000.0, 1, 8);
        // A constant slot supplies constantValue for the whole block, so the slot's array need not
        // be filled.
        source.slots[0].constant = true;
        source.slots[0].constantValue = c.x;

        core::global_mod<1> node;
        // The shaping parameters are set before connecting and preparing, so that the first value
        // read is already shaped by them.
        node.setMode ((double) c.mode);
        node.setValue (c.value);
        node.setIntensity (c.intensity);
        source.connect (node);
        preparePickup (node, 48000.0, 64);

        NodeTestBuffer b (1, 64);
        b.processWith (node);

        double v = 0.0;
        // The value is sent even though ProcessSignal is off: that parameter decides only whether
        // the audio is written.
        ASSERT_TRUE (node.handleModulation (v));
        EXPECT_NEAR (v, c.expected, 1.0e-6);
        EXPECT_EQ (b[0], std::vector<float> (64, 0.0f)) << "ProcessSignal off: the audio is untouched";
    }
}

TEST (ModulationPickup, FramesChangeOnlyTheFirstSampleAndRampAtControlRate)
{
    NodePropertyRegistry::ScopedReference registry;
    TestSource source (4, 1, 6000.0, 1, 8);
    source.fill (0, [] (int) { return 1.0; });

    WritingGlobalMod p (source, 48000.0, 64);

    // Eight frames use up one control value, like one ramp step of a block. They give 0, 0.125, up
    // to 0.875; the target 1 itself would come with a ninth frame.
    for (int k = 0; k < 8; ++k)
    {
        span<2> frame { 5.0f, 5.0f };
        p.node.processFrame (frame);
        EXPECT_NEAR (frame[0], (float) k / 8.0f, 1.0e-6f);
        EXPECT_EQ (frame[1], 5.0f);
    }
}

TEST (ModulationPickup, WithoutASourceTheAudioStaysAndAfterADisconnectAgain)
{
    NodePropertyRegistry::ScopedReference registry;
    core::global_mod<1> node;
    // ProcessSignal is on, so the audio stays as it is only because there is no source to read.
    node.setProcessSignal (1.0);
    preparePickup (node, 48000.0, 64);

    NodeTestBuffer b (1, 64, 0.6f);
    b.processWith (node);
    EXPECT_EQ (b[0], std::vector<float> (64, 0.6f));

    TestSource source (4, 1, 6000.0, 1, 8);
    // The node was prepared before it had a source, so it must remember the network's rate and
    // compare it at connection time. No second prepare is needed.
    source.connect (node);
    EXPECT_TRUE (node.isValid()) << "a fitting source after prepare is taken at once";

    TestSource second (4, 1, 6000.0, 1, 8);
    second.fill (0, [] (int) { return 0.5; });
    // The first connection holds until it is undone. A later source of the same kind and hash does
    // not replace it.
    second.connect (node);
    EXPECT_EQ (node.getCurrentConnection().source, &source) << "a second source of the same hash is ignored";

    source.disconnect (node);
    EXPECT_FALSE (node.isValid());
    // The buffer was not processed since the first check, so it still holds 0.6 and can be used
    // again.
    b.processWith (node);
    EXPECT_EQ (b[0], std::vector<float> (64, 0.6f));

    // The source that was ignored above is accepted now that the place is free.
    second.connect (node);
    EXPECT_EQ (node.getCurrentConnection().source, &second);

    // This source has the same hash but kind 5 instead of 4, so both numbers have to match.
    TestSource otherKind (5, 1, 6000.0, 1, 8);
    otherKind.connect (node);
    EXPECT_EQ (node.getCurrentConnection().source, &second) << "another kind is ignored";
}

// A note-on reads the slot with its event; with an enabled voice handler the query is a
// polyphonic one and the voice's read position starts at the time stamp / 8, with a disabled one
// (which names voice 0) neither.
TEST (ModulationPickup, NoteOnsRestartTheVoiceAtTheTimeStamp)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled handler" : "disabled handler");
        TestSource source (4, 1, 6000.0, 1, 8);
        // The value at position i is 0.1 * i, so a voice's value tells from which position it was
        // read.
        source.fill (0, [] (int i) { return 0.1 * i; });

        core::global_mod<256> node;
        brel::Types::PolyHandler voice { enabled };
        source.connect (node);
        preparePickup (node, 48000.0, 64, &voice);
        // Preparing the node already queries the slot, without an event, so this check covers the
        // refresh before any note arrives.
        EXPECT_EQ (source.slots[0].lastQueryPolyphonic, enabled) << "a refresh asks as the handler is";

        voice.setVoiceIndex (7);
        kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
        // Time stamps count audio samples and the source has one value for 8 of them, so 40 / 8 =
        // 5 is the voice's first position and 0.1 * 5 = 0.5 its first value.
        on.setTimestamp (40);
        node.handleKobuEvent (on);

        // With the disabled handler the index 7 set above has no effect: voice 0 plays, from
        // position 0 and with the value 0.
        const int played = enabled ? 7 : 0;
        EXPECT_EQ (source.slots[0].lastQueryPolyphonic, enabled);
        EXPECT_EQ (node.getVoiceState (played).readPosition, enabled ? 5 : 0);
        EXPECT_FLOAT_EQ (node.getVoiceState (played).lastValue, enabled ? 0.5f : 0.0f);
        // A neighbouring voice must not be moved by voice 7's note.
        EXPECT_EQ (node.getVoiceState (6).readPosition, 0);

        double v = 0.0;
        ASSERT_TRUE (node.handleModulation (v));
        EXPECT_FLOAT_EQ ((float) v, enabled ? 0.5f : 0.0f);
        // Only the note-on hands its event to the slot. The queries made while preparing carry
        // none, so the count is exactly 1.
        EXPECT_EQ (source.slots[0].numQueriesWithEvent, 1);
    }
}

//==============================================================================
TEST (PitchPickup, PassesRatiosAndDrawsThemOverAnOctaveEachWay)
{
    NodePropertyRegistry::ScopedReference registry;
    TestSource source (5, 90001, 6000.0, 1, 8);
    source.slots[0].constant = true;
    // A ratio of 1 means no change of pitch, and it is drawn at half height.
    source.slots[0].constantValue = 1.0f;

    core::pitch_mod<1> node;
    source.connect (node);
    preparePickup (node, 48000.0, 64);

    NodeTestBuffer b (1, 64, 0.25f);
    b.processWith (node);
    EXPECT_EQ (b[0], std::vector<float> (64, 0.25f)) << "ProcessSignal off";

    double v = 0.0;
    ASSERT_TRUE (node.handleModulation (v));
    EXPECT_EQ (v, 1.0) << "the ratio itself, not its drawing";

    // Ratios that are none (nothing written, negative, infinite, not a number) at the bottom.
    float ratios[] = { 1.0f, 2.0f, 0.5f, 4.0f, 0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), 1.0f };
    // The height is log2 (ratio) / 2 + 0.5, so 0.5 gives 0, 1 gives 0.5 and 2 gives 1. It is not
    // limited at the top: a ratio of 4 gives 1.5. Ratios without a usable logarithm give 0.
    const float heights[] = { 0.5f, 1.0f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f };
    // The conversion overwrites the array it is given, so the ratios are gone afterwards.
    core::pitch_mod<1>::pitchRatiosToDisplayRange (ratios, 9);

    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (ratios[i], heights[i]) << i;

    // The display buffer is a modulation plot that keeps ratios; what is read for drawing is
    // the octave range (a ratio of 0, where nothing was written, at the bottom).
    kobu::SimpleRingBuffer::Ptr display = new kobu::SimpleRingBuffer();
    node.setExternalData (brel::ExternalData (display.get()), 0);
    // Handing the ring to the node is what turns it into a modulation plot, before any block is
    // processed.
    ASSERT_NE (dynamic_cast<kobu::ModPlotterPropertyObject*> (display->getPropertyObject()), nullptr);
    // Prepared again now that there is a display buffer, and before the blocks that fill it.
    node.prepare ({ 48000.0, 64, 2 });

    for (int i = 0; i < 4; ++i)
        b.processWith (node);

    juce::AudioSampleBuffer drawn;
    display->read (drawn);
    // The write index points behind the newest value. The check below makes sure that it is not 0,
    // where the newest value would lie at the end of the ring.
    const int last = display->getWriteIndex() - 1;
    ASSERT_GE (last, 0);
    EXPECT_FLOAT_EQ (display->getInternalBuffer().getSample (0, last), 1.0f) << "the ring keeps the ratio";
    // A read returns the whole ring with the oldest value first. The newest is therefore last, and
    // the first is one that the few blocks here did not reach.
    ASSERT_EQ (drawn.getNumSamples(), display->getRingBufferSize());
    EXPECT_FLOAT_EQ (drawn.getSample (0, drawn.getNumSamples() - 1), 0.5f) << "a ratio of 1 is drawn in the middle (the copy is in time order)";
    EXPECT_FLOAT_EQ (drawn.getSample (0, 0), 0.0f);

    // Connected again, the plot keeps its one transform.
    node.setExternalData (brel::ExternalData (display.get()), 0);
    // A transform applied twice would show here: 0.5 would be taken as a ratio again and drawn at
    // log2 (0.5) / 2 + 0.5 = 0.
    display->read (drawn);
    EXPECT_FLOAT_EQ (drawn.getSample (0, drawn.getNumSamples() - 1), 0.5f);

    // The kind is the same as the pitch chain's, so only the hash, 90002 instead of 90001, can
    // turn this source away.
    TestSource gainChain (5, 90002, 6000.0, 1, 8);
    core::pitch_mod<1> other;
    gainChain.connect (other);
    EXPECT_FALSE (other.isConnected()) << "the gain chain's hash is not the pitch chain's";
}

//==============================================================================
// The pitch pickup as a network makes it: its text, flags, parameter and registry entries, for
// one voice and for 256.
TEST (PitchPickup, TheNetworkNodeHasItsTextFlagsParameterAndRegistryEntries)
{
    NodePropertyRegistry::ScopedReference registry;
    TestSource source (5, 90001, 6000.0, 1, 8);
    SourceModule module;
    module.sources.push_back (&source);

    for (const bool poly : { false, true })
    {
        SCOPED_TRACE (poly ? "256 voices" : "1 voice");
        // Each pass makes its own network, and the network's polyphony and the node's are switched
        // together.
        DspNetwork network (juce::ValueTree ("Network"), &module, poly);
        auto* n = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (poly, juce::ValueTree ("Node", { { "ID", poly ? "p256" : "p1" }, { "FactoryPath", "core.pitch_mod" } })));
        ASSERT_NE (n, nullptr);
        EXPECT_EQ (n->getNodeDescription(), juce::String ("Picks up the pitch modulation signal from the parent sound generator"));
        EXPECT_EQ (n->isPolyphonic(), poly);
        // Pitch ratios go beyond 1, for example 2 for an octave up, so the output must not be
        // treated as a value from 0 to 1.
        EXPECT_FALSE (n->isNormalisedModulation());
        ASSERT_EQ (n->getNumParameters(), 1);

        // The single parameter is a switch, with the values 0 and 1 and a step of 1, and it is off
        // unless it is set.
        auto tree = n->getParameterTree (0);
        EXPECT_EQ (tree["ID"].toString(), juce::String ("ProcessSignal"));
        EXPECT_EQ ((double) tree["MinValue"], 0.0);
        EXPECT_EQ ((double) tree["MaxValue"], 1.0);
        EXPECT_EQ ((double) tree["StepSize"], 1.0);
        EXPECT_EQ ((double) tree["Value"], 0.0);
    }

    // The properties are looked up under the node's own id, without the "core." of its path, and
    // there is one entry for both voice counts.
    for (const auto* property : { "IsPolyphonic", "IsProcessingKobuEvent", "IsFixRuntimeTarget", "UseUnnormalisedModulation" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty ("pitch_mod", property)) << property;
}

//==============================================================================
struct MatrixFixture
{
    // Slot 0 carries the main value and slot 1 the aux value, both constant. The constructor
    // connects but does not prepare, so that a test can set the parameters in between.
    MatrixFixture (float mainValue, float auxValue = 0.0f)
        : source (4, 1, 6000.0, 2, 8)
    {
        for (int s = 0; s < 2; ++s)
        {
            source.slots[(size_t) s].constant = true;
            source.slots[(size_t) s].constantValue = s == 0 ? mainValue : auxValue;
        }

        source.connect (node);
    }

    void prepare()                      { preparePickup (node, 48000.0, 64); }

    // Runs one block and returns the modulation value that the node sends after it. The audio
    // result stays in the buffer passed in, which must therefore be read after this call.
    float process (NodeTestBuffer& b)
    {
        b.processWith (node);
        double v = 0.0;
        node.handleModulation (v);
        return (float) v;
    }

    // Declared before the node, so the node is destroyed first, while the source that it is
    // connected to still exists.
    TestSource source;
    core::matrix_mod<1> node;
};

TEST (MatrixModulator, AtItsDefaultsLeavesTheAudioAndSendsOne)
{
    NodePropertyRegistry::ScopedReference registry;
    // The main slot holds 0.3, so an output of 1 shows that the defaults do not read it.
    MatrixFixture f (0.3f);
    f.prepare();

    NodeTestBuffer b (2, 64, 0.4f);
    EXPECT_EQ (f.process (b), 1.0f);
    EXPECT_EQ (b[0], std::vector<float> (64, 0.4f));

    // Without any source the node must act as it does at its defaults: send 1 and leave the audio.
    core::matrix_mod<1> unconnected;
    preparePickup (unconnected, 48000.0, 64);
    NodeTestBuffer c (1, 64, 0.4f);
    c.processWith (unconnected);
    double v = 0.0;
    ASSERT_TRUE (unconnected.handleModulation (v));
    EXPECT_EQ (v, 1.0);
    EXPECT_EQ (c[0], std::vector<float> (64, 0.4f));
}

TEST (MatrixModulator, CombinesTheMainValueWithItsIntensity)
{
    NodePropertyRegistry::ScopedReference registry;

    // The sample and the output are checked apart, since the mode decides how the value meets the
    // audio. Scaling around the centre gives (0.9 - 0.5) * 0.5 + 0.5 = 0.7 while the output stays
    // at x, 0.5. Bipolar turns 0.75 into 2 * 0.75 - 1 = 0.5 and adds it to 0.1. With mode 3 the
    // output is still inverted, 1 - 0.2 = 0.8, but the audio stays.
    const struct
    {
        const char* name;
        int mode;
        bool inverted, centre;
        double intensity, auxIntensity;
        float x, aux, input, expectedSample, expectedOutput;
    } cases[] = {
        { "Unipolar adds x", 1, false, false, 1.0, 0.0, 0.3f, 0.0f, 0.1f, 0.4f, 0.3f },
        { "Bipolar adds 2x - 1", 1 + 1, false, false, 1.0, 0.0, 0.75f, 0.0f, 0.1f, 0.6f, 0.5f },
        { "Bipolar at 0.5 adds nothing", 2, false, false, 1.0, 0.0, 0.5f, 0.0f, 0.1f, 0.1f, 0.0f },
        { "Scale around the centre", 0, false, true, 1.0, 0.0, 0.5f, 0.0f, 0.9f, 0.7f, 0.5f },
        { "Inverted Unipolar adds 1 - x", 1, true, false, 1.0, 0.0, 0.3f, 0.0f, 0.0f, 0.7f, 0.7f },
        { "Scale at intensity -1 gives 2 - x", 0, false, false, -1.0, 0.0, 0.25f, 0.0f, 1.0f, 1.75f, 1.75f },
        { "the aux value is the intensity", 1, false, false, 1.0, 1.0, 1.0f, 0.4f, 0.0f, 0.4f, 0.4f },
        { "an aux intensity of 0 ignores the aux", 1, false, false, 1.0, 0.0, 1.0f, 0.4f, 0.0f, 1.0f, 1.0f },
        { "mode 3 leaves the audio", 3, true, false, 1.0, 0.0, 0.2f, 0.0f, 0.5f, 0.5f, 0.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MatrixFixture f (c.x, c.aux);
        f.node.setSourceIndex (0.0);
        // An index of -1 selects no aux slot. Rows with an aux value read slot 1, including the
        // one whose aux intensity of 0 must cancel it.
        f.node.setAuxIndex (c.aux != 0.0f ? 1.0 : -1.0);
        f.node.setMode ((double) c.mode);
        f.node.setInverted (c.inverted ? 1.0 : 0.0);
        f.node.setZeroPosition (c.centre ? 1.0 : 0.0);
        f.node.setIntensity (c.intensity);
        f.node.setAuxIntensity (c.auxIntensity);
        f.prepare();

        NodeTestBuffer b (2, 64, c.input);
        // This expectation also processes the buffer, so it has to stand before the checks of the
        // samples.
        EXPECT_NEAR (f.process (b), c.expectedOutput, 1.0e-6f);
        EXPECT_NEAR (b[0][10], c.expectedSample, 1.0e-6f);
        EXPECT_EQ (b[1], std::vector<float> (64, c.input)) << "the second channel never changes";

        // The frame goes through the node that has just run a block. The source is constant, so
        // the frame must meet the same value.
        span<2> frame { c.input, c.input };
        f.node.processFrame (frame);
        EXPECT_NEAR (frame[0], c.expectedSample, 1.0e-6f) << "a frame combines as a block";
        EXPECT_EQ (frame[1], c.input);
    }
}

//==============================================================================
/** A module whose networks share one display buffer (slot 0 of their data). */
struct DisplayDataModule : public SourceModule
{
    // Offers one display buffer and no other data. An index other than 0 yields null, and so does
    // every other data type.
    struct Data : public brel::ExternalDataHolder
    {
        int getNumDataObjects (DataType t) const override       { return t == DataType::DisplayBuffer ? 1 : 0; }
        kobu::Table* getTable (int) override                     { return nullptr; }
        kobu::SliderPackData* getSliderPack (int) override       { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override { return nullptr; }
        kobu::FilterDataObject* getFilterData (int) override     { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int i) override { return i == 0 ? ring.get() : nullptr; }
        bool isDataHolderActive() const override                 { return true; }

        // The pointer is reference counted and belongs to the module, so the ring outlives a node
        // that is deleted while it uses it.
        kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
    };

    // Hands out a pointer to a member, so a module has to be declared before the networks that use
    // it, as the tests do.
    brel::ExternalDataHolder* getNetworkDataHolder() override  { return &data; }

    Data data;
};

// A pickup that takes a display buffer which already plots modulation asks it for 2048 values
// (the plot's smallest length, 4096, results); one that makes the plot gives it 65536. Its own
// buffer keeps a length set later (a resize hands the buffer to the node again).
TEST (ModulationPickup, ADisplayBufferThatPlotsAlreadyIsShortened)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const auto* path : { "core.global_mod", "core.pitch_mod", "core.extra_mod" })
    {
        SCOPED_TRACE (path);
        DisplayDataModule module;
        DspNetwork network (juce::ValueTree ("Network"), &module, false);
        auto& ring = *module.data.ring;

        // Returns the tree entry that selects the node's display buffer. A ValueTree is a handle
        // to shared data, so setting "Index" on the returned copy changes the node itself: 0 picks
        // the shared ring and -1 leaves it.
        auto slotOf = [] (NodeBase& n) { return n.getValueTree().getChildWithName ("ComplexData").getChildWithName ("DisplayBuffers").getChild (0); };

        auto* first = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "a" }, { "FactoryPath", path } }));
        auto* second = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "b" }, { "FactoryPath", path } }));
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);

        // The change takes effect within the call, so the ring can be checked on the next line
        // without running a message loop.
        slotOf (*first).setProperty ("Index", 0, nullptr);
        ASSERT_NE (dynamic_cast<kobu::ModPlotterPropertyObject*> (ring.getPropertyObject()), nullptr);
        EXPECT_EQ (ring.getRingBufferSize(), 65536) << "the first pickup makes the plot";

        slotOf (*second).setProperty ("Index", 0, nullptr);
        EXPECT_EQ (ring.getRingBufferSize(), 4096) << "the second finds a plot";
        EXPECT_EQ (ring.getNumChannels(), 1);

        // The resize hands the ring back to the node, and by then it is already a plot. If the
        // node shortened it again at that point, the length would fall back to 4096 and could not
        // be changed by the user.
        ring.getPropertyObject()->setProperty ("BufferLength", 32768);
        EXPECT_EQ (ring.getRingBufferSize(), 32768) << "a length set afterwards stays";
    }
}

// The pitch pickup draws its ratios on the octave scale only while it writes into the ring: a
// pickup that takes the ring over after it (the pitch node chose another slot, or was deleted)
// is drawn as it writes, not as log2 of its values.
TEST (ModulationPickup, ARingThatThePitchPickupLeftDrawsTheNextPickupAsItWrites)
{
    NodePropertyRegistry::ScopedReference registry;

    // Writes as many equal values as the ring is long, so nothing older remains, and returns the
    // newest one as a read for drawing gives it. The result shows which scale is in force.
    auto lastDrawn = [] (kobu::SimpleRingBuffer& ring, float written)
    {
        std::vector<float> values ((size_t) ring.getRingBufferSize(), written);
        const float* channels[] = { values.data() };
        ring.write (channels, 1, (int) values.size());

        juce::AudioSampleBuffer drawn;
        ring.read (drawn);
        return drawn.getSample (0, drawn.getNumSamples() - 1);
    };

    // The pitch node can leave the ring in two ways, by choosing another slot or by being deleted,
    // and its scale has to go with it in both.
    for (const bool deleted : { false, true })
    {
        SCOPED_TRACE (deleted ? "the pitch node is deleted" : "the pitch node chooses another slot");
        DisplayDataModule module;
        DspNetwork network (juce::ValueTree ("Network"), &module, false);
        auto& ring = *module.data.ring;

        auto slotOf = [] (NodeBase& n) { return n.getValueTree().getChildWithName ("ComplexData").getChildWithName ("DisplayBuffers").getChild (0); };

        auto* pitch = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "pitch" }, { "FactoryPath", "core.pitch_mod" } }));
        auto* lfo = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "lfo" }, { "FactoryPath", "core.global_mod" } }));
        ASSERT_NE (pitch, nullptr);
        ASSERT_NE (lfo, nullptr);

        slotOf (*pitch).setProperty ("Index", 0, nullptr);
        // The octave scale gives log2 (2) / 2 + 0.5 = 1, so a result of 1 instead of 2 shows that
        // the scale is on.
        EXPECT_NEAR (lastDrawn (ring, 2.0f), 1.0f, 1.0e-5f) << "the pitch node's ratio 2 at the top";

        if (deleted)
            ASSERT_TRUE (network.deleteIfUnused ("pitch"));
        else
            slotOf (*pitch).setProperty ("Index", -1, nullptr);

        // On the octave scale 0.25 would not come out as 0.25, since log2 (0.25) / 2 + 0.5 is
        // -0.5. Getting the written value back shows that the scale is gone before another node
        // takes the ring.
        EXPECT_NEAR (lastDrawn (ring, 0.25f), 0.25f, 1.0e-6f) << "the ring without its pitch node draws its values";

        slotOf (*lfo).setProperty ("Index", 0, nullptr);
        EXPECT_NEAR (lastDrawn (ring, 0.25f), 0.25f, 1.0e-6f) << "the modulator that took the ring over is drawn as it writes";

        // After the deletion the pointer to the pitch node is no longer valid, so this part runs
        // only where the node still exists.
        if (! deleted)
        {
            // The scale has to return with the node: 0.5 is drawn at 0, while the plain scale
            // would leave it at 0.5.
            slotOf (*pitch).setProperty ("Index", 0, nullptr);
            EXPECT_NEAR (lastDrawn (ring, 0.5f), 0.0f, 1.0e-5f) << "the pitch node taking the ring back draws it on its scale";
        }
    }
}

//==============================================================================
juce::ValueTree networkWithModulatedParameters (const juce::StringArray& modes)
{
    // Builds a network tree whose root chain has one parameter per entry, named P0, P1 and so on,
    // each with the range 0 to 1 and the value 0.5.
    juce::ValueTree network ("Network", { { "ID", "extra" } });
    juce::ValueTree root ("Node", { { "ID", "root" }, { "FactoryPath", "container.chain" } });
    juce::ValueTree parameters ("Parameters");

    for (int i = 0; i < modes.size(); ++i)
    {
        juce::ValueTree p ("Parameter", { { "ID", "P" + juce::String (i) }, { "Value", 0.5 }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } });

        // An empty entry leaves the property out, and such a parameter takes no modulation slot.
        // The slots are therefore numbered over the remaining parameters only.
        if (modes[i].isNotEmpty())
            p.setProperty ("ExternalModulation", modes[i], nullptr);

        p.appendChild (juce::ValueTree ("Connections"), nullptr);
        parameters.appendChild (p, nullptr);
    }

    root.appendChild (parameters, nullptr);
    root.appendChild (juce::ValueTree ("Nodes"), nullptr);
    network.appendChild (root, nullptr);
    return network;
}

// Makes the network accept modulation of its root parameters, and names the same block size of 512
// that the test prepares with.
struct ExtraModModule : public SourceModule
{
    bool offersModulationTargets() const override   { return true; }
    int getHostBlockSize() const override           { return 512; }
};

TEST (ExtraModulationPickup, ReportsASlotThatNoParameterOccupiesAndGoesOn)
{
    NodePropertyRegistry::ScopedReference registry;
    ExtraModModule module;
    // 64 values at an eighth of the rate cover one block of 512 samples. Only slot 1 is filled
    // below, so the 0.75 read at the end can come from no other slot.
    TestSource source (5, 5000, 6000.0, 2, 64);
    source.fill (1, [] (int) { return 0.75; });
    module.sources.push_back (&source);

    // Root parameters 2 and 3 (counted from 1) take modulation: slots 0 and 1.
    DspNetwork network (networkWithModulatedParameters ({ "", "Gain", "Offset", "" }), &module, true);
    network.setNumChannels (1);
    network.prepareToPlay (48000.0, 512);
    // Slot 1 belongs to the parameter with index 2, counted from 0, which is P2 with the mode
    // "Offset".
    ASSERT_EQ (network.getModulationProperties().getProperties().getParameter (1), 2);

    auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "x" }, { "FactoryPath", "core.extra_mod" } }));
    ASSERT_NE (node, nullptr);
    // Slots 0 and 1 are taken, so index 2 is the first free one. The message counts from 1 and
    // calls it #3.
    node->getParameter ("Index")->setValueSync (2.0);

    const auto message = juce::String ("No parameter assigned to modulation slot #3");
    // The report arrives through the message loop and not within the parameter call, so the loop
    // is run until the text appears.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the slot report", [&] { return network.getErrorHandler().getErrorText (node).contains (message); }))
        << network.getErrorHandler().getAllErrorTexts().joinIntoString ("; ");

    // Choosing an occupied slot has to withdraw the report again, which also happens through the
    // message loop.
    node->getParameter ("Index")->setValueSync (1.0);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the report to go", [&] { return network.getErrorHandler().getErrorText (node).isEmpty(); }));

    // The report does not stop the processing: slot 1 is read.
    node->getParameter ("ProcessSignal")->setValueSync (1.0);
    // Prepared after the parameters are set, with the network's own rate and block size and no
    // voice handler.
    node->prepare ({ 48000.0, 512, 1, nullptr });
    NodeTestBuffer b (1, 512);
    auto d = b.data();
    node->process (d);
    // Sample 100 lies well behind the first ramp of 8 samples, so the constant 0.75 is reached
    // there whatever value the ramp started from.
    EXPECT_NEAR (b[0][100], 0.75f, 1.0e-6f);

    // The text is built from the number alone, with no check of the range: it names the index plus
    // 1, so -1 gives #0 and 16 gives #17.
    EXPECT_EQ (core::extra_mod<1>::getUnassignedSlotMessage (-1), "No parameter assigned to modulation slot #0");
    EXPECT_EQ (core::extra_mod<1>::getUnassignedSlotMessage (16), "No parameter assigned to modulation slot #17");
}

TEST (ExtraModulationPickup, NeedsAMidiContext)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "polyphonic" : "monophonic");
        // Only the network differs between the two passes. The node itself is made for one voice
        // in both, so the outcome depends on the network's polyphony alone.
        DspNetwork network (juce::ValueTree ("Network"), nullptr, polyphonic);
        auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "x" }, { "FactoryPath", "core.extra_mod" } }));
        ASSERT_NE (node, nullptr);

        // The context is checked during prepare, and the result is read from the error handler
        // directly afterwards.
        node->prepare ({ 48000.0, 512, 1, nullptr });
        const auto text = network.getErrorHandler().getErrorText (node);

        if (polyphonic)
            EXPECT_FALSE (text.contains ("Can't find suitable parent node")) << text;
        else
            EXPECT_TRUE (text.contains ("Can't find suitable parent node")) << text;
    }
}

} // namespace vantra::pickup_tests
