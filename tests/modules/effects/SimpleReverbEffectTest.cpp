// The algorithmic reverb: its attributes as JUCE's reverb parameters, the dry level that
// follows the wet level, freezing, and the output beside JUCE's reverb in stereo and in mono.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/SimpleReverbEffect.h"

namespace kobu::test
{

// Holds one prepared reverb per test. Tests that compare several runs call SetUp() again, which
// replaces the reverb by a new one with no tail and with its starting attributes.
class SimpleReverbEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        reverb = create<SimpleReverbEffect> ("SimpleReverb");
        reverb->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { reverb->setAttribute (index, value, dispatch::dontDispatch); }

    // White noise between -level and level. The seed is fixed, so equal arguments give equal
    // samples and a failure can be repeated.
    static juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float level)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        juce::Random r (11);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, level * (2.0f * r.nextFloat() - 1.0f));

        return b;
    }

    std::unique_ptr<SimpleReverbEffect> reverb;
};

TEST_F (SimpleReverbEffectTest, WetLevelSetsTheDryLevelAndDryLevelItselfChangesNothing)
{
    const float initial[] = { 0.8f, 0.6f, 0.2f, 0.8f, 0.8f, 0.1f };

    for (int i = 0; i < SimpleReverbEffect::numParameters; ++i)
        EXPECT_FLOAT_EQ (reverb->getAttribute (i), initial[i]) << i;

    // Index 6 lies past the six starting values and reads 1. The default reported for index 0 is 1
    // as well, although a new reverb starts there at 0.8.
    EXPECT_EQ (reverb->getAttribute (6), 1.0f);
    EXPECT_EQ (reverb->getDefaultValue (0), 1.0f);

    set (SimpleReverbEffect::WetLevel, 0.3f);
    EXPECT_FLOAT_EQ (reverb->getAttribute (SimpleReverbEffect::DryLevel), 0.7f);

    // Writing the dry level has no effect: it stays at 1 - 0.3 = 0.7, as derived from the wet
    // level.
    set (SimpleReverbEffect::DryLevel, 0.5f);
    EXPECT_FLOAT_EQ (reverb->getAttribute (SimpleReverbEffect::DryLevel), 0.7f);

    // The next block hands them to the reverb.
    auto b = makeNoise (2, blockSize, 0.1f);
    renderInBlocks (*reverb, b, blockSize);
    EXPECT_FLOAT_EQ (reverb->getParametersInUse().wetLevel, 0.3f);
    EXPECT_FLOAT_EQ (reverb->getParametersInUse().dryLevel, 0.7f);

    // A tree with RoomSize alone: the others restore 0, and the dry level follows as 1.
    juce::ValueTree partial ("Processor");
    partial.setProperty ("Type", "SimpleReverb", nullptr);
    partial.setProperty ("RoomSize", 0.5, nullptr);
    reverb->restoreFromValueTree (partial);

    // In index order: the room size from the tree, then zeros, except for the dry level, which is
    // 1 - 0 = 1.
    const float restored[] = { 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    for (int i = 0; i < SimpleReverbEffect::numParameters; ++i)
        EXPECT_FLOAT_EQ (reverb->getAttribute (i), restored[i]) << i;
}

TEST_F (SimpleReverbEffectTest, FreezeModeFromOneHalfKeepsTheTail)
{
    // Feeds a quarter of a second of noise, sets the freeze mode, renders three seconds of silence
    // and returns the level of the last 4410 samples, a tenth of a second.
    auto tailLevel = [this] (float freezeMode)
    {
        SetUp();
        // Full wet makes the dry level 0, so the reverb's own sound is what gets measured.
        set (SimpleReverbEffect::WetLevel, 1.0f);

        auto noise = makeNoise (2, (int) sampleRate / 4, 0.5f);
        renderInBlocks (*reverb, noise, blockSize);

        // Set after the noise has gone in, because JUCE's reverb takes no new input while it is
        // frozen.
        set (SimpleReverbEffect::FreezeMode, freezeMode);

        juce::AudioBuffer<float> silence (2, 3 * (int) sampleRate);
        silence.clear();
        renderInBlocks (*reverb, silence, blockSize);

        return silence.getRMSLevel (0, silence.getNumSamples() - 4410, 4410);
    };

    // The two values lie on either side of the threshold of 0.5. The unfrozen tail must end at
    // least 40 dB (a factor of 0.01) below the frozen one.
    const float frozen = tailLevel (0.5f);
    const float free = tailLevel (0.49f);

    EXPECT_GT (frozen, 0.01f);
    EXPECT_LT (free, frozen * 0.01f);
}

TEST_F (SimpleReverbEffectTest, OutputIsHalfOfJuceReverbInStereoAndInMono)
{
    for (const int numChannels : { 2, 1 })
    {
        SCOPED_TRACE (numChannels);
        SetUp();

        // JUCE's reverb ramps its gains for 10 ms after a change: both start from the same
        // settled parameters and ramp to the same new ones.
        juce::Reverb reference;
        // The order matters: setting the sample rate moves JUCE's smoothed gains straight to their
        // targets, so the old parameters have to be there already. The new ones, set further down,
        // then start a ramp as they do in the effect.
        reference.setParameters (reverb->getReverbParameters());
        reference.setSampleRate (sampleRate);

        set (SimpleReverbEffect::RoomSize, 0.6f);
        set (SimpleReverbEffect::WetLevel, 0.4f);
        set (SimpleReverbEffect::Width, 0.5f);

        reference.setParameters (reverb->getReverbParameters());
        reference.reset();

        auto ours = makeNoise (numChannels, 4 * blockSize, 0.3f);
        auto theirs = ours;

        for (int start = 0; start < ours.getNumSamples(); start += blockSize)
        {
            // Refers to the samples of ours without copying them, so the effect writes its result
            // straight into that buffer.
            juce::AudioBuffer<float> block (ours.getArrayOfWritePointers(), numChannels, start, blockSize);
            reverb->applyEffect (block, 0, blockSize);

            if (numChannels == 2)
                reference.processStereo (theirs.getWritePointer (0, start), theirs.getWritePointer (1, start), blockSize);
            else
                reference.processMono (theirs.getWritePointer (0, start), blockSize);
        }

        // The effect's output has half the level of JUCE's, in the dry and the wet part alike,
        // hence the factor 0.5.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < ours.getNumSamples(); i += 13)
                ASSERT_NEAR (ours.getSample (c, i), 0.5f * theirs.getSample (c, i), 1.0e-6f) << c << " " << i;
    }
}

} // namespace kobu::test
