// The convolution node and its engine: the impulse resampled to the processing rate, the head
// and tail partitions, the output of a unit impulse after the crossfade, the refusal of frame
// processing, the impulse's damping and high cut, the parameter callbacks (gate, damping, high
// cut, multithreading) and the release of replaced convolvers away from the audio thread.

#include "ConvolutionTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/filters/FilterRenderData.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/filters/SimpleOnePoleSubType.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace vantra::filters
{

using namespace convolution_test;

// The impulse is loaded first on purpose: prepare has to build from the file that is already held.
// 44100 samples at 44100 Hz last one second, so the length must equal the processing rate, 48000
// and then 44100. The second prepare shows that a change of rate builds the impulse again instead
// of keeping the 48000 samples.
TEST (ConvolutionNode, ResamplesTheImpulseToTheProcessingRate)
{
    ConvolutionFixture f;
    f.load (makeImpulse (44100), 44100.0);
    EXPECT_EQ (f.node.getLastImpulse().getNumSamples(), 0) << "nothing is built before prepare";

    f.node.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (f.node.getLastImpulse().getNumSamples(), 48000);

    f.node.prepare ({ 44100.0, 512, 2 });
    EXPECT_EQ (f.node.getLastImpulse().getNumSamples(), 44100);
}

// The head block is the block size rounded up to a power of two, so 441 gives 512. The tail block
// is the rest of the impulse rounded up the same way, held between the head block and 8192. For
// 3000 samples at 512 the rest is 2488, giving 4096; for 600 it is 88, which the lower bound lifts
// to 512; for 4160 at 64 it is exactly 4096 and stays there.
TEST (ConvolutionNode, PartitionsFollowTheBlockSizeAndTheImpulseLength)
{
    const struct { int blockSize, impulseLength, head, tail; } cases[] = {
        // The tail block covers what the head block leaves of the impulse, in a power of two
        // from the head block up to 8192.
        { 512, 3000, 512, 4096 },
        { 512, 100000, 512, 8192 },
        { 441, 3000, 512, 4096 },
        { 512, 600, 512, 512 },
        { 512, 300, 512, 512 },            // shorter than a block: the head block
        { 64, 1000, 64, 1024 },
        { 64, 4160, 64, 4096 },            // a rest that is a power of two is its own size
        { 64, 100000, 64, 8192 },
        { 32, 100000, 32, 8192 },
        { 128, 8000, 128, 8192 },
        { 4096, 400000, 4096, 8192 },      // never beyond 8192
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.blockSize << ", impulse " << c.impulseLength);
        ConvolutionFixture f;
        // Prepared before the load, so that the load itself builds the convolvers and they can be
        // read at once, without running the message loop.
        f.node.prepare ({ 44100.0, c.blockSize, 2 });
        f.load (makeImpulse (c.impulseLength), 44100.0);

        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_NE (f.node.getConvolver (ch), nullptr);
            EXPECT_EQ (f.node.getConvolver (ch)->getHeadBlockSize(), c.head);
            EXPECT_EQ (f.node.getConvolver (ch)->getTailBlockSize(), c.tail);
            EXPECT_EQ (f.node.getConvolver (ch)->getFFTType(), 5);
        }
    }
}

// With a unit impulse the wet signal is the input itself, so the output can be compared sample by
// sample and shows both the fixed gain of 0.5 and the absence of added latency: out[i] is held
// against input[i], not an earlier sample. The block size of 441 covers a block that is no power
// of two.
TEST (ConvolutionNode, AUnitImpulseGivesHalfTheInputAfterTheCrossfade)
{
    for (const int blockSize : { 64, 441, 512 })
    {
        SCOPED_TRACE (blockSize);
        ConvolutionFixture f;
        f.node.prepare ({ 44100.0, blockSize, 2 });

        auto silent = f.process (blockSize, blockSize);
        EXPECT_EQ (silent[0][0], 0.0f) << "no impulse yet: silence";

        f.load (makeImpulse (100, 2, true), 44100.0);
        // A first impulse also fades in, although nothing but silence is there to fade from.
        EXPECT_TRUE (f.node.isCrossfading());

        const int numSamples = 4000;
        const auto out = f.process (numSamples, blockSize);

        // The largest deviation over both channels is collected and checked once, so a failure
        // reports one number instead of thousands. The comparison starts at 882, which is 20 ms at
        // 44.1 kHz: before that the crossfade still scales the output.
        float worst = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 882; i < numSamples; ++i)
                worst = std::max (worst, std::abs (out[(size_t) c][(size_t) i] - 0.5f * f.input[(size_t) c][(size_t) i]));

        EXPECT_LT (worst, 2e-6f);
        EXPECT_FALSE (f.node.isCrossfading());
    }
}

TEST (ConvolutionNode, TheTwoStageOutputIsTheConvolution)
{
    // A long noise impulse through every stage: head, first tail block and the rest.
    const int length = 20000;
    // With heads of 256 and 64 the rest of this impulse is 19744 and 19936 samples. Both go past
    // the largest tail block of 8192, so one tail block can't cover it and the last stage has work
    // to do.
    const auto impulse = makeImpulse (length, 2);

    for (const auto& [blockSize, multithread] : { std::pair { 256, false }, std::pair { 256, true }, std::pair { 64, false },
                                                  std::pair { 64, true } })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize << (multithread ? ", tails on the background thread" : ", tails in the call"));
        ConvolutionFixture f;
        f.node.setMultithread (multithread ? 1.0 : 0.0);
        f.node.prepare ({ 44100.0, blockSize, 2 });
        f.load (impulse, 44100.0);
        // 2048 samples outlast the 882 of the crossfade. The reset that follows drops the history
        // they leave behind; without it their reverberation would ring into the output below,
        // while the expected sum knows only the input from sample 0 of the next call.
        f.process (2048, blockSize);   // past the crossfade
        ASSERT_FALSE (f.node.isCrossfading());
        f.node.reset();

        const int numSamples = 26048;
        const auto out = f.process (numSamples, blockSize, 3);

        // The positions lie at the start, on both sides of 4096, 8192 and 16384, where a block
        // handed over one step early or late would show, and beyond the impulse's length. Direct
        // convolution costs up to 20000 products per position, which is why a few are picked.
        for (const int i : { 0, 100, 4095, 4096, 8191, 8192, 9000, 16383, 16384, 20000, 25999 })
        {
            double expected = 0.0;

            // The upper bound keeps both indices in range: i - k can't fall below 0, and k stays
            // inside the impulse. For i = 100 the sum has 101 terms; for i = 25999 it has all
            // 20000 and reads the input from 6000 to 25999.
            for (int k = 0; k <= std::min (i, length - 1); ++k)
                expected += (double) impulse.getSample (1, k) * f.input[1][(size_t) (i - k)];

            // The right channel is compared, and the impulse's own channel 1 is used for the sum,
            // so swapped or shared channels would fail here. The factor is the same 0.5 as with a
            // unit impulse.
            EXPECT_NEAR (out[1][(size_t) i], 0.5 * expected, 1e-4) << "sample " << i;
        }
    }
}

TEST (ConvolutionNode, BlockSizeOneCannotBePrepared)
{
    ConvolutionFixture f;

    // The exception is caught by hand because its code and its text are both examined. FAIL leaves
    // the test at once, so a prepare that returns normally doesn't reach the check after the
    // block.
    try
    {
        f.node.prepare ({ 44100.0, 1, 2 });
        FAIL() << "prepared for frames";
    }
    catch (const Error& e)
    {
        EXPECT_EQ (e.code, Error::NoFrameProcessing);
        // The plain number is checked beside the enumerator, so that renumbering the error codes
        // is noticed.
        EXPECT_EQ (e.code, 5);
        EXPECT_TRUE (e.toString().contains ("Can't be used in frame processing context")) << e.toString();
    }

    EXPECT_FALSE (f.node.isPrepared());
}

// The gate is a switch at 0.5 with a fade of 60 ms either way. Closing lets the convolvers run on
// under the fade; opening asks for a restart, so that the tail from before the gate closed isn't
// heard again. The steps depend on each other: each one starts from the fade and restart state
// left by the one before.
TEST (ConvolutionNode, GateOpensAtOneHalfWithAResetAndClosesWithoutOne)
{
    ConvolutionFixture f;
    f.node.prepare ({ 44100.0, 512, 2 });
    f.load (makeImpulse (3000), 44100.0);
    f.process (2048, 512);

    f.node.setGate (0.0);
    EXPECT_FALSE (f.node.getProcessingState());
    EXPECT_TRUE (f.node.isEnableFadeActive());
    EXPECT_FALSE (f.node.isRestartPending()) << "closing resets nothing";

    // 60 ms at 44.1 kHz: 2646 samples of fade, then silence.
    f.process (2646, 441);
    // Six blocks of 441 make exactly 2646 samples, so the fade must end with the last of them and
    // not one block later.
    EXPECT_FALSE (f.node.isEnableFadeActive());
    const auto closed = f.process (1024, 512);

    for (const auto& ch : closed)
        for (const auto s : ch)
            ASSERT_EQ (s, 0.0f);

    // Just under the threshold the gate stays closed, then 0.5 itself opens it: the comparison
    // includes 0.5.
    f.node.setGate (0.4999);
    EXPECT_FALSE (f.node.getProcessingState());
    f.node.setGate (0.5);
    EXPECT_TRUE (f.node.getProcessingState());
    EXPECT_TRUE (f.node.isRestartPending()) << "opening resets the convolvers";
    EXPECT_TRUE (f.node.isEnableFadeActive());

    // setGate only marks the restart as pending; processing carries it out, and a single block is
    // enough. The fade is longer than that block and needs the further 2646 samples.
    f.process (512, 512);
    EXPECT_FALSE (f.node.isRestartPending());
    f.process (2646, 512);
    EXPECT_FALSE (f.node.isEnableFadeActive());

    // 0.5 and 1.0 both mean open. The resulting state is compared, not the parameter value, so a
    // modulated gate that moves above 0.5 doesn't fade or restart again.
    f.node.setGate (1.0);
    EXPECT_FALSE (f.node.isEnableFadeActive()) << "the same state again starts no fade";
    EXPECT_FALSE (f.node.isRestartPending());
}

TEST (ConvolutionNode, DampingAndHighCutShapeTheImpulse)
{
    juce::AudioSampleBuffer ones (1, 1000);

    // A constant impulse makes the damping visible directly: each sample of the result is 0.5
    // times the damping factor at that position.
    for (int i = 0; i < 1000; ++i)
        ones.setSample (0, i, 0.5f);

    ConvolutionFixture f;

    // Before prepare the values are only stored.
    f.node.setDampingParameter (-100.0);
    // -100 dB counts as silence, a gain of exactly 0 and not 0.00001, and values below it give the
    // same.
    EXPECT_EQ (f.node.getDampingGain(), 0.0f);
    f.node.setDampingParameter (-120.0);
    EXPECT_EQ (f.node.getDampingGain(), 0.0f);
    f.node.setHiCutParameter (20000.0);
    EXPECT_EQ (f.node.getLastImpulse().getNumSamples(), 0);

    f.node.prepare ({ 44100.0, 512, 2 });
    f.load (ones, 44100.0);
    const auto& damped = f.node.getLastImpulse();
    ASSERT_EQ (damped.getNumSamples(), 1000);

    // With a gain of 0 the factor is e^(-4i/n) alone: 0.5 at sample 0, about 0.184 at 250 (e^-1)
    // and about 0.0092 at 999.
    for (const int i : { 0, 250, 999 })
        EXPECT_NEAR (damped.getSample (0, i), 0.5f * std::exp (-4.0f * i / 1000.0f), 1e-6f) << i;

    EXPECT_EQ (damped.getSample (1, 500), damped.getSample (0, 500)) << "a mono file feeds both channels";

    // Rebuilt on the message thread, at the lock-free updater's next poll.
    f.node.setDampingParameter (0.0);
    // The gain changes inside the setter, while the impulse follows later. The last sample is
    // watched because damping lowers it the most, from 0.5 to about 0.0092, so it can't be
    // mistaken for the restored one.
    EXPECT_EQ (f.node.getDampingGain(), 1.0f);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("0 dB to restore the undamped impulse",
                                                  [&] { return f.node.getLastImpulse().getSample (0, 999) == 0.5f; }));

    // The high cut, on an impulse at half the sample rate.
    juce::AudioSampleBuffer nyquist (1, 1000);

    // Alternating signs put all of the energy at half the sample rate, where a low-pass takes away
    // the most. Index 999 is odd, so the unfiltered value there is -0.5.
    for (int i = 0; i < 1000; ++i)
        nyquist.setSample (0, i, (i % 2) == 0 ? 0.5f : -0.5f);

    f.load (nyquist, 44100.0);
    EXPECT_EQ (f.node.getLastImpulse().getSample (0, 999), -0.5f) << "20000 Hz leaves it unfiltered";

    // The cut-off falls along the impulse. By the block that holds sample 999 it is down to about
    // 530 Hz, so hardly anything of the alternating signal is left at the sample that is watched.
    f.node.setHiCutParameter (500.0);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("any lower cut to filter",
                                                  [&] { return std::abs (f.node.getLastImpulse().getSample (0, 999)) < 0.05f; }));

    f.node.setHiCutParameter (20000.0);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("20000 Hz to leave it unfiltered again",
                                                  [&] { return f.node.getLastImpulse().getSample (0, 999) == -0.5f; }));
}

/** The impulse a rebuild should make of a file, from the rules one by one: resampled by a
    fresh Lagrange interpolator to round (length x ratio) samples (copied at the same rate), the first two channels (a
    mono file twice), multiplied by D + (1 - D) e^(-4i/n), low-passed by two one-pole filters
    whose cut-off, set for each block of 64 samples starting at k, is 20 + 19980 m Hz with
    m = f / 20000 + (1 - f / 20000) e^(-8k/n), and sanitised.
*/
juce::AudioSampleBuffer expectedImpulse (const juce::AudioSampleBuffer& file, double fileRate, double sampleRate,
                                         double dampingDecibels, double highCut)
{
    const double ratio = sampleRate / fileRate;
    // Rounded to the nearest length, not cut off: 5000 samples from 48000 to 44100 Hz give
    // 4593.75, hence 4594.
    const int n = (int) std::lround (file.getNumSamples() * ratio);
    juce::AudioSampleBuffer out (2, n);

    for (int c = 0; c < 2; ++c)
    {
        // The index is limited to the file's last channel, so a mono file is read twice and a
        // stereo file once per side.
        const auto* in = file.getReadPointer (std::min (c, file.getNumChannels() - 1));

        if (ratio == 1.0)
        {
            out.copyFrom (c, 0, in, n);
        }
        else
        {
            // The interpolator keeps the last input samples as state, so each channel gets its
            // own; sharing one would carry the end of the left channel into the start of the
            // right. Its speed is input samples per output sample, the inverse of ratio: 0.5 when
            // going from 48000 to 96000 Hz.
            juce::LagrangeInterpolator interpolator;
            interpolator.process (1.0 / ratio, in, out.getWritePointer (c), n, file.getNumSamples(), 0);
        }
    }

    // The gain d is the level the factor falls towards, not a gain on the whole impulse: sample 0
    // keeps a factor of 1. For -20 dB, d is 0.1, and halfway through the factor is 0.1 + 0.9 e^-2,
    // about 0.22. At 0 dB, d is 1 and the factor is 1 throughout.
    const float d = dampingDecibels > -100.0 ? juce::Decibels::decibelsToGain ((float) dampingDecibels) : 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            out.setSample (c, i, out.getSample (c, i) * (d + (1.0f - d) * std::exp ((float) i / (-0.25f * (float) n))));

    // At 20000 Hz the filters are left out altogether. Running them with a cut-off of 20000 Hz
    // would still change the samples.
    if (highCut < 20000.0)
    {
        // Two filters run in series over the same samples. They live outside the block loop
        // because their state has to carry over from one block of 64 to the next; starting afresh
        // would leave a step at each boundary.
        kobu::MultiChannelFilter<kobu::SimpleOnePoleSubType> filters[2];

        for (auto& f : filters)
        {
            f.setType (0);
            f.prepare (sampleRate, 64, 2);
            // No smoothing, as the rule gives each block one cut-off with no glide from the
            // previous one.
            f.setSmoothing (0.0);
        }

        for (int k = 0; k < n; k += 64)
        {
            // At k = 0, m is 1 and the cut-off 20000 Hz, whatever the setting. For 2000 Hz and n =
            // 3000 it is about 2373 Hz at k = 1472 and about 2025 Hz in the last block at 2944.
            // That block has 56 samples, which is why its length is limited to n - k.
            const double m = highCut / 20000.0 + (1.0 - highCut / 20000.0) * std::exp (-8.0 * k / (double) n);

            for (auto& f : filters)
            {
                f.setFrequency (20.0 + 19980.0 * m);
                kobu::FilterRenderData r (out, k, std::min (64, n - k));
                f.process (r);
            }
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto x = out.getSample (c, i);
            // Adding 0.1 and taking it away rounds tiny values to 0: 1e-9 is less than half the
            // float spacing near 0.1. Zero, denormal, infinite and NaN samples give 0.1 - 0.1 = 0.
            // The volatile keeps the compiler from folding the two steps into nothing. Ordinary
            // samples shift by a rounding error too, so this step belongs in the expected values.
            volatile float shifted = std::isnormal (x) ? x + 0.1f : 0.1f;
            out.setSample (c, i, shifted - 0.1f);
        }
    }

    return out;
}

TEST (ConvolutionNode, TheImpulseIsResampledDampedAndCutAsItsSettingsSay)
{
    // The expected lengths are written out instead of computed, so the rounding is checked apart
    // from the helper: 777 samples from 22050 to 48000 Hz give 1691.43, hence 1691. The rows go
    // from resampling alone to damping and high cut together, so the first failing row narrows
    // down the step.
    const struct
    {
        double fileRate, sampleRate;
        int length, channels;
        double damping, highCut;
        int expectedLength;
    } cases[] = {
        { 48000.0, 96000.0, 1000, 2, 0.0, 20000.0, 2000 },
        { 48000.0, 44100.0, 1000, 2, 0.0, 20000.0, 919 },        // round (1000 x 0.91875)
        { 48000.0, 44100.0, 1000, 1, -6.0, 20000.0, 919 },       // a mono file feeds both sides
        { 44100.0, 44100.0, 3000, 2, 0.0, 2000.0, 3000 },
        { 48000.0, 44100.0, 5000, 2, -20.0, 500.0, 4594 },
        { 22050.0, 48000.0, 777, 2, -100.0, 8000.0, 1691 },      // -100 dB: a factor of 0
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.length << " samples at " << c.fileRate << " Hz used at " << c.sampleRate
                                         << " Hz, " << c.channels << " channels, damping " << c.damping << " dB, high cut "
                                         << c.highCut << " Hz");
        ConvolutionFixture f;
        // Both settings are stored before prepare and load, so the impulse is built once with them
        // in place and no deferred rebuild has to be awaited.
        f.node.setDampingParameter (c.damping);
        f.node.setHiCutParameter (c.highCut);
        f.node.prepare ({ c.sampleRate, 512, 2 });

        const auto file = makeImpulse (c.length, c.channels);
        f.load (file, c.fileRate);

        const auto& impulse = f.node.getLastImpulse();
        // A wrong length ends the test here, since the loop below reads expectedLength samples
        // from both buffers.
        ASSERT_EQ (impulse.getNumSamples(), c.expectedLength);
        const auto expected = expectedImpulse (file, c.fileRate, c.sampleRate, c.damping, c.highCut);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.expectedLength; ++i)
                ASSERT_NEAR (impulse.getSample (ch, i), expected.getSample (ch, i), 1.0e-7f) << "channel " << ch << ", sample " << i;

        // The engine must have received the resampled impulse, not the file's own length.
        EXPECT_EQ (f.node.getConvolver (0)->getImpulseLength(), c.expectedLength);
    }
}

TEST (ConvolutionNode, MultithreadAttachesEachConvolverOnce)
{
    ConvolutionFixture f;
    f.node.prepare ({ 44100.0, 512, 2 });
    f.load (makeImpulse (3000), 44100.0);
    auto& worker = f.node.getBackgroundThread();

    // Unlike the gate, 0.5 itself still means off here.
    f.node.setMultithread (0.5);
    EXPECT_FALSE (f.node.isUsingBackgroundThread()) << "the test is > 0.5";
    EXPECT_EQ (worker.getNumUsers(), 0);

    // Setting the same value twice must not register a convolver twice: the count stays at one
    // user per channel, 2 in all.
    f.node.setMultithread (1.0);
    f.node.setMultithread (1.0);
    EXPECT_EQ (worker.getNumUsers(), 2);
    EXPECT_TRUE (worker.isThreadRunning());
    EXPECT_EQ (f.node.getConvolver (0)->getBackgroundThread(), &worker);

    f.node.offlineModeChanged (true);
    EXPECT_EQ (worker.getNumUsers(), 0) << "offline: the tails are computed in the call";
    // Offline rendering outranks the parameter: setting it to on again attaches nothing. The wish
    // is kept, though, and leaving offline mode attaches both convolvers without another call to
    // setMultithread.
    f.node.setMultithread (1.0);
    EXPECT_EQ (f.node.getConvolver (1)->getBackgroundThread(), nullptr);

    f.node.offlineModeChanged (false);
    EXPECT_EQ (worker.getNumUsers(), 2);
    f.node.setMultithread (0.0);
    EXPECT_EQ (worker.getNumUsers(), 0);
}

TEST (ConvolutionNode, AFinishedCrossfadeFreesNothingOnTheAudioThread)
{
    // With the background thread off, the convolvers that a crossfade leaves behind are
    // handed over and freed on the background thread, not in the processing call.
    for (const bool multithread : { false, true })
    {
        SCOPED_TRACE (multithread ? "multithread on" : "multithread off");
        // The count is shared by the whole process, so everything below is measured against its
        // value at the start.
        const auto before = kobu::MultithreadedConvolver::getNumInstances();

        {
            ConvolutionFixture f;
            f.node.setMultithread (multithread ? 1.0 : 0.0);
            f.node.prepare ({ 44100.0, 512, 2 });
            f.load (makeImpulse (3000, 2, false, 1), 44100.0);
            // The first crossfade has to be over before the second load, so that the set fading
            // out afterwards is the one made from the first impulse.
            f.process (2048, 512);
            f.load (makeImpulse (3000, 2, false, 2), 44100.0);
            ASSERT_TRUE (f.node.isCrossfading());

            ASSERT_NE (f.node.getConvolver (0, true), nullptr);

            {
                // The buffers are made before the counter starts, and the processing works in
                // place, so that what is counted comes from the processing call.
                std::vector<float> left (2048, 0.1f), right (2048, -0.1f);
                float* channels[] = { left.data(), right.data() };
                kobu::test::ScopedAllocationCounter allocations;
                f.processInPlace (channels, 2, 2048, 512);

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }
            }

            EXPECT_FALSE (f.node.isCrossfading());
            // Freeing happens on another thread in its own time, hence the wait. The count must
            // come down to the current left and right convolvers, two above the start.
            EXPECT_TRUE (kobu::test::waitUntil ("the faded convolvers to be freed", [&]
            {
                return kobu::MultithreadedConvolver::getNumInstances() == before + 2;
            })) << kobu::MultithreadedConvolver::getNumInstances() << " convolvers";
            EXPECT_EQ (f.node.getBackgroundThread().getNumWaitingForRelease(), 0);
        }

        // The inner scope has destroyed the node by now, so its last two convolvers must be gone
        // as well.
        EXPECT_EQ (kobu::MultithreadedConvolver::getNumInstances(), before);
    }
}

TEST (ConvolutionNode, AReplacementDuringACrossfadeReleasesTheFadingSet)
{
    ConvolutionFixture f;
    f.node.prepare ({ 44100.0, 512, 2 });
    f.load (makeImpulse (3000, 2, false, 1), 44100.0);
    f.process (2048, 512);

    f.load (makeImpulse (3000, 2, false, 2), 44100.0);
    // The second set is remembered while it fades in. After 256 of 882 samples a third impulse
    // arrives: the second set becomes the one fading out, although it was not fully faded in, and
    // the first set is dropped.
    auto* current = f.node.getConvolver (0);
    f.process (256, 256);
    f.load (makeImpulse (3000, 2, false, 3), 44100.0);

    EXPECT_EQ (f.node.getConvolver (0, true), current) << "the crossfade starts over from the current set";
    EXPECT_TRUE (f.node.isCrossfading());

    // A mono block during the crossfade runs the left convolvers only.
    const auto mono = f.process (1024, 512, 9, 1);
    EXPECT_FALSE (f.node.isCrossfading());

    for (const auto s : mono[0])
        ASSERT_TRUE (std::isfinite (s));
}

TEST (ConvolutionNode, AnUnusableSlotSilencesTheConvolution)
{
    ConvolutionFixture f;
    f.node.prepare ({ 44100.0, 512, 2 });
    f.load (makeImpulse (3000), 44100.0);
    f.process (2048, 512);

    // The empty block is stored but changes nothing until the next rebuild.
    f.node.setExternalData ({}, 0);
    EXPECT_TRUE (f.node.getConvolver (0)->getImpulseLength() > 0);
    // The rebuild is called directly here, and the empty slot then gives convolvers with an
    // impulse length of 0, not null pointers.
    f.node.rebuildImpulseNow();
    EXPECT_EQ (f.node.getConvolver (0)->getImpulseLength(), 0);

    const auto out = f.process (1024, 512);

    // The old impulse still sounds while it fades out, so silence is expected from sample 882 on.
    for (int i = 882; i < 1024; ++i)
        ASSERT_EQ (out[0][(size_t) i], 0.0f);
}

TEST (ConvolutionNode, NonFiniteInputIsReplacedByZero)
{
    ConvolutionFixture f;
    f.node.prepare ({ 44100.0, 64, 2 });
    f.load (makeImpulse (100, 2, true), 44100.0);

    // One NaN, one infinity and one denormal are placed in otherwise steady input. A NaN that got
    // into the convolvers' history would spread to later blocks through the overlapping sums, so
    // the blocks after it matter as much as its own.
    std::vector<float> left (64, 0.25f), right (64, 0.25f);
    left[3] = std::numeric_limits<float>::quiet_NaN();
    right[5] = std::numeric_limits<float>::infinity();
    left[7] = 1e-40f;
    float* channels[] = { left.data(), right.data() };

    // 40 blocks of 64 are 2560 samples, which covers the crossfade and the time after it.
    for (int b = 0; b < 40; ++b)
    {
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 64;
        f.node.process (d);

        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i])) << "block " << b << ", sample " << i;

        // Processing is in place, so the buffers now hold output. They are refilled before the
        // next block, and the NaN is put back so that each block has one.
        std::fill (left.begin(), left.end(), 0.25f);
        std::fill (right.begin(), right.end(), 0.25f);
        left[3] = std::numeric_limits<float>::quiet_NaN();
    }
}

TEST (ConvolutionNode, TheSlotTakesSingleAudioFilesOnly)
{
    /** A multi-sample provider that reads nothing. */
    struct MultiSampleProvider : public Buffer::XYZProviderBase
    {
        MultiSampleProvider (const juce::Identifier& idToUse) : XYZProviderBase (nullptr), id (idToUse) {}
        juce::Identifier getId() const override                             { return id; }
        bool parse (const juce::String&, Buffer::XYZItemList&) override     { return false; }
        Buffer::DataProvider* getDataProvider() override                    { return nullptr; }
        const juce::Identifier id;
    };

    juce::ReferenceCountedObjectPtr<Buffer::MultiSampleRegistry> registry (new Buffer::MultiSampleRegistry());

    for (const char* id : { "SampleMap", "SFZ" })
        registry->registerXYZProvider (id, [id] { return new MultiSampleProvider (id); });

    ConvolutionFixture f;
    f.file->setMultiSampleRegistry (registry.get());
    // A second buffer with the same registry serves as the control: it accepts each provider, so a
    // null provider on the node's buffer comes from the slot's refusal and not from a failed
    // registration.
    juce::ReferenceCountedObjectPtr<Buffer> other (new Buffer());
    other->setMultiSampleRegistry (registry.get());

    f.load (makeImpulse (300), 44100.0);

    for (const char* id : { "SampleMap", "SFZ" })
    {
        SCOPED_TRACE (id);
        other->setXYZProvider (id);
        ASSERT_NE (other->getCurrentXYZProvider(), nullptr) << "a buffer of its own takes it";
        f.file->setXYZProvider (id);
        EXPECT_EQ (f.file->getCurrentXYZProvider(), nullptr);
    }

    registry->clear();
}

TEST (ConvolutionNode, StandsLastInTheFiltersFamilyAsAMonophonicNode)
{
    // Declared first so that it is destroyed last, after the factory and the network.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr, true);
    Factory factory (&network);

    ASSERT_FALSE (factory.getMonoNodes().isEmpty());
    EXPECT_EQ (factory.getMonoNodes().getLast().id.toString(), "convolution");
    EXPECT_EQ (factory.getMonoNodes()[factory.getMonoNodes().size() - 2].id.toString(), "linkwitzriley");

    for (const auto& item : factory.getPolyNodes())
        EXPECT_NE (item.id.toString(), "convolution");

    auto* node = network.createFromValueTree (true, juce::ValueTree ("Node", { { "ID", "conv" }, { "FactoryPath", "filters.convolution" } }));
    ASSERT_NE (node, nullptr) << network.getLastCreationError();
    EXPECT_FALSE (node->isPolyphonic());
    EXPECT_EQ (node->getNodeDescription(), "A convolution reverb node");

    // Skew follows JUCE's rule, position = normalised value ^ skew. For Damping, -12 dB is 0.88 of
    // the range, and 0.88 ^ 5.4222708 is 0.5; for HiCut, 1000 Hz is 980 / 19980 of it, and that ^
    // 0.22990456 is 0.5. So -12 dB and 1000 Hz sit at the middle of their controls.
    const struct { const char* name; double min, max, defaultValue, step, skew; } parameters[] = {
        { "Gate", 0.0, 1.0, 1.0, 1.0, 1.0 },
        { "Predelay", 0.0, 1000.0, 0.0, 1.0, 1.0 },
        { "Damping", -100.0, 0.0, 0.0, 0.1, 5.4222708 },
        { "HiCut", 20.0, 20000.0, 20000.0, 1.0, 0.22990456 },
        { "Multithread", 0.0, 1.0, 0.0, 1.0, 1.0 },
    };

    // The count must match before the loop, which pairs the parameters with the table by index;
    // their order is checked along with their ranges.
    ASSERT_EQ (node->getNumParameters(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (parameters[i].name);
        auto* p = node->getParameter (i);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getId(), parameters[i].name);
        const auto range = p->getRangeObject();
        EXPECT_FLOAT_EQ ((float) range["MinValue"], (float) parameters[i].min);
        EXPECT_FLOAT_EQ ((float) range["MaxValue"], (float) parameters[i].max);
        EXPECT_FLOAT_EQ ((float) range["StepSize"], (float) parameters[i].step);
        EXPECT_FLOAT_EQ ((float) range["SkewFactor"], (float) parameters[i].skew);
        EXPECT_FLOAT_EQ ((float) p->getValue(), (float) parameters[i].defaultValue);
    }
}

} // namespace vantra::filters
