// The stretch engines' common contract, checked for every engine: exact sample counts at every
// supported ratio, the output gain and switch, latency and where the output starts,
// transposition, and what sines sound like; the default engine's factory and its pre-roll
// through the stretcher.

#include "StretchTestHelpers.h"

#include <gtest/gtest.h>

namespace kobu::test
{
using namespace stretch;

TEST (SignalSmithStretcher, TheFactoryKnowsOnlyItsOwnId)
{
    std::unique_ptr<timestretch_engine_base> engine (TimeStretcher::createDefaultEngine ("signalsmith"));
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->getEngineId(), juce::Identifier ("signalsmith"));
    EXPECT_EQ (signal_smith_stretcher().getEngineId(), juce::Identifier ("signalsmith"));

    for (auto* id : { "other", "rubberband", "SignalSmith" })
        EXPECT_EQ (TimeStretcher::createDefaultEngine (id), nullptr) << id;

    EXPECT_EQ (TimeStretcher::createDefaultEngine ({}), nullptr);
}

TEST (SignalSmithStretcher, ProcessTakesAndWritesExactlyTheAskedCounts)
{
    struct Case { int numChannels; double ratio; int numOutput; };

    const Case cases[] = { { 2, 0.0625, 512 }, { 2, 0.5, 512 }, { 2, 1.0, 512 }, { 2, 2.0, 512 },
                           { 1, 1.0, 300 }, { 1, 2.0, 77 }, { 2, 0.0625, 4096 }, { 2, 2.0, 4096 } };

    constexpr float marker = 7.0f;
    const auto input = makeSine (12 * 8192 + 16, 440.0, 0.5f);

    for (const auto& kind : allEngines())
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << kind.name << ", " << c.numChannels << " channels, ratio " << c.ratio << ", " << c.numOutput << " out");
        auto enginePtr = kind.make();
        auto& engine = *enginePtr;
        engine.configure (c.numChannels, testSampleRate);
        engine.reset();

        const auto numInput = juce::roundToInt (c.numOutput * c.ratio);
        auto output = makeFilled (2, c.numOutput + 16, marker);
        int read = 0;

        for (int block = 0; block < 12; ++block)
        {
            const float* in[2] = { input.getReadPointer (0, read), input.getReadPointer (1, read) };
            engine.process (in, numInput, output.getArrayOfWritePointers(), c.numOutput);
            read += numInput;

            EXPECT_EQ (engine.getInputPosition(), read);

            for (int i = c.numOutput; i < c.numOutput + 16; ++i)
                ASSERT_EQ (output.getSample (0, i), marker) << "written past the block at " << i;

            for (int i = 0; i < c.numOutput; ++i)
                ASSERT_NE (output.getSample (0, i), marker * engine.getOutputGain()) << "sample " << i << " not written";

            if (c.numChannels == 1)
            {
                ASSERT_EQ (output.getSample (1, 0), marker) << "a mono engine wrote the second channel";
            }
        }
    }
}

TEST (SignalSmithStretcher, TheSwitchKeepsEarlierContentsScaledByTheOutputGain)
{
    for (const auto& kind : allEngines())
    {
        SCOPED_TRACE (kind.name);
        auto enginePtr = kind.make();
        auto& engine = *enginePtr;
        engine.configure (2, testSampleRate);
        engine.reset();

        const auto input = makeSine (16384, 440.0, 0.5f);
        const float* in[2] = { input.getReadPointer (0), input.getReadPointer (1) };

        engine.setEnableOutput (false);
        auto output = makeFilled (2, 512, 0.75f);
        engine.process (in, 512, output.getArrayOfWritePointers(), 512);

        EXPECT_FALSE (engine.isOutputEnabled());
        EXPECT_EQ (engine.getInputPosition(), 512);

        const auto kept = 0.75f * engine.getOutputGain();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (output.getSample (c, i), kept) << "channel " << c << ", sample " << i;

        // No output asked for: the input still goes in, nothing is written or scaled.
        engine.process (in, 256, output.getArrayOfWritePointers(), 0);
        EXPECT_EQ (engine.getInputPosition(), 768);
        EXPECT_EQ (output.getSample (0, 0), kept);
    }
}

TEST (SignalSmithStretcher, LatencyFollowsTheWindow)
{
    for (const auto& kind : allEngines())
    {
        SCOPED_TRACE (kind.name);
        auto enginePtr = kind.make();
        auto& engine = *enginePtr;
        engine.configure (2, testSampleRate);

        struct Case { double ratio, latency; };

        for (const auto& c : { Case { 1.0, 4096.0 }, Case { 0.5, 3072.0 }, Case { 2.0, 6144.0 }, Case { 0.0625, 2176.0 } })
            EXPECT_EQ (engine.getLatency (c.ratio), c.latency) << "ratio " << c.ratio;

        engine.setBlockSizes (2048, 256);
        EXPECT_EQ (engine.getBlockSamples(), 2048);
        EXPECT_EQ (engine.getIntervalSamples(), 256);
        EXPECT_TRUE (engine.isConfigured());
        EXPECT_EQ (engine.getNumChannels(), 2);
        EXPECT_EQ (engine.getLatency (1.0), 2048.0);
    }
}

TEST (SignalSmithStretcher, TranspositionStoresFactorAndTonalityLimit)
{
    struct Case { bool semitones; double amount, limit; float factor, storedLimit; };

    const Case cases[] = {
        { true, 12.0, 0.0, 2.0f, 1.0f },
        { true, 12.0, 0.17, 2.0f, (float) (0.17 / std::sqrt (2.0)) },
        { true, -12.0, 0.5, 0.5f, (float) (0.5 / std::sqrt (0.5)) },
        { true, 7.0, 0.0, std::pow (2.0f, 7.0f / 12.0f), 1.0f },
        { false, 1.5, 0.17, 1.5f, (float) (0.17 / std::sqrt (1.5)) },
        { false, 0.75, -1.0, 0.75f, 1.0f },
    };

    for (const auto& kind : allEngines())
    for (const auto& c : cases)
    {
        SCOPED_TRACE (kind.name);
        auto enginePtr = kind.make();
        auto& engine = *enginePtr;
        engine.configure (2, testSampleRate);
        EXPECT_EQ (engine.getTonalityLimit(), 0.5f);

        if (c.semitones)
            engine.setTransposeSemitones (c.amount, c.limit);
        else
            engine.setTransposeFactor (c.amount, c.limit);

        EXPECT_EQ (engine.getTransposeFactor(), c.factor) << c.amount;
        EXPECT_FLOAT_EQ (engine.getTonalityLimit(), c.storedLimit) << c.amount;

        // Reset keeps the transposition.
        engine.reset();
        EXPECT_EQ (engine.getTransposeFactor(), c.factor);
    }
}

TEST (SignalSmithStretcher, SilentInputStillRunsThroughTheEngine)
{
    // After a tone, silent blocks carry the tone's tail out of the engine: a silent block is
    // not answered with silence at once.
    TimeStretcher stretcher (true);
    stretcher.configure (2, testSampleRate);
    stretcher.setResampleBuffer (1.0, nullptr, 0);

    const auto tone = makeSine (8192 + 4096, 440.0, 0.5f);
    stretcher.skipLatency (tone.getArrayOfReadPointers(), 1.0);

    juce::AudioBuffer<float> output (2, 512);
    const float* in[2] = { tone.getReadPointer (0, 4096), tone.getReadPointer (1, 4096) };
    stretcher.process (in, 512, output.getArrayOfWritePointers(), 512);
    EXPECT_GT (rms (output.getReadPointer (0), 512), 0.1f);

    juce::AudioBuffer<float> silentBlock (2, 512);
    silentBlock.clear();
    float tail = 0.0f;

    for (int block = 0; block < 4; ++block)
    {
        stretcher.process (silentBlock.getArrayOfReadPointers(), 512, output.getArrayOfWritePointers(), 512);
        tail += rms (output.getReadPointer (0), 512);
    }

    EXPECT_GT (tail, 0.1f);
}

TEST (SignalSmithStretcher, SinesKeepPitchAndLevelAfterThePreRoll)
{
    struct Case { double ratio; double semitones; };

    const Case cases[] = { { 0.5, 0.0 }, { 1.0, 0.0 }, { 2.0, 0.0 }, { 1.0, 12.0 }, { 2.0, 12.0 } };

    constexpr double frequency = 440.0;
    constexpr float amplitude = 0.5f;
    constexpr int blockSize = 512, numBlocks = 24;
    const auto expectedLevel = amplitude / std::sqrt (2.0f); // the input's own level

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << ", " << c.semitones << " semitones");

        TimeStretcher stretcher (true);
        stretcher.configure (2, testSampleRate);
        stretcher.setResampleBuffer (1.0, nullptr, 0);
        defaultEngine (stretcher).setTransposeSemitones (c.semitones, 0.0);

        const auto source = makeSine (10000 + juce::roundToInt (blockSize * numBlocks * c.ratio) + blockSize, frequency, amplitude);
        const auto fed = stretcher.skipLatency (source.getArrayOfReadPointers(), c.ratio);
        EXPECT_EQ (fed, std::nearbyint (stretcher.getEngine()->getLatency (c.ratio)));

        juce::AudioBuffer<float> output (2, blockSize * numBlocks);
        double read = fed;

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto start = (int) read;
            const auto numInput = (int) (read + blockSize * c.ratio) - start;
            const float* in[2] = { source.getReadPointer (0, start), source.getReadPointer (1, start) };
            float* out[2] = { output.getWritePointer (0, block * blockSize), output.getWritePointer (1, block * blockSize) };
            stretcher.process (in, numInput, out, blockSize);
            read += blockSize * c.ratio;
        }

        // The first block holds the tone's onset, which the analysis window spreads over a
        // few hundred samples; from then on the level holds.
        EXPECT_GT (rms (output.getReadPointer (0), blockSize), expectedLevel * 0.5f) << "silence after the pre-roll";

        for (int block = 1; block < numBlocks; ++block)
        {
            const auto level = rms (output.getReadPointer (0, block * blockSize), blockSize);
            EXPECT_NEAR (level, expectedLevel, expectedLevel * 0.2f) << "block " << block;
        }

        const auto expectedFrequency = frequency * std::pow (2.0, c.semitones / 12.0);
        EXPECT_NEAR (estimateFrequency (output.getReadPointer (0), output.getNumSamples()), expectedFrequency, expectedFrequency * 0.01);
        EXPECT_NEAR (estimateFrequency (output.getReadPointer (1), output.getNumSamples()), expectedFrequency, expectedFrequency * 0.01);
    }
}

//==============================================================================
namespace
{
    /** Runs blocks of blockSize outputs through an engine from its reset on, each taking the
        input samples of its share of the time ratio, and returns the output.
    */
    juce::AudioBuffer<float> runBlocks (StretchEngineAdapter& engine, const juce::AudioBuffer<float>& source,
                                        double ratio, int blockSize, int numBlocks,
                                        const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> output (2, blockSize * numBlocks);
        output.clear();
        double read = 0.0;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (beforeBlock)
                beforeBlock (block);

            const auto start = (int) read;
            const auto numInput = (int) (read + blockSize * ratio) - start;

            if (start + numInput > source.getNumSamples())
                throw std::logic_error ("the source is too short");

            const float* in[2] = { source.getReadPointer (0, start), source.getReadPointer (1, start) };
            float* out[2] = { output.getWritePointer (0, block * blockSize), output.getWritePointer (1, block * blockSize) };
            engine.process (in, numInput, out, blockSize);
            read += blockSize * ratio;
        }

        return output;
    }
}

TEST (StretchEngines, SinesKeepPitchAndLevelAtEveryRatio)
{
    struct Case { double ratio, semitones, laterSemitones; };

    // The last cases change the transposition half-way, as a voice whose pitch moves does.
    const Case cases[] = { { 0.5, 0.0, 0.0 }, { 1.0, 0.0, 0.0 }, { 2.0, 0.0, 0.0 }, { 1.0, 12.0, 12.0 },
                           { 0.5, -12.0, -12.0 }, { 2.0, 7.0, 7.0 }, { 1.0, 0.0, 5.0 }, { 0.5, 3.0, -4.0 } };

    constexpr double frequency = 440.0;
    constexpr float amplitude = 0.5f;
    constexpr int blockSize = 512, numBlocks = 64;
    const auto expectedLevel = amplitude / std::sqrt (2.0f); // the input's own level

    for (const auto& kind : allEngines())
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << kind.name << ", ratio " << c.ratio << ", " << c.semitones << " then " << c.laterSemitones << " semitones");
        auto engine = kind.make();
        engine->configure (2, testSampleRate);
        engine->setTransposeSemitones (c.semitones, 0.0);
        engine->reset();

        const auto source = makeSine (juce::roundToInt (blockSize * numBlocks * c.ratio) + blockSize, frequency, amplitude);
        const auto output = runBlocks (*engine, source, c.ratio, blockSize, numBlocks, [&] (int block) {
            if (block == numBlocks / 2)
                engine->setTransposeSemitones (c.laterSemitones, 0.0);
        });

        // The output starts after the latency, with the tone's onset spread by the library's
        // window: the level is checked from the next block on.
        const auto firstBlock = (int) std::ceil (engine->getLatency (c.ratio) / c.ratio / blockSize) + 1;
        ASSERT_LT (firstBlock, numBlocks / 2 - 2);

        // While a change of transposition passes through a phase vocoder, the two pitches
        // overlap for a few blocks and the level may dip (by up to 40 % in the Rubber Band
        // engine): there the level must only stay clear of silence.
        const auto changes = c.semitones != c.laterSemitones;
        const auto inTransition = [&] (int block) { return changes && block >= numBlocks / 2 && block < numBlocks / 2 + firstBlock; };

        for (int block = firstBlock; block < numBlocks; ++block)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (rms (output.getReadPointer (ch, block * blockSize), blockSize), expectedLevel,
                             expectedLevel * (inTransition (block) ? 0.5f : 0.2f))
                    << "block " << block << ", channel " << ch;

        // The pitch of each half. The change is heard up to the latency later: what the
        // library had taken in before it comes out at the earlier pitch.
        const struct { int from, to; double semitones; } halves[] = { { firstBlock, numBlocks / 2 - 1, c.semitones },
                                                                      { numBlocks / 2 + firstBlock, numBlocks, c.laterSemitones } };

        for (const auto& half : halves)
        {
            const auto expectedFrequency = frequency * std::pow (2.0, half.semitones / 12.0);

            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (estimateFrequency (output.getReadPointer (ch, half.from * blockSize), (half.to - half.from) * blockSize),
                             expectedFrequency, expectedFrequency * 0.01)
                    << "blocks " << half.from << " to " << half.to << ", channel " << ch;
        }
    }
}

TEST (StretchEngines, TheOutputLagsTheInputByTheLatency)
{
    // Silence, then a tone from input sample onsetAt on: the tone must come out where the
    // latency puts it, which is what lets a pre-roll of that many samples start a note with
    // its first sample.
    constexpr int onsetAt = 6000, blockSize = 512;
    constexpr float amplitude = 0.5f;

    // The tone is heard once the output passes a fifth of its amplitude.
    constexpr float threshold = 0.2f * amplitude;

    auto source = makeSine (60000, 440.0, amplitude);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::clear (source.getWritePointer (ch), onsetAt);

    for (const auto& kind : allEngines())
    for (const double ratio : { 0.5, 1.0, 2.0 })
    {
        SCOPED_TRACE (testing::Message() << kind.name << ", ratio " << ratio);
        auto engine = kind.make();
        engine->configure (2, testSampleRate);
        engine->reset();

        const auto numBlocks = (int) ((onsetAt + engine->getLatency (ratio)) / ratio / blockSize) + 8;
        const auto output = runBlocks (*engine, source, ratio, blockSize, numBlocks);

        int heard = -1;

        for (int i = 0; i < output.getNumSamples() && heard < 0; ++i)
            if (std::abs (output.getSample (0, i)) > threshold)
                heard = i;

        ASSERT_GE (heard, 0) << "the tone never came out";

        // Output sample k plays input sample k * ratio - latency.
        const auto inputHeard = heard * ratio - engine->getLatency (ratio);
        EXPECT_NEAR (inputHeard, onsetAt, kind.onsetTolerance);
    }
}

} // namespace kobu::test
