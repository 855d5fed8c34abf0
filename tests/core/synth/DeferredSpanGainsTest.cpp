/*
 * Renders the same notes through two voices and requires the results to match bit for bit. One
 * voice hands its last gains to the mix through deferSpanGains(), the other multiplies them into
 * its buffer first; apart from that flag both get the same setup from setUpVoice(). One test mixes
 * into an output buffer and also checks whether the voice buffer was left untouched, the other
 * renders for a container, where the gains have to end up in the voice buffer. As the comparison
 * is exact, the order of the multiplications counts as part of the result.
 */
#include "SynthTestHelpers.h"

#include <cstring>

namespace kobu::test
{

namespace
{
/** A stereo voice that writes a fixed signal and then either leaves its last gains to the mix
    (deferSpanGains()) or multiplies them into its buffer itself, pass by pass, as a sampler
    voice does without the deferral.
*/
class GainedSignalVoice : public ModulatorSynthVoice
{
public:
    GainedSignalVoice (ModulatorSynth* owner, bool shouldDefer)
        : ModulatorSynthVoice (owner),
          defers (shouldDefer)
    {
        // Only the channel count is set here; prepareToPlay() has to run before rendering so that
        // there are samples to write to.
        voiceBuffer.setSize (2, 0);
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        for (int c = 0; c < 2; ++c)
        {
            auto* d = voiceBuffer.getWritePointer (c, startSample);

            // The signal depends on the position in the buffer, not in the block, so a test can
            // work out any sample again with signal().
            for (int i = 0; i < numSamples; ++i)
                d[i] = signal (sameChannels ? 0 : c, startSample + i);
        }

        voiceUptime += (double) numSamples;
        // The values are indexed from the start of the buffer, like the samples, so both move by
        // startSample. Null means no values and must stay null.
        const float* values = gainValues != nullptr ? gainValues + startSample : nullptr;

        if (defers)
        {
            deferSpanGains (values, left, right);
            return;
        }

        // The values come first and the channel gains after them. Float products are rounded at
        // each step, so another order could change the last bit.
        if (values != nullptr)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), values, numSamples);

        // A gain of 1 is skipped, not multiplied: with denormals flushed to zero, even that pass
        // could change a sample.
        if (left != 1.0f)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (0, startSample), left, numSamples);

        if (right != 1.0f)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (1, startSample), right, numSamples);
    }

    /** Samples of every kind: ordinary ones, zeros of both signs, denormals and large ones. */
    static float signal (int channel, int i)
    {
        static constexpr float special[] = { 0.0f, -0.0f, 1.0e-40f, -3.0e-39f, 1.0e30f, -1.0f, 1.0f };

        // Every fifth sample from 3 on is a special one, moved along by the channel: sample 3 is
        // 0.0 on channel 0 and -0.0 on channel 1, sample 13 is 1.0e-40 on channel 0. The rest
        // follow a sine that slowly grows.
        if (i % 5 == 3)
            return special[(size_t) ((i / 5 + channel) % 7)];

        return std::sin (0.37f * (float) i + 1.3f * (float) channel) * (1.0f + 0.01f * (float) i);
    }

    const bool defers;
    // Not owned: the array must outlive the rendering and reach to the end of the rendered span.
    const float* gainValues = nullptr;
    float left = 1.0f, right = 1.0f;
    bool sameChannels = false;
};

std::vector<float> makeGainValues (int numSamples)
{
    std::vector<float> values ((size_t) numSamples);

    // Mixes gains of exactly 1 and 0 into a ramp from 0.25 to about 1.5. The test for 1 comes
    // first, so index 37, which fits both patterns, gets 1.
    for (int i = 0; i < numSamples; ++i)
        values[(size_t) i] = i % 7 == 2 ? 1.0f : (i % 11 == 4 ? 0.0f : 0.25f + 0.013f * (float) (i % 97));

    return values;
}

bool sameBits (const float* a, const float* b, int numSamples)
{
    // Comparing bytes tells 0.0 from -0.0, which == would not. An empty span counts as equal
    // without reading memory.
    return numSamples <= 0 || std::memcmp (a, b, sizeof (float) * (size_t) numSamples) == 0;
}
} // namespace

class DeferredSpanGainsTest : public SynthTest
{
protected:
    struct Case
    {
        const char* name;
        int startSample, numSamples;
        bool withValues;
        float left, right;
        float eventGain;
        int fadeLength;             // a volume fade to half the event gain over that many samples (0: none)
        bool killed;
        bool clearedOutput;
        int outputChannels;
        bool sameChannels;          // a mono sample: both channels hold the same data
        bool mixedInOnePass;        // whether the mix itself applies the gains (the buffer keeps the signal)
    };

    // Each span has to fit in here; the longest case fills it completely.
    static constexpr int bufferSize = 700;

    void setUpVoice (GainedSignalVoice& v, const Case& c, const float* values)
    {
        v.prepareToPlay (48000.0, bufferSize);
        v.startNote (60, 1.0f, nullptr, 0);
        v.gainValues = c.withValues ? values : nullptr;
        v.left = c.left;
        v.right = c.right;
        v.sameChannels = c.sameChannels;
        v.setEventGain (c.eventGain);

        // The target is relative to the event gain: 0.9 fades to 0.45. A length of 0 starts no
        // fade at all.
        if (c.fadeLength > 0)
            v.getVolumeFade().start (c.eventGain * 0.5f, c.fadeLength);

        if (c.killed)
        {
            v.setKillFadeFactor (0.99f);
            v.killVoice();
        }
    }

    juce::AudioBuffer<float> makeOutput (const Case& c)
    {
        juce::AudioBuffer<float> out (c.outputChannels, bufferSize);

        if (c.clearedOutput)
        {
            // clear() also sets the buffer's own cleared flag, which lets JUCE copy where it would
            // otherwise add. Writing samples resets that flag, so this case returns before the
            // loop.
            out.clear();
            return out;
        }

        // A new AudioBuffer has undefined contents, so both outputs need the same fill. The shift
        // by one channel and 17 samples keeps it from lining up with the voice's signal.
        for (int ch = 0; ch < c.outputChannels; ++ch)
            for (int i = 0; i < bufferSize; ++i)
                out.setSample (ch, i, 0.5f * GainedSignalVoice::signal (ch + 1, i + 17));

        return out;
    }
};

TEST_F (DeferredSpanGainsTest, TheMixAppliesDeferredGainsAsThePassesWouldHave)
{
    // The last column is false for a running fade, an event gain of 0, a cleared output and a
    // single output channel. The two volume fades end inside the span (100 of 256) and beyond it
    // (500 against 61).
    const Case cases[] =
    {
        { "values and both gains",           0, 512, true,  0.7f, 1.3f, 1.0f,  0,   false, false, 2, false, true },
        { "odd length at an odd start",      3, 137, true,  0.7f, 1.3f, 0.8f,  0,   false, false, 2, false, true },
        { "one sample",                      5, 1,   true,  0.3f, 0.9f, 0.6f,  0,   false, false, 2, false, true },
        { "seven samples",                   1, 7,   false, 0.3f, 0.9f, 1.0f,  0,   false, false, 2, false, true },
        { "no samples",                      8, 0,   true,  0.3f, 0.9f, 1.0f,  0,   false, false, 2, false, true },
        { "values only, gains of 1",         0, 300, true,  1.0f, 1.0f, 1.0f,  0,   false, false, 2, false, true },
        { "left gain of 1",                  2, 213, true,  1.0f, 0.5f, 1.0f,  0,   false, false, 2, false, true },
        { "right gain of 1, event gain",     2, 213, false, 0.5f, 1.0f, 0.75f, 0,   false, false, 2, false, true },
        { "mono sample",                     0, 129, true,  0.6f, 1.2f, 0.9f,  0,   false, false, 2, true,  true },
        { "volume fade over the span",       0, 256, true,  0.7f, 1.3f, 0.9f,  100, false, false, 2, false, false },
        { "volume fade past the span",       4, 61,  true,  0.7f, 1.3f, 0.9f,  500, false, false, 2, false, false },
        { "kill fade",                       0, 255, true,  0.7f, 1.3f, 1.0f,  0,   true,  false, 2, false, false },
        { "event gain of 0",                 0, 99,  true,  0.7f, 1.3f, 0.0f,  0,   false, false, 2, false, false },
        { "cleared output",                  0, bufferSize, true, 0.7f, 1.3f, 0.8f, 0, false, true, 2, false, false },
        { "one output channel",              0, 77,  true,  0.7f, 1.3f, 0.8f,  0,   false, false, 1, false, false },
    };

    auto synth = makeDcSynth (1);
    const auto values = makeGainValues (bufferSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        GainedSignalVoice deferring (synth.get(), true), applying (synth.get(), false);
        setUpVoice (deferring, c, values.data());
        setUpVoice (applying, c, values.data());

        // Each voice adds to its own copy, as a shared output would hold the sum of both.
        auto deferredOut = makeOutput (c);
        auto appliedOut = makeOutput (c);
        deferring.renderNextBlock (deferredOut, c.startSample, c.numSamples);
        applying.renderNextBlock (appliedOut, c.startSample, c.numSamples);

        // The whole buffer is compared, so a sample that just one of them writes outside the span
        // is found too.
        for (int ch = 0; ch < c.outputChannels; ++ch)
            EXPECT_TRUE (sameBits (deferredOut.getReadPointer (ch), appliedOut.getReadPointer (ch), bufferSize)) << "channel " << ch;

        // The gain and fade states must have moved on equally as well, or the next block would
        // differ.
        EXPECT_EQ (deferring.getEventGain(), applying.getEventGain());
        EXPECT_EQ (deferring.getKillFadeValue(), applying.getKillFadeValue());
        EXPECT_EQ (deferring.isKilled(), applying.isKilled());

        // Where the mix takes the gains, no pass went over the span: the buffer holds the signal.
        auto& buffer = deferring.getVoiceBuffer();
        bool keptSignal = true;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = c.startSample; i < c.startSample + c.numSamples; ++i)
                keptSignal = keptSignal && buffer.getSample (ch, i) == GainedSignalVoice::signal (c.sameChannels ? 0 : ch, i);

        // This works both ways: a case marked false must have changed the buffer. An empty span
        // proves nothing either way, so both sides become true for it.
        EXPECT_EQ (keptSignal || c.numSamples == 0, c.mixedInOnePass || c.numSamples == 0);
    }
}

TEST_F (DeferredSpanGainsTest, AContainerGetsTheGainsInTheVoiceBuffer)
{
    struct ContainerCase { const char* name; int startSample, numSamples; bool withValues, killed; };

    const ContainerCase cases[] =
    {
        { "values and gains", 0, 512, true, false },
        { "odd span", 9, 31, true, false },
        { "gains only, killed", 3, 100, false, true },
    };

    auto synth = makeDcSynth (1);
    const auto values = makeGainValues (bufferSize);

    for (const auto& cc : cases)
    {
        SCOPED_TRACE (cc.name);
        // The fields for the output and the last flag have no effect here, as neither makeOutput()
        // nor the signal check is used.
        const Case c { cc.name, cc.startSample, cc.numSamples, cc.withValues, 0.7f, 1.3f, 1.0f, 0, cc.killed, false, 2, false, false };

        GainedSignalVoice deferring (synth.get(), true), applying (synth.get(), false);
        setUpVoice (deferring, c, values.data());
        setUpVoice (applying, c, values.data());

        deferring.renderForContainer (c.startSample, c.numSamples);
        applying.renderForContainer (c.startSample, c.numSamples);

        // Only the rendered span is compared, because calculateBlock() does not write the samples
        // around it.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (sameBits (deferring.getVoiceBuffer().getReadPointer (ch, c.startSample),
                                   applying.getVoiceBuffer().getReadPointer (ch, c.startSample), c.numSamples)) << "channel " << ch;
    }
}

} // namespace kobu::test
