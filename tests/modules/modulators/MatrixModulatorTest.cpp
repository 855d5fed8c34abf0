// The matrix modulator as a target of the modulation matrix: the ranges that map its base value
// in and its output out, its bypass that follows its connections, the target settings shared
// through the container, the query function that controls of "Value" use, and the voices
// that last as long as a polyphonic envelope source.

#include "../generators/GlobalModulationTestHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "modules/modulators/MatrixModulator.h"

#include <cmath>
#include <vector>

namespace kobu::test
{

// Drives the module in two ways: a test either renders a voice of the module alone through
// renderValue, which shows the bare mapping, or plays notes through the whole synth with
// renderBlock, which also shows how chains and voices react. Connections are made by writing into
// the container's matrix tree, the same data the module listens to.
class MatrixModulatorTargetTest : public GlobalModulationTest
{
protected:
    /** Renders a voice of the module alone and answers its last value. */
    static float renderValue (MatrixModulator& m, int voice = 0, int numBlocks = 4)
    {
        std::vector<float> values (64);
        // Buffer and voice are set before the loop because calculateBlock receives just a start
        // and a length. The blocks overwrite the same 64 values, so the answer is the value after
        // numBlocks * 64 samples, 256 by default, which leaves smoothed values some time to
        // arrive.
        m.setComputedValuesBuffer (values.data(), (int) values.size());
        m.setCurrentVoice (voice);

        for (int i = 0; i < numBlocks; ++i)
            m.calculateBlock (0, (int) values.size());

        return values.back();
    }

    // An outMid of 0 means no skew, so a centre of exactly 0 cannot be asked for. In a range such
    // as -1 ... 1 that loses nothing, since 0 is its linear middle already. Any other centre has
    // to lie strictly between outStart and outEnd.
    static MatrixModulator::TargetData ranges (double inStart, double inEnd, double outStart, double outEnd, double outMid = 0.0)
    {
        MatrixModulator::TargetData d;
        d.inputRange = { inStart, inEnd };
        d.outputRange = { outStart, outEnd };

        if (outMid != 0.0)
            d.outputRange.setSkewForCentre (outMid);

        return d;
    }

    // The modes used in these tests are 0 for scale, 1 for a unipolar add and 2 for a bipolar add.
    // The returned tree is a handle to the node in the matrix data and not a copy, so a test can
    // pass it to removeChild to take the connection out again.
    juce::ValueTree connect (GlobalModulatorContainer& c, const juce::String& target, int source, int mode, double intensity)
    {
        auto connection = MatrixIds::Helpers::addConnection (c.getRuntimeSource().getMatrixData(), target, source);
        connection.setProperty (MatrixIds::Mode, mode, nullptr);
        connection.setProperty (MatrixIds::Intensity, intensity, nullptr);
        return connection;
    }

    // Answers -1 when no voice sounds. Callers assert that the result is not negative before they
    // use it as a voice index, since -1 would otherwise go on into the module.
    int firstActiveVoice (ModulatorSynth& s)
    {
        for (int i = 0; i < s.getNumVoices(); ++i)
            if (s.getVoiceAt (i)->isActive())
                return i;

        return -1;
    }
};

//==============================================================================
TEST_F (MatrixModulatorTargetTest, TheBaseValueIsMappedFromTheInputRangeIntoTheOutputRange)
{
    // The value is normalised in the input range and then spread over the output range. For 120 in
    // 20 ... 120 that is 100 / 100 = 1, the upper end of -1 ... 1. There is no clamping: 15 in 0
    // ... 10 is 1.5, which becomes 3 in 0 ... 2.
    struct Case { const char* name; MatrixModulator::TargetData data; float value; float expected; };

    // The output skew: a centre of 0.25 in 0 ... 1 gives skew log(0.5) / log(0.25) = 0.5, so
    // 0.5 maps to 0.5^(1/0.5) = 0.25.
    const Case cases[] = {
        { "plain ranges",                ranges (0.0, 1.0, 0.0, 1.0),    0.25f,  0.25f },
        { "input 0..100",                ranges (0.0, 100.0, 0.0, 1.0),  50.0f,  0.5f },
        { "bipolar output",              ranges (0.0, 1.0, -1.0, 1.0),   0.75f,  0.5f },
        { "input and output together",   ranges (20.0, 120.0, -1.0, 1.0), 120.0f, 1.0f },
        { "skewed output",               ranges (0.0, 1.0, 0.0, 1.0, 0.25), 0.5f, 0.25f },
        { "beyond the input is kept",    ranges (0.0, 10.0, 0.0, 2.0),   15.0f,  3.0f },
    };

    // Unbound: no container in the tree, the module renders its smoothed base value alone.
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    auto* matrix = addTo (sine->getPitchChain(), new MatrixModulator (&mc, "Pitch", 8, Modulation::Pitch));
    root->prepareToPlay (48000.0, numSamples);
    // Without smoothing the rendered value is the mapped value itself. Otherwise each case would
    // start from the result of the one before and the tolerance of 1.0e-5 would depend on the
    // number of blocks.
    set (*matrix, MatrixModulator::SmoothingTime, 0.0f);

    ASSERT_EQ (matrix->getContainer(), nullptr);
    EXPECT_EQ (matrix->getName(), "Matrix Modulator");
    EXPECT_EQ (matrix->getDescription(), "A modulator that combines multiple global modulators with intensity modulation");

    for (const auto& c : cases)
    {
        matrix->setTargetData (c.data);
        set (*matrix, MatrixModulator::Value, c.value);
        EXPECT_NEAR (renderValue (*matrix), c.expected, 1.0e-5f) << c.name;
    }

    // The ranges are written into the module's "ValueRange" tree and saved with it; a write to
    // the tree changes the mapping as well.
    matrix->setTargetData (ranges (0.0, 100.0, -1.0, 1.0));
    // This is a handle into the module's own tree, so the later setProperty on it is a change of
    // the module's range and not of a copy.
    auto output = matrix->getValueRangeTree().getChildWithName ("OutputRange");
    EXPECT_EQ ((double) output["min"], -1.0);
    EXPECT_EQ ((double) matrix->getValueRangeTree().getChildWithName ("InputRange")["max"], 100.0);

    // The state is taken before the minimum is changed to 0. The two modules therefore differ for
    // the same value of 50: this one now maps it into 0 ... 1 and gives 0.5, the restored one maps
    // it into the saved -1 ... 1 and gives 0.
    const auto saved = matrix->storeAsValueTree();
    output.setProperty ("min", 0.0, nullptr);
    set (*matrix, MatrixModulator::Value, 50.0f);
    EXPECT_NEAR (renderValue (*matrix), 0.5f, 1.0e-5f);

    auto* restored = addTo (sine->getPitchChain(), new MatrixModulator (&mc, "Restored", 8, Modulation::Pitch));
    restored->prepareToPlay (48000.0, numSamples);
    restored->restoreFromValueTree (saved);
    // Both parameters are set after the restore because the saved state may bring its own. Value
    // was still 15, from the last case, when the state was taken.
    set (*restored, MatrixModulator::SmoothingTime, 0.0f);
    set (*restored, MatrixModulator::Value, 50.0f);
    EXPECT_NEAR (renderValue (*restored), 0.0f, 1.0e-5f);
    EXPECT_EQ (restored->getTargetData().inputRange.end, 100.0);
    EXPECT_EQ (restored->getTargetData().outputRange.start, -1.0);
}

// A gain chain needs an envelope to decide how long a voice lasts, so a module that is the only
// one there has to keep running without connections. In a pitch chain, or beside another envelope,
// it can step aside.
TEST_F (MatrixModulatorTargetTest, AModuleWithoutConnectionsBypassesItselfUnlessItIsTheGainChainsLastEnvelope)
{
    auto* container = addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);

    // The generator's default envelope goes: the module is its gain chain's only envelope.
    for (int i = sine->getGainChain()->getNumChildProcessors(); --i >= 0;)
        sine->getGainChain()->getHandler()->remove (sine->getGainChain()->getChildProcessor (i));

    auto* onlyGain = addTo (sine->getGainChain(), new MatrixModulator (&mc, "OnlyGain", 8, Modulation::Gain));
    auto* pitch = addTo (sine->getPitchChain(), new MatrixModulator (&mc, "Pitch", 8, Modulation::Pitch));

    auto* other = new SineSynth (&mc, "Other", 8);
    root->getHandler()->add (other, nullptr);
    // Only the first generator lost its default envelope, and this chain gets one more explicitly,
    // so the module here is not the last one.
    auto* besideEnvelope = addTo (other->getGainChain(), new MatrixModulator (&mc, "Beside", 8, Modulation::Gain));
    addTo (other->getGainChain(), new AhdsrEnvelope (&mc, "Env", 8, Modulation::Gain));

    struct Case { MatrixModulator* module; bool bypassedWithoutConnections; };
    const Case cases[] = { { onlyGain, false }, { pitch, true }, { besideEnvelope, true } };

    for (const auto& c : cases)
    {
        // Adding a connection must end the bypass in all three cases. Removing it must bring it
        // back for two of them, which shows that the state follows the number of connections in
        // both directions.
        auto connection = connect (*container, c.module->getTargetId(), 0, 1, 0.5);
        EXPECT_FALSE (c.module->isBypassed()) << c.module->getId();

        container->getRuntimeSource().getMatrixData().removeChild (connection, nullptr);
        EXPECT_EQ (c.module->getNumConnections(), 0);
        EXPECT_EQ (c.module->isBypassed(), c.bypassedWithoutConnections) << c.module->getId();
    }
}

TEST_F (MatrixModulatorTargetTest, TargetSettingsAreSharedThroughTheContainersMatrixProperties)
{
    auto* container = addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);

    // Two modules of one target (the same custom id), as a target in two generators.
    auto* first = addTo (sine->getPitchChain(), new MatrixModulator (&mc, "First", 8, Modulation::Pitch));
    auto* second = addTo (sine->getPitchChain(), new MatrixModulator (&mc, "Second", 8, Modulation::Pitch));
    auto* unrelated = addTo (sine->getPitchChain(), new MatrixModulator (&mc, "Unrelated", 8, Modulation::Pitch));
    first->setCustomId ("Detune");
    second->setCustomId ("Detune");

    first->setTargetData (ranges (0.0, 12.0, -1.0, 1.0));

    // The container holds the settings as soon as setTargetData returns, so this is checked before
    // messages are dispatched. The other module of the target learns of them through a message,
    // which is why the checks on it come after the dispatch.
    const auto stored = container->getMatrixProperties().getTargetData ("Detune");
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->inputRange.end, 12.0);

    dispatchPendingMessages();
    EXPECT_EQ (second->getTargetData().inputRange.end, 12.0);
    EXPECT_EQ (second->getTargetData().outputRange.start, -1.0);
    // The third module has no custom id and so another target; it must keep the default input end
    // of 1.
    EXPECT_EQ (unrelated->getTargetData().inputRange.end, 1.0);

    // A write to one module's tree reaches the other one too.
    first->getValueRangeTree().getChildWithName ("InputRange").setProperty ("max", 24.0, nullptr);
    dispatchPendingMessages();
    EXPECT_EQ (second->getTargetData().inputRange.end, 24.0);
    EXPECT_EQ ((double) second->getValueRangeTree().getChildWithName ("InputRange")["max"], 24.0);

    // A module made later takes the stored settings of its target when it binds.
    auto* later = new MatrixModulator (&mc, "Detune", 8, Modulation::Pitch);
    addTo (sine->getPitchChain(), later);
    dispatchPendingMessages();
    EXPECT_EQ (later->getTargetData().inputRange.end, 24.0);
}

TEST_F (MatrixModulatorTargetTest, ConnectionsAreAddedForValueAndDraggedWithinTheirBounds)
{
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));

    // Value is addressed by the target id, which is the module's id until a custom id replaces it.
    // Other parameters answer their own name and have no query function, so they cannot be
    // modulated through the matrix.
    EXPECT_EQ (matrix->getMatrixTargetId (MatrixModulator::Value), "Target");
    EXPECT_EQ (matrix->getMatrixTargetId (MatrixModulator::SmoothingTime), "SmoothingTime");
    EXPECT_EQ (matrix->getModulationQueryFunction (MatrixModulator::SmoothingTime), nullptr);

    // Unbound, a connection cannot be added.
    matrix->addMatrixConnection (MatrixModulator::Value, 0);
    EXPECT_EQ (matrix->getNumConnections(), 0);

    // The module was there before its container. It has to bind when the container appears,
    // without being added again.
    auto* container = addContainer();
    ASSERT_EQ (matrix->getContainer(), container);

    matrix->setCustomId ("Cutoff");
    EXPECT_EQ (matrix->getMatrixTargetId (MatrixModulator::Value), "Cutoff");

    matrix->addMatrixConnection (MatrixModulator::SmoothingTime, 0);
    EXPECT_EQ (matrix->getNumConnections(), 0);

    matrix->addMatrixConnection (MatrixModulator::Value, 0);
    matrix->addMatrixConnection (MatrixModulator::Value, 2);
    ASSERT_EQ (matrix->getNumConnections(), 2);

    // Connections sit in the tree in the order they were added, so child 0 is the one from source
    // 0 and child 1 the one from source 2. The index of a display buffer is checked against the
    // same count: with two connections, index 2 answers nullptr.
    auto data = container->getRuntimeSource().getMatrixData();
    EXPECT_EQ (data.getChild (0)[MatrixIds::TargetId].toString(), "Cutoff");

    // One display buffer per connection.
    EXPECT_EQ (matrix->getNumDataObjects (MatrixModulator::DataType::DisplayBuffer), 2);
    ASSERT_NE (matrix->getDisplayBuffer (1), nullptr);
    EXPECT_EQ (matrix->getDisplayBuffer (1)->getRingBufferSize(), 5513);
    EXPECT_EQ (matrix->getDisplayBuffer (2), nullptr);

    // Connection 0 scales, connection 1 adds (bipolar).
    data.getChild (0).setProperty (MatrixIds::Mode, 0, nullptr);
    data.getChild (1).setProperty (MatrixIds::Mode, 2, nullptr);

    // The drag moves the intensity by a third of its distance, a scale connection within
    // 0 ... 1, an add connection within -1 ... 1.
    struct Case { float delta; double scale; double add; };
    // The factor is 0.333. From 0.5, a delta of 3 gives 1.499, clamped to 1 for both. A delta of
    // -3 gives 0.5 - 0.999 = -0.499, which the add connection keeps and the scale connection
    // raises to 0. A delta of -6 would give -1.498 and stops at -1.
    const Case cases[] = { { 3.0f, 1.0, 1.0 }, { -3.0f, 0.0, -0.499 }, { -6.0f, 0.0, -1.0 }, { 0.3f, 0.5999, 0.5999 } };

    auto query = matrix->getModulationQueryFunction (MatrixModulator::Value);
    ASSERT_NE (query, nullptr);

    for (const auto& c : cases)
    {
        // Both intensities go back to 0.5 for each case, because the expected numbers count from
        // there and not from the end of the previous drag.
        data.getChild (0).setProperty (MatrixIds::Intensity, 0.5, nullptr);
        data.getChild (1).setProperty (MatrixIds::Intensity, 0.5, nullptr);

        // A drag takes two calls: one with true and no distance to begin it, then one with false
        // that carries the distance.
        EXPECT_TRUE (query->dragModulationIntensities (matrix, true, 0.0f));
        EXPECT_TRUE (query->dragModulationIntensities (matrix, false, c.delta));
        EXPECT_NEAR ((double) data.getChild (0)[MatrixIds::Intensity], c.scale, 1.0e-3) << c.delta;
        EXPECT_NEAR ((double) data.getChild (1)[MatrixIds::Intensity], c.add, 1.0e-3) << c.delta;
    }

    // The drag goes through the undo manager.
    auto* um = mc.getControlUndoManager();
    // The starting value is written without the undo manager and a new transaction is begun after
    // it. The undo below therefore takes back just the drag and lands on 0.5.
    data.getChild (1).setProperty (MatrixIds::Intensity, 0.5, nullptr);
    um->beginNewTransaction();
    query->dragModulationIntensities (matrix, true, 0.0f);
    query->dragModulationIntensities (matrix, false, 0.3f);
    EXPECT_NEAR ((double) data.getChild (1)[MatrixIds::Intensity], 0.5999, 1.0e-3);
    um->undo();
    EXPECT_NEAR ((double) data.getChild (1)[MatrixIds::Intensity], 0.5, 1.0e-6);
}

TEST_F (MatrixModulatorTargetTest, TheDisplayValueShowsTheBandTheConnectionsCanReach)
{
    auto* container = addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));
    root->prepareToPlay (48000.0, numSamples);

    auto query = matrix->getModulationQueryFunction (MatrixModulator::Value);
    // This is the range of the control that asks, not one of the module's own ranges. The 40
    // passed with it is 0.4 when normalised, and the band is given in the same 0 ... 1 scale.
    const juce::NormalisableRange<double> range (0.0, 100.0);

    auto unconnected = query->getModulationDisplayValue (matrix, range, 40.0);
    EXPECT_FALSE (unconnected.modulationActive);
    EXPECT_NEAR (unconnected.valueNormalized, 0.4, 1.0e-9);
    EXPECT_NEAR (unconnected.getModPos(), 0.4, 1.0e-9);

    struct Case { const char* name; int mode; double intensity; double min, max; };

    // A unipolar add connection reaches up by its intensity, a bipolar one both ways, a scale
    // connection down towards 0.
    const Case cases[] = {
        { "unipolar", 1, 0.3, 0.4, 0.7 },
        { "bipolar",  2, 0.3, 0.1, 0.7 },
        { "scale",    0, 0.5, 0.2, 0.4 },
        { "clamped",  1, 0.9, 0.4, 1.0 },
    };

    for (const auto& c : cases)
    {
        auto connection = connect (*container, "Target", 0, c.mode, c.intensity);
        const auto d = query->getModulationDisplayValue (matrix, range, 40.0);
        EXPECT_TRUE (d.modulationActive) << c.name;
        EXPECT_NEAR (d.modMinValue, c.min, 1.0e-6) << c.name;
        EXPECT_NEAR (d.modMaxValue, c.max, 1.0e-6) << c.name;
        EXPECT_GE (d.getModPos(), 0.0) << c.name;
        EXPECT_LE (d.getModPos(), 1.0) << c.name;
        // Each connection is taken out again so that the band of the next case comes from a single
        // connection.
        container->getRuntimeSource().getMatrixData().removeChild (connection, nullptr);
    }
}

TEST_F (MatrixModulatorTargetTest, ConnectionsFollowTheirSourcesIndexAndZeroPosition)
{
    auto* container = addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));
    root->prepareToPlay (48000.0, numSamples);
    set (*matrix, MatrixModulator::SmoothingTime, 0.0f);

    // The note is played through the synth first, because the connections read the container's
    // values for a sounding voice. The last argument is the velocity of 64 that the cases expect
    // from source 2.
    renderBlock ({ noteOn (60, 0, 7, 1, 64) });
    const int voice = firstActiveVoice (*sine);
    ASSERT_GE (voice, 0);

    struct Case { const char* name; int source; int mode; double intensity; bool midZero; float value; float expected; };

    // A source index of 100 finds no source: the source reads 0. Velocity (source 2) is 64/127.
    const float x = 64.0f / 127.0f;
    // A bipolar add turns a source of 0 into -1, so 0.5 of intensity takes 0.5 away. A scale
    // multiplies by 1 - intensity + intensity * source, which is 0.5 for a missing source. With
    // the middle as zero, only the distance from 0.5 is scaled: 0.5 + (1 - 0.5) * 64 / 127 is
    // about 0.752.
    const Case cases[] = {
        { "missing source, bipolar add", 100, 2, 0.5, false, 0.5f, 0.5f - 0.5f },
        { "missing source, scale",       100, 0, 0.5, false, 1.0f, 0.5f },
        { "velocity, scale",             2,   0, 1.0, false, 1.0f, x },
        { "velocity, scale around 0.5",  2,   0, 1.0, true,  1.0f, 0.5f + 0.5f * x },
    };

    for (const auto& c : cases)
    {
        // The current settings are read, changed in one field and written back, so the ranges stay
        // as they are and just the zero position differs between cases.
        auto d = matrix->getTargetData();
        d.useMidPositionAsZero = c.midZero;
        matrix->setTargetData (d);
        set (*matrix, MatrixModulator::Value, c.value);

        auto connection = connect (*container, "Target", c.source, c.mode, c.intensity);

        // Restart the voice so that the connection reads its source for the note.
        matrix->startVoice (voice);
        // The 20 blocks of 64 samples give the connection time to settle.
        EXPECT_NEAR (renderValue (*matrix, voice, 20), c.expected, 1.0e-3f) << c.name;
        container->getRuntimeSource().getMatrixData().removeChild (connection, nullptr);
    }
}

TEST_F (MatrixModulatorTargetTest, AVoiceLastsAsLongAsItsPolyphonicEnvelopeSource)
{
    auto* container = addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    // The module is the gain chain's only envelope: the voice lasts as long as it plays.
    for (int i = sine->getGainChain()->getNumChildProcessors(); --i >= 0;)
        sine->getGainChain()->getHandler()->remove (sine->getGainChain()->getChildProcessor (i));

    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));

    // Source 1 is the container's AHDSR (20 ms release).
    connect (*container, "Target", 1, 0, 1.0);
    // The answer follows from the connections alone; it is there before anything was prepared or
    // played.
    EXPECT_TRUE (matrix->hasPolyphonicEnvelopeSource());
    root->prepareToPlay (48000.0, numSamples);

    renderBlock ({ noteOn (60, 0, 9) });
    const int voice = firstActiveVoice (*sine);
    ASSERT_GE (voice, 0);

    for (int i = 0; i < 3; ++i)
        renderBlock();

    EXPECT_TRUE (matrix->isPlaying (voice));
    EXPECT_EQ (sine->getNumActiveVoices(), 1);

    // After the release the container's slot goes idle and the generator's voice ends with it.
    renderBlock ({ noteOff (60, 0, 9) });
    // The block with the note off covers 512 / 48000 s, about 10.7 ms, and the release takes 20
    // ms, so the voice must still be counted as active.
    EXPECT_EQ (sine->getNumActiveVoices(), 1);

    // Counts the blocks after the one that held the note off. The limit of 40 ends the loop should
    // the voice never stop, and the check below it then reports this as a failure instead of a
    // hang.
    int blocks = 0;

    for (; blocks < 40 && sine->getNumActiveVoices() > 0; ++blocks)
        renderBlock();

    // 20 ms of release are two blocks of 512 at 48 kHz; the slot then stays two more blocks.
    EXPECT_GE (blocks, 2);
    EXPECT_LT (blocks, 40);
    EXPECT_EQ (sine->getNumActiveVoices(), 0);
    EXPECT_FALSE (matrix->isPlaying (voice));

    // Without an envelope source the module's own voice flag decides.
    container->getRuntimeSource().getMatrixData().removeAllChildren (nullptr);
    // Source 0 can be connected in the same way but is no polyphonic envelope, so the answer
    // depends on the kind of source and not on there being a connection.
    connect (*container, "Target", 0, 0, 1.0);
    EXPECT_FALSE (matrix->hasPolyphonicEnvelopeSource());
}

// A bypassed module renders nothing, so its chain has to carry the mapped value as the initial
// value. While the module renders, the chain must stay at 1, or the value would count twice.
TEST_F (MatrixModulatorTargetTest, ABypassedModuleGivesItsChainTheMappedValue)
{
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);

    struct Case
    {
        const char* name;
        bool pitch;
        MatrixModulator::TargetData data;
        float value;
        bool bypassed;
        float expectedInitialValue;
    };

    // Pitch: the output range is in octaves, the chain holds the ratio. -1 + 2 x 13/24 is one
    // semitone, which must stay a semitone (not the chain's neutral 1).
    const Case cases[] = {
        { "gain, input 0..100",         false, ranges (0.0, 100.0, 0.0, 1.0),     50.0f,         true,  0.5f },
        { "gain, skewed output",        false, ranges (0.0, 1.0, 0.0, 1.0, 0.25), 0.5f,          true,  0.25f },
        { "gain, rendering",            false, ranges (0.0, 100.0, 0.0, 1.0),     50.0f,         false, 1.0f },
        { "pitch, half an octave",      true,  ranges (0.0, 1.0, -1.0, 1.0),      0.75f,         true,  std::sqrt (2.0f) },
        { "pitch, one semitone",        true,  ranges (0.0, 1.0, -1.0, 1.0),      13.0f / 24.0f, true,  std::exp2 (1.0f / 12.0f) },
        { "pitch, centre",              true,  ranges (0.0, 1.0, -1.0, 1.0),      0.5f,          true,  1.0f },
        { "pitch, rendering",           true,  ranges (0.0, 1.0, -1.0, 1.0),      0.75f,         false, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto* chain = c.pitch ? sine->getPitchChain() : sine->getGainChain();
        auto* matrix = addTo (chain, new MatrixModulator (&mc, "Target", 8, c.pitch ? Modulation::Pitch : Modulation::Gain));
        matrix->setTargetData (c.data);
        set (*matrix, MatrixModulator::Value, c.value);
        // No notification is dispatched, yet the chain's value is read at once: the chain has to
        // be updated within the call itself.
        matrix->setBypassed (c.bypassed, dispatch::dontDispatch);

        EXPECT_NEAR (chain->getInitialValue(), c.expectedInitialValue, 1.0e-5f) << c.name;

        // Back to rendering, and once the module is gone, the chain starts from its neutral
        // value again.
        matrix->setBypassed (! c.bypassed, dispatch::dontDispatch);
        // Whatever the case began with, the module ends up bypassed here and has given its chain a
        // value. The removal is thus tested in the state where something is left to clear.
        matrix->setBypassed (true, dispatch::dontDispatch);
        chain->getHandler()->remove (matrix);
        EXPECT_FALSE (chain->hasExplicitInitialValue()) << c.name;
        EXPECT_EQ (chain->getInitialValue(), 1.0f) << c.name;
    }
}

TEST_F (MatrixModulatorTargetTest, AGeneratorPlaysAtTheValueOfItsBypassedGainTarget)
{
    addContainer();
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

    // Beside an envelope, without connections, as a module bypassed by its last removed
    // connection.
    addTo (sine->getGainChain(), new AhdsrEnvelope (&mc, "Env", 8, Modulation::Gain));
    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Level", 8, Modulation::Gain));
    matrix->setBypassed (true, dispatch::dontDispatch);
    root->prepareToPlay (48000.0, numSamples);

    // The block rendered first takes up the change of the value, and only the second one is
    // measured, so a ramp between two levels does not enter the peak.
    auto peakAt = [&] (float value)
    {
        set (*matrix, MatrixModulator::Value, value);
        renderBlock();
        return renderBlock().getMagnitude (0, 0, numSamples);
    };

    renderBlock ({ noteOn (60, 0, 1) });

    for (int i = 0; i < 20; ++i)
        renderBlock();

    // The 20 blocks before this let the envelope settle, and the peak must be clearly above zero
    // because it divides the two others. Returning to 1 at the end shows that the drop to a
    // quarter came from the value and not from a note that fades.
    const float full = peakAt (1.0f);
    ASSERT_GT (full, 0.01f);
    EXPECT_NEAR (peakAt (0.25f) / full, 0.25f, 0.01f);
    EXPECT_NEAR (peakAt (1.0f) / full, 1.0f, 0.01f);
}

// The order of the list follows the tree: both targets of the first generator, gain chain before
// pitch chain, come before the one in the second generator.
TEST_F (MatrixModulatorTargetTest, TargetsAreCollectedDepthFirstAndFoundByTheirTargetId)
{
    addContainer();
    auto* first = new SineSynth (&mc, "First", 8);
    auto* second = new SineSynth (&mc, "Second", 8);
    root->getHandler()->add (first, nullptr);
    root->getHandler()->add (second, nullptr);

    auto* gain = addTo (first->getGainChain(), new MatrixModulator (&mc, "Gain", 8, Modulation::Gain));
    auto* pitch = addTo (first->getPitchChain(), new MatrixModulator (&mc, "Pitch", 8, Modulation::Pitch));
    auto* custom = addTo (second->getGainChain(), new MatrixModulator (&mc, "Custom", 8, Modulation::Gain));
    custom->setCustomId ("Cutoff");

    ProcessorHelpers::ProcessorList list;
    // A null root is allowed and leaves the list as it was.
    MatrixModulator::collectMatrixModulators (list, nullptr);
    EXPECT_TRUE (list.isEmpty());

    MatrixModulator::collectMatrixModulators (list, root.get());
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].get(), gain);
    EXPECT_EQ (list[1].get(), pitch);
    EXPECT_EQ (list[2].get(), custom);

    // Only the subtree of the root given.
    list.clearQuick();
    MatrixModulator::collectMatrixModulators (list, second);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].get(), custom);

    struct Case { const char* targetId; MatrixModulator* expected; };
    // Once a custom id is set it replaces the module's id for the search: "Cutoff" finds the third
    // module, while its own id "Custom" finds nothing.
    const Case cases[] = { { "Gain", gain }, { "Pitch", pitch }, { "Cutoff", custom }, { "Custom", nullptr }, { "", nullptr } };

    for (const auto& c : cases)
        EXPECT_EQ (MatrixModulator::findMatrixTarget (root.get(), c.targetId), c.expected) << c.targetId;
}

TEST_F (MatrixModulatorTargetTest, TheRangeReferenceShowsValueInTheTargetsInputRange)
{
    auto* sine = new SineSynth (&mc, "Sine", 8);
    root->getHandler()->add (sine, nullptr);
    auto* matrix = addTo (sine->getGainChain(), new MatrixModulator (&mc, "Level", 8, Modulation::Gain));

    const ProcessorRangeReference none;
    EXPECT_EQ (none.processor.get(), nullptr);
    EXPECT_EQ (none.index, 0);
    EXPECT_TRUE (none.textMode.isEmpty());
    EXPECT_TRUE (none.range.isUnitRange);

    // The reference describes Value in the units of the input range, here decibels from -100 to 0.
    // The range is skewed so that its middle position stands for -6 dB, where a linear one would
    // give -50.
    matrix->setTargetData (MatrixModulator::TargetData::fromPreset ("Gain0dB"));
    auto r = matrix->getRangeReference();
    EXPECT_EQ (r.processor.get(), matrix);
    EXPECT_EQ (r.index, (int) MatrixModulator::Value);
    EXPECT_EQ (r.textMode, "Decibel");
    EXPECT_EQ (r.range.range.start, -100.0);
    EXPECT_EQ (r.range.range.end, 0.0);
    EXPECT_NEAR (r.range.range.convertFrom0to1 (0.5), -6.0, 1.0e-9);
    EXPECT_FALSE (r.range.inverted);

    // The module is held weakly.
    sine->getGainChain()->getHandler()->remove (matrix);
    EXPECT_EQ (r.processor.get(), nullptr);
}

} // namespace kobu::test
