// The reverb engine against juce::Reverb: the same settings and input must give the same
// samples bit for bit, whatever the rate, channel count, block sizes, glides, freeze and resets.

#include "nodegraph/dsp/CombAllPassReverb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace
{

struct ReverbCase
{
    const char* name;
    double sampleRate;
    bool stereo;
    std::vector<int> blockSizes;   // cycled through
};

juce::Reverb::Parameters settings (float room, float damp, float wet, float dry, float width, float freeze)
{
    juce::Reverb::Parameters p;
    p.roomSize = room;
    p.damping = damp;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = freeze;
    return p;
}

/** Input with bursts of noise, an impulse and long silences (where the tails decay towards the
    denormal range).
*/
std::vector<float> makeInput (int numSamples, juce::Random& random)
{
    std::vector<float> x ((size_t) numSamples, 0.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        const int phase = (i / 4000) % 4;

        if (phase == 0)
            x[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        else if (phase == 2 && i % 4000 == 0)
            x[(size_t) i] = 1.0f;
    }

    return x;
}

/** Plays the case through ours (its vectors limited to a width) and JUCE's and compares. */
void playBeside (const ReverbCase& c, kobu::CombAllPassReverb::VectorWidth width)
{
    constexpr int total = 60000;

    juce::Random random (1234);
    auto left = makeInput (total, random);
    auto right = makeInput (total, random);
    auto leftRef = left;
    auto rightRef = right;

    kobu::CombAllPassReverb ours;
    juce::Reverb theirs;
    ours.limitVectors (width);
    ours.setSampleRate (c.sampleRate);
    theirs.setSampleRate (c.sampleRate);

    // Settings changed while running: glides of every gain, freeze on and off, a reset.
    const juce::Reverb::Parameters changes[] = {
        settings (0.5f, 0.5f, 0.33f, 0.4f, 1.0f, 0.0f),
        settings (0.948f, 0.36f, 0.33f, 0.0f, 0.5f, 0.0f),
        settings (0.2f, 0.9f, 1.0f, 1.0f, 0.0f, 0.0f),
        settings (0.7f, 0.1f, 0.5f, 0.2f, 0.8f, 1.0f),
        settings (0.3f, 0.0f, 0.25f, 0.6f, 0.3f, 0.0f),
    };

    int position = 0, block = 0, change = 0;

    while (position < total)
    {
        const int n = juce::jmin (c.blockSizes[(size_t) block % c.blockSizes.size()], total - position);

        if (block % 9 == 0)
        {
            const auto& p = changes[(size_t) change++ % std::size (changes)];
            ours.setParameters (p);
            theirs.setParameters (p);
        }

        if (block == 40)
        {
            ours.reset();
            theirs.reset();
        }

        if (c.stereo)
        {
            ours.processStereo (left.data() + position, right.data() + position, n);
            theirs.processStereo (leftRef.data() + position, rightRef.data() + position, n);
        }
        else
        {
            ours.processMono (left.data() + position, n);
            theirs.processMono (leftRef.data() + position, n);
        }

        position += n;
        ++block;
    }

    EXPECT_EQ (ours.getParameters().roomSize, theirs.getParameters().roomSize);

    for (int i = 0; i < total; ++i)
    {
        ASSERT_EQ (std::memcmp (&left[(size_t) i], &leftRef[(size_t) i], sizeof (float)), 0)
            << "left sample " << i << ": " << left[(size_t) i] << " vs " << leftRef[(size_t) i];
        ASSERT_EQ (std::memcmp (&right[(size_t) i], &rightRef[(size_t) i], sizeof (float)), 0)
            << "right sample " << i;
    }
}

const ReverbCase reverbCases[] =
{
    { "Stereo44k512", 44100.0, true, { 512 } },
    { "Stereo48kMixed", 48000.0, true, { 1, 7, 64, 333, 2048 } },
    { "Stereo96kOdd", 96000.0, true, { 129, 3 } },
    { "Stereo22k", 22050.0, true, { 256 } },
    { "Mono44kMixed", 44100.0, false, { 512, 1, 100 } },
    { "Mono48k", 48000.0, false, { 480 } },
};

class CombAllPassReverbMatchesJuce : public ::testing::TestWithParam<ReverbCase> {};

TEST_P (CombAllPassReverbMatchesJuce, SampleForSample)
{
    playBeside (GetParam(), kobu::CombAllPassReverb::getWidestVectors());
}

INSTANTIATE_TEST_SUITE_P (RatesLayoutsAndBlocks, CombAllPassReverbMatchesJuce, ::testing::ValuesIn (reverbCases),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Each width of vectors that this processor runs, one sample at a time included, gives JUCE's
// samples: the narrower paths are what processors without the wider vectors take.
using Width = kobu::CombAllPassReverb::VectorWidth;
const char* const widthNames[] = { "One", "Four", "Eight" };

class CombAllPassReverbWidths : public ::testing::TestWithParam<std::tuple<ReverbCase, Width>> {};

TEST_P (CombAllPassReverbWidths, MatchJuce)
{
    const auto& [c, width] = GetParam();

    if ((int) width > (int) kobu::CombAllPassReverb::getWidestVectors())
        GTEST_SKIP() << "this processor has no vectors of that width";

    playBeside (c, width);
}

INSTANTIATE_TEST_SUITE_P (RatesLayoutsAndBlocks, CombAllPassReverbWidths,
    ::testing::Combine (::testing::ValuesIn (reverbCases), ::testing::Values (Width::one, Width::four, Width::eight)),
    [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "In" + widthNames[(int) std::get<1> (info.param)]; });

TEST (CombAllPassReverb, ANewRateClearsTheTailAsJucesDoes)
{
    // Changing the rate sizes the lines again and clears them; going back to the same rate
    // clears them too. Both sides are compared after each step.
    kobu::CombAllPassReverb ours;
    juce::Reverb theirs;

    std::vector<float> a (2000), b (2000);

    for (double rate : { 44100.0, 48000.0, 48000.0, 32000.0 })
    {
        ours.setSampleRate (rate);
        theirs.setSampleRate (rate);

        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = (i % 500 == 0) ? 0.8f : 0.0f;

        ours.processMono (a.data(), (int) a.size());
        theirs.processMono (b.data(), (int) b.size());
        ASSERT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0) << rate;
    }
}

} // namespace
