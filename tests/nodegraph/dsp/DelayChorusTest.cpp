// The chorus against juce::dsp::Chorus: with the same settings, changes and input both must
// give the same samples bit for bit, over rates, channel counts, block sizes, glides and resets.

#include "nodegraph/dsp/DelayChorus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

struct ChorusSettings
{
    // Filled by position in the tables below, so the order of the members is part of their
    // meaning: { 5.0f, 1.0f, 1.0f, -0.9f, 1.0f } sets a feedback of -0.9 and a mix of 1.
    float rate, depth, centreDelay, feedback, mix;
};

struct ChorusCase
{
    // Ends up in the generated test name, so it must be unique among the cases and hold nothing
    // but letters, digits and underscores.
    const char* name;
    double sampleRate;
    int numChannels;
    int preparedBlockSize;
    std::vector<int> blockSizes;   // cycled through, each at most the prepared size
};

// One template drives both classes, so neither can receive a setting, or an order of settings,
// that the other doesn't.
template <typename Chorus>
void apply (Chorus& c, const ChorusSettings& s)
{
    c.setRate (s.rate);
    c.setDepth (s.depth);
    c.setCentreDelay (s.centreDelay);
    c.setFeedback (s.feedback);
    c.setMix (s.mix);
}

class DelayChorusMatchesJuce : public ::testing::TestWithParam<ChorusCase> {};

TEST_P (DelayChorusMatchesJuce, SampleForSample)
{
    const auto& tc = GetParam();
    constexpr int total = 40000;

    // The product's settings first, then changes of every kind while running.
    const ChorusSettings changes[] = {
        { 0.44558f, 0.276f, 7.0f, 0.304f, 0.5f },
        { 5.0f, 1.0f, 1.0f, -0.9f, 1.0f },
        { 0.0f, 0.0f, 99.0f, 0.0f, 0.0f },
        { 20.0f, 0.5f, 30.0f, 0.99f, 0.3f },
        { 0.44558f, 0.276f, 7.0f, 0.304f, 0.5f },
    };

    juce::Random random (77);
    std::vector<std::vector<float>> ours ((size_t) tc.numChannels), theirs;

    for (auto& ch : ours)
    {
        ch.resize (total);

        // Noise for 6000 samples, then 3000 of silence, repeating: samples 6000 to 8999 are the
        // first gap, where what is left in the delay and feedback is compared on its own.
        for (int i = 0; i < total; ++i)
            ch[(size_t) i] = ((i / 3000) % 3 == 2) ? 0.0f : random.nextFloat() * 2.0f - 1.0f;
    }

    // Copied only after the fill, because both sides work in place and must start from identical
    // samples.
    theirs = ours;

    kobu::DelayChorus a;
    juce::dsp::Chorus<float> b;
    apply (a, changes[0]);
    apply (b, changes[0]);

    const juce::dsp::ProcessSpec spec { tc.sampleRate, (juce::uint32) tc.preparedBlockSize, (juce::uint32) tc.numChannels };
    a.prepare (spec);
    b.prepare (spec);

    // The change counter starts at 1 since entry 0 was applied before prepare.
    int position = 0, block = 0, change = 1;

    while (position < total)
    {
        // The last block is cut to what is left: the sizes 1, 37, 512, 200 add up to 750, so after
        // 53 rounds 250 samples remain and go as 1, 37 and 212.
        const int n = juce::jmin (tc.blockSizes[(size_t) block % tc.blockSizes.size()], total - position);

        // With 512-sample blocks there are 79 blocks, so changes fall on blocks 11 to 77 and use
        // entries 1, 2, 3, 4, 0, 1, 2.
        if (block > 0 && block % 11 == 0)
        {
            const auto& s = changes[(size_t) change++ % std::size (changes)];
            apply (a, s);
            apply (b, s);
        }

        // Block 60 lies between the changes at 55 and 66, so the reset comes alone; even the case
        // with the fewest blocks (79) gets there.
        if (block == 60)
        {
            a.reset();
            b.reset();
        }

        // An AudioBlock refers to this pointer array without copying it, so the vectors must
        // outlive both process calls.
        std::vector<float*> pa, pb;

        for (int c = 0; c < tc.numChannels; ++c)
        {
            pa.push_back (ours[(size_t) c].data() + position);
            pb.push_back (theirs[(size_t) c].data() + position);
        }

        juce::dsp::AudioBlock<float> blockA (pa.data(), (size_t) tc.numChannels, (size_t) n);
        juce::dsp::AudioBlock<float> blockB (pb.data(), (size_t) tc.numChannels, (size_t) n);
        a.process (juce::dsp::ProcessContextReplacing<float> (blockA));
        b.process (juce::dsp::ProcessContextReplacing<float> (blockB));

        position += n;
        ++block;
    }

    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
    for (int c = 0; c < tc.numChannels; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (std::memcmp (&ours[(size_t) c][(size_t) i], &theirs[(size_t) c][(size_t) i], sizeof (float)), 0)
                << "channel " << c << " sample " << i << ": " << ours[(size_t) c][(size_t) i] << " vs " << theirs[(size_t) c][(size_t) i];
}

INSTANTIATE_TEST_SUITE_P (RatesLayoutsAndBlocks, DelayChorusMatchesJuce,
    ::testing::Values (ChorusCase { "Stereo48k512", 48000.0, 2, 512, { 512 } },
                       ChorusCase { "Stereo44kMixed", 44100.0, 2, 512, { 1, 37, 512, 200 } },
                       ChorusCase { "Mono96k", 96000.0, 1, 256, { 256, 13 } },
                       ChorusCase { "Four22k", 22050.0, 4, 64, { 64, 63 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DelayChorus, ABypassedOrSeparateContextDoesWhatJucesDoes)
{
    // A bypassed context copies its input; a separate input and output block is processed as
    // the output block would be in place.
    kobu::DelayChorus a;
    // Neither side is given settings here, so the defaults of both have to agree as well.
    juce::dsp::Chorus<float> b;
    const juce::dsp::ProcessSpec spec { 48000.0, 128, 2 };
    a.prepare (spec);
    b.prepare (spec);

    juce::AudioBuffer<float> in (2, 128), outA (2, 128), outB (2, 128);
    juce::Random random (5);

    for (int round = 0; round < 4; ++round)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                in.setSample (c, i, random.nextFloat() - 0.5f);

        juce::dsp::AudioBlock<float> inBlock (in), blockA (outA), blockB (outB);
        juce::dsp::ProcessContextNonReplacing<float> ca (inBlock, blockA), cb (inBlock, blockB);
        // Round 2 alone is bypassed; round 3 then shows whether both carry the same state out of
        // the bypass.
        ca.isBypassed = cb.isBypassed = (round == 2);
        a.process (ca);
        b.process (cb);

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (outA.getReadPointer (c), outB.getReadPointer (c), 128 * sizeof (float)), 0) << round;
    }
}

TEST (DelayChorus, ProcessesNothingBeforePrepareOrWithMoreChannels)
{
    kobu::DelayChorus a;
    std::vector<float> l (64, 0.25f), r (64, 0.25f), x (64, 0.25f);
    float* three[] = { l.data(), r.data(), x.data() };

    a.processInPlace (three, 2, 64);
    EXPECT_EQ (l[10], 0.25f);

    a.prepare ({ 48000.0, 64, 2 });
    // One channel more than prepared leaves the whole call without effect, including the two
    // channels that would fit.
    a.processInPlace (three, 3, 64);
    EXPECT_EQ (x[10], 0.25f);
    EXPECT_EQ (l[10], 0.25f);

    // A block longer than the prepared size goes in pieces: no sample is left unprocessed.
    std::vector<float> longLeft (200, 0.25f), longRight (200, 0.25f);
    float* two[] = { longLeft.data(), longRight.data() };
    // 200 is three times 64 plus 8, so sample 199 lies in the short remainder after the last full
    // block.
    a.processInPlace (two, 2, 200);
    EXPECT_NE (longLeft[199], 0.25f);
}

} // namespace
