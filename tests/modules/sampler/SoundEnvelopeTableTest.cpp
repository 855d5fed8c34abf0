// Envelope tables of sampler sounds: the look-up values they build from their curve and the
// sample's length, the texts they show, how edits are stored and rebuilt, and what the voices
// make of them (gain, pitch and the low-pass filters).

#include "SamplerVoiceTestHelpers.h"

#include "modules/sampler/EnvelopeFilterBank.h"
#include "modules/sampler/EnvelopeTable.h"

#include <cmath>

namespace kobu::test
{

using namespace sampler;
using Envelope = ModulatorSamplerSound::EnvelopeTable;

/** The text of a straight curve from (0, y0) to (1, y1). */
inline juce::String curveText (float y0, float y1)
{
    SampleLookupTable t;
    const Table::GraphPoint points[] = { { 0.0f, y0, 0.5f }, { 1.0f, y1, 0.5f } };
    t.setGraphPoints (points, 2, juce::dontSendNotification);
    return t.exportData();
}

class SoundEnvelopeTableTest : public SamplerVoiceFixture
{
protected:
    /** A sampler sound of a ramp file over every key, root 60, with the property set. */
    ModulatorSamplerSound* loadRamp (const juce::Identifier& tableId = {}, const juce::String& text = {},
                                     int length = 44100, bool squareWave = false)
    {
        const auto file = squareWave ? addSampleFile ("square.wav", length) : addRampFile ("ramp.wav", length);
        auto s = makeSample (file, 0, 127, 60);
        s.setProperty ("RRGroup", 1, nullptr);

        if (tableId.isValid())
            s.setProperty (tableId, text, nullptr);

        getMap().loadFromTree (makeMap ("Env", { s }));
        return sampler->getSamplerSound (0);
    }

    /** One block of a note from the sample's start; the note ends afterwards. */
    juce::AudioBuffer<float> playOneBlock()
    {
        auto out = render ({ noteOn (60, 1) });
        render ({ noteOff (60, 1) });
        render();
        return out;
    }
};

//==============================================================================
TEST_F (SoundEnvelopeTableTest, TheValuesHoldOneConvertedValuePer32Samples)
{
    struct Case
    {
        Envelope::Type type;
        float curve;
        float expected;
    };

    const Case cases[] = {
        { Envelope::Gain, 0.5f, 1.0f },        // 0.5 is unity gain
        { Envelope::Gain, 0.25f, 0.5f },
        { Envelope::Pitch, 0.5f, 1.0f },       // 0.5 is no change
        { Envelope::Pitch, 1.0f, (float) std::exp2 (1.0 / 12.0) },
        { Envelope::Pitch, 0.0f, (float) std::exp2 (-1.0 / 12.0) },
        { Envelope::LowPass, 1.0f, 20000.0f },
        { Envelope::LowPass, 0.0f, 0.0f },
    };

    auto sample = makeSample (addSampleFile ("long.wav", 100000));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.type) + " at " + juce::String (c.curve));

        auto tree = sample.createCopy();
        tree.setProperty (Envelope::getPropertyId (c.type), curveText (c.curve, c.curve), nullptr);
        auto sound = makeSound (tree);

        auto* table = sound->getEnvelopeTable (c.type);
        ASSERT_NE (table, nullptr);
        EXPECT_EQ (table->getNumElements(), 3126);

        const auto values = table->getValues();
        ASSERT_EQ (values.size(), (size_t) 3126);

        for (size_t i : { (size_t) 0, (size_t) 1563, (size_t) 3125 })
            EXPECT_NEAR (values[i], c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-5f) << i;

        EXPECT_NEAR (table->getValueAt (50000.0), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-5f);
    }
}

TEST_F (SoundEnvelopeTableTest, TheLastValueRepeatsTheOneBeforeIt)
{
    auto tree = makeSample (addSampleFile ("long.wav", 100000));
    tree.setProperty ("GainTable", curveText (0.0f, 0.9f), nullptr);
    auto sound = makeSound (tree);
    ASSERT_NE (sound->getEnvelopeTable (Envelope::Gain), nullptr);

    const auto values = sound->getEnvelopeTable (Envelope::Gain)->getValues();
    ASSERT_EQ (values.size(), (size_t) 3126);
    EXPECT_NEAR (values[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (values[3124], 1.8f, 1.0e-5f);
    EXPECT_EQ (values[3125], values[3124]);
    EXPECT_LT (values[1000], values[2000]);
}

TEST_F (SoundEnvelopeTableTest, TheTablesShowTheirValuesInTheirUnits)
{
    struct Case
    {
        juce::String (*toText) (float);
        float x;
        const char* expected;
    };

    const Case cases[] = {
        { Envelope::gainTableValueToText, 0.0f, "-100.0dB" },
        { Envelope::gainTableValueToText, 0.5f, "0.0dB" },
        { Envelope::gainTableValueToText, 1.0f, "6.0dB" },
        { Envelope::pitchTableValueToText, 0.5f, "0 ct" },
        { Envelope::pitchTableValueToText, 1.0f, "100 ct" },
        { Envelope::pitchTableValueToText, 0.0f, "-100 ct" },
        { Envelope::lowPassTableValueToText, 1.0f, "20.0 kHz" },
        { Envelope::lowPassTableValueToText, 0.0f, "0 Hz" },
        { Envelope::lowPassTableValueToText, 0.02f, "81 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.toText (c.x), juce::String (c.expected)) << c.x;
}

TEST_F (SoundEnvelopeTableTest, EditsAreStoredAtOnceAndRebuildOnce200MsAfterTheLast)
{
    auto* sound = loadRamp ("GainTable", curveText (0.5f, 0.5f));
    ASSERT_NE (sound, nullptr);
    auto* envelope = sound->getEnvelopeTable (Envelope::Gain);
    ASSERT_NE (envelope, nullptr);
    ASSERT_EQ (envelope->getNumRebuilds(), 1);

    // Three edits in a row (no message is delivered in between, so well within 200 ms).
    for (float y : { 0.1f, 0.2f, 0.25f })
        envelope->getTable().setTablePoint (0, 0.0f, y, 0.5f);

    EXPECT_EQ (sound->getData()["GainTable"].toString(), envelope->getTable().exportData());
    EXPECT_EQ (envelope->getNumRebuilds(), 1) << "nothing is rebuilt before the delay";

    ASSERT_TRUE (runMessageLoopUntil ("the values to be rebuilt", [&] { return envelope->getNumRebuilds() > 1; }));
    runMessageLoopFor (Envelope::rebuildDelayMs + 100);
    EXPECT_EQ (envelope->getNumRebuilds(), 2);
    EXPECT_NEAR (envelope->getValues().front(), 0.5f, 1.0e-5f);

    // An undo writes the old text back: the table follows it.
    const auto before = envelope->getTable().exportData();
    mc.getUndoManager()->undo();
    EXPECT_NE (envelope->getTable().exportData(), before);
    EXPECT_EQ (envelope->getTable().exportData(), sound->getData()["GainTable"].toString());
}

TEST_F (SoundEnvelopeTableTest, ATableExistsWhileItsPropertyHoldsText)
{
    auto* sound = loadRamp();
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->getEnvelopeTable (Envelope::LowPass), nullptr);
    EXPECT_EQ (sampler->getEnvelopeFilters(), nullptr);

    sound->setSampleProperty ("LowPassTable", curveText (0.7f, 0.7f), false);
    ASSERT_NE (sound->getEnvelopeTable (Envelope::LowPass), nullptr);

    auto* bank = sampler->getEnvelopeFilters();
    ASSERT_NE (bank, nullptr) << "a low-pass table makes the sampler build its filters";
    EXPECT_TRUE (bank->isPrepared());
    EXPECT_EQ (bank->getSampleRate(), voiceTestRate);

    sound->setSampleProperty ("LowPassTable", "", false);
    EXPECT_EQ (sound->getEnvelopeTable (Envelope::LowPass), nullptr);
    EXPECT_EQ (sampler->getEnvelopeFilters(), bank) << "the filters stay";

    // A second low-pass table replaces the bank with a new one.
    sound->setSampleProperty ("LowPassTable", curveText (0.7f, 0.7f), false);
    EXPECT_NE (sampler->getEnvelopeFilters(), nullptr);
    EXPECT_NE (sampler->getEnvelopeFilters(), bank);
}

TEST_F (SoundEnvelopeTableTest, VoicesApplyGainAndPitchTables)
{
    loadRamp();
    const auto plain = playOneBlock();

    auto* sound = sampler->getSamplerSound (0);
    sound->setSampleProperty ("GainTable", curveText (0.25f, 0.25f), false);
    const auto halved = playOneBlock();

    for (int i : { 10, 200, 500 })
        EXPECT_NEAR (halved.getSample (0, i), 0.5f * plain.getSample (0, i), 1.0e-6f) << i;

    // A gain curve that rises: each block is ramped from its start value to its end value.
    sound->setSampleProperty ("GainTable", curveText (0.2f, 1.0f), false);
    const auto ramped = playOneBlock();
    const float g0 = 0.4f;
    const float g1 = sound->getEnvelopeTable (Envelope::Gain)->getValueAt ((double) voiceTestBlockSize);
    ASSERT_GT (g1 - g0, 0.001f);
    EXPECT_NEAR (ramped.getSample (0, 0) / plain.getSample (0, 0), g0, 1.0e-4f);
    EXPECT_NEAR (ramped.getSample (0, 511) / plain.getSample (0, 511), g0 + (g1 - g0) * 511.0f / 512.0f, 1.0e-4f);

    sound->setSampleProperty ("GainTable", "", false);

    // A pitch curve at the top: a semitone up, so the ramp is read 2^(1/12) times as fast.
    sound->setSampleProperty ("PitchTable", curveText (1.0f, 1.0f), false);
    const auto raised = playOneBlock();
    const double position = (double) raised.getSample (0, 400) / (double) rampValue (0) - 1.0;
    EXPECT_NEAR (position, 400.0 * std::exp2 (1.0 / 12.0), 1.5);
}

TEST_F (SoundEnvelopeTableTest, TheLowPassTableFiltersTheVoice)
{
    auto* sound = loadRamp ({}, {}, 44100, true);
    ASSERT_NE (sound, nullptr);

    auto peakToPeak = [] (const juce::AudioBuffer<float>& b)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (0, 256), 256);
        return range.getLength();
    };

    const auto plain = playOneBlock();
    ASSERT_GT (peakToPeak (plain), 0.7f);

    // The bottom of the curve closes the filter (the node's lowest cut-off, 20 Hz).
    sound->setSampleProperty ("LowPassTable", curveText (0.0f, 0.0f), false);
    const auto closed = playOneBlock();
    EXPECT_LT (peakToPeak (closed), 0.1f);

    // The top leaves the square wave nearly as it was.
    sound->setSampleProperty ("LowPassTable", curveText (1.0f, 1.0f), false);
    const auto open = playOneBlock();
    EXPECT_GT (peakToPeak (open), 0.6f);

    // The filter bank goes with the sounds.
    ASSERT_NE (sampler->getEnvelopeFilters(), nullptr);
    sampler->deleteAllSounds();
    EXPECT_EQ (sampler->getEnvelopeFilters(), nullptr);
}

TEST_F (SoundEnvelopeTableTest, ALoopingVoiceReadsTheTableInsideItsLoop)
{
    // 64 000 samples, looping over 32 000 ... 64 000, with a gain curve rising over the sample.
    auto tree = makeSample (addSampleFile ("loop.wav", 64000));
    tree.setProperty ("LoopEnabled", 1, nullptr);
    tree.setProperty ("LoopStart", 32000, nullptr);
    tree.setProperty ("LoopEnd", 64000, nullptr);
    tree.setProperty ("GainTable", curveText (0.0f, 0.9f), nullptr);
    auto sound = makeSound (tree);
    auto* envelope = sound->getEnvelopeTable (Envelope::Gain);
    ASSERT_NE (envelope, nullptr);

    // 10 000 samples past the loop end is 10 000 samples into the loop.
    EXPECT_EQ (envelope->getValueAt (74000.0), envelope->getValueAt (42000.0));
    EXPECT_NE (envelope->getValueAt (74000.0), envelope->getValueAt (63000.0));

    // With the sample start moved, positions count from it, inside the loop too.
    sound->setSampleProperty ("SampleStart", 16000, false);
    envelope->rebuildLookupValues();
    EXPECT_EQ (envelope->getSampleRange().getStart(), 16000);
    EXPECT_EQ (envelope->getValueAt (0.0), envelope->getValues()[500]);
    EXPECT_EQ (envelope->getValueAt (58000.0), envelope->getValueAt (26000.0)) << "74 000 is 42 000 in the loop";
}

} // namespace kobu::test
