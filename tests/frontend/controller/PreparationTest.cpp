// Preparation of the main controller: the processing rate and block size, the limits, the
// console message and the oversampling factor.

#include "ControllerTestHelpers.h"

#include "support/MessageLoop.h"

namespace kobu::test
{

using Preparation = ControllerTest;

namespace
{
    // Taking the messages also removes them from the handler, so each call returns only what was
    // logged since the last one.
    std::vector<juce::String> takeConsole (MainController& mc)
    {
        std::vector<juce::String> texts;
        mc.getConsoleHandler().takeMessages ([&texts] (const MainController::CodeHandler::ConsoleMessage& m) { texts.push_back (m.text); });
        return texts;
    }
}

TEST (PreparationOfAFreshController, FreshControllerIsUnprepared)
{
    MainController mc;

    // -1 marks a rate and block size that no host has given yet, while the maximum block size and
    // the factor already hold usable values.
    EXPECT_EQ (mc.getProcessingSampleRate(), -1.0);
    EXPECT_EQ (mc.getProcessingBlockSize(), -1);
    EXPECT_EQ (mc.getMaximumBlockSize(), 512);
    EXPECT_EQ (mc.getOversamplingFactor(), 1);
    EXPECT_EQ (mc.getKillStateHandler().getState(), KillStateHandler::Initialising);
}

TEST (PreparationOfAFreshController, ThreadsRunWithTheirNames)
{
    MainController mc;

    auto& locks = mc.getEngineLocks();
    // Nothing has been prepared here: both threads must run as soon as the controller is
    // constructed.
    ASSERT_NE (locks.getSampleLoadingThread(), nullptr);
    ASSERT_NE (locks.getScriptingThread(), nullptr);
    EXPECT_TRUE (mc.getSampleManager().getGlobalSampleThreadPool().isThreadRunning());
    EXPECT_EQ (mc.getSampleManager().getGlobalSampleThreadPool().getThreadName(), "Sample Loading Thread");
    EXPECT_EQ (mc.getJavascriptThreadPool().getThreadName(), "Javascript Thread");
    EXPECT_TRUE (mc.getJavascriptThreadPool().isThreadRunning());
    EXPECT_EQ (mc.getSampleManager().getPreloadJob().getName(), "Internal Preloading");
}

TEST_F (Preparation, GivesTheTreeItsRateAndBlockSizeAndLogsOnce)
{
    // Drops what the fixture's own set-up logged, so that the comparison below sees this
    // preparation alone.
    takeConsole (mc);
    mc.prepareToPlay (48000.0, 256);

    EXPECT_EQ (mc.getProcessingSampleRate(), 48000.0);
    EXPECT_EQ (mc.getProcessingBlockSize(), 256);
    EXPECT_EQ (synth->getSampleRate(), 48000.0);
    EXPECT_TRUE (synth->isAttachedToTree());
    EXPECT_EQ (mc.getMasterClock().sampleRate, 48000.0);
    EXPECT_EQ (mc.getMasterClock().blockSize, 256);

    EXPECT_EQ (takeConsole (mc), (std::vector<juce::String> { "New Buffer Specifications: Samplerate: " + juce::String (48000.0) + ", Buffersize: 256" }));

    // The same values again are no change, so nothing is logged.
    mc.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (takeConsole (mc).empty());
}

TEST_F (Preparation, BlockSizeIsCappedAndInvalidValuesChangeNothing)
{
    struct Case { double rate; int blockSize; double expectedRate; int expectedBlockSize; };

    // The rows share one controller and their order matters: the ignored rows must leave the 44100
    // and 64 of the second row, which differ from the first row's values, so a fall-back to older
    // ones would show.
    const Case cases[] =
    {
        { 48000.0, 1024, 48000.0, 512 },   // capped at the maximum
        { 44100.0, 64,   44100.0, 64 },
        { 0.0,     512,  44100.0, 64 },    // ignored
        { 44100.0, 0,    44100.0, 64 },    // ignored
        { -1.0,    -5,   44100.0, 64 }     // ignored
    };

    for (const auto& c : cases)
    {
        mc.prepareToPlay (c.rate, c.blockSize);
        EXPECT_EQ (mc.getProcessingSampleRate(), c.expectedRate) << c.rate << " " << c.blockSize;
        EXPECT_EQ (mc.getProcessingBlockSize(), c.expectedBlockSize) << c.rate << " " << c.blockSize;
    }
}

TEST_F (Preparation, MaximumBlockSizeIsRoundedClampedAndPreparesAgain)
{
    struct Case { int requested, stored; };

    // Stored sizes are multiples of 16 from 16 to 512. The processing size follows at once and is
    // worked out from the host's 512 each time: after 96, a maximum of 256 gives 256, which the
    // capped size could not.
    for (const auto& c : { Case { 1000, 512 }, Case { 12, 16 }, Case { 100, 96 }, Case { 256, 256 } })
    {
        mc.setMaximumBlockSize (c.requested);
        EXPECT_EQ (mc.getMaximumBlockSize(), c.stored) << c.requested;
        EXPECT_EQ (mc.getProcessingBlockSize(), c.stored) << c.requested;
    }
}

TEST_F (Preparation, MinimumSampleRateChoosesThePowerOfTwoFactor)
{
    struct Case { double minimumRate; int factor; };

    // The ratio to the host's 44100 is truncated, then raised to a power of two: 132300 gives 3
    // and so 4, and 384000 gives 8.7 and so 8. The last row relies on the one before it, whose
    // minimum it must leave in place.
    const Case cases[] =
    {
        { 96000.0,  2 },   // ratio 2 (truncated)
        { 50000.0,  1 },   // ratio 1
        { 88200.0,  2 },
        { 132300.0, 4 },   // ratio 3
        { 176400.0, 4 },
        { 384000.0, 8 },   // ratio 8
        { 1.0e9,    8 },   // clamped to 384000
        { std::numeric_limits<double>::quiet_NaN(), 8 }   // no number: the minimum stays
    };

    for (const auto& c : cases)
    {
        mc.setMinimumSampleRate (c.minimumRate);
        EXPECT_EQ (mc.getOversamplingFactor(), c.factor) << c.minimumRate;
        EXPECT_EQ (mc.getProcessingSampleRate(), 44100.0 * c.factor) << c.minimumRate;
        // The maximum of 512 limits the host's block, not the oversampled one, which reaches 4096
        // at factor 8.
        EXPECT_EQ (mc.getProcessingBlockSize(), 512 * c.factor) << c.minimumRate;
        EXPECT_EQ (synth->getSampleRate(), 44100.0 * c.factor) << c.minimumRate;
    }
}

TEST (PreparationOfAFreshController, MinimumRateBeforeTheHostRateIsKnownKeepsFactorOne)
{
    MainController mc;
    RampSynth root (&mc);
    mc.setMainSynthChain (&root);

    // Without a host rate there is no ratio to work out. The call returns false, but the minimum
    // is kept for the first preparation.
    EXPECT_FALSE (mc.setMinimumSampleRate (96000.0));
    EXPECT_EQ (mc.getOversamplingFactor(), 1);
    EXPECT_EQ (mc.getProcessingSampleRate(), -1.0);

    // The first preparation works the factor out from the host's rate.
    mc.prepareToPlay (44100.0, 512);
    EXPECT_EQ (mc.getOversamplingFactor(), 2);
    EXPECT_EQ (mc.getProcessingSampleRate(), 88200.0);
    EXPECT_EQ (mc.getProcessingBlockSize(), 1024);

    // The root is a local declared after the controller and is destroyed before it, so the
    // controller has to let go of it first.
    mc.setMainSynthChain (nullptr);
}

TEST_F (Preparation, ChannelCountChangeResizesTheProcessingBufferAndTheOversampler)
{
    mc.setMinimumSampleRate (88200.0);
    ASSERT_EQ (mc.getOversamplingFactor(), 2);

    // Only the channel count changes; rate and block size stay the same, and the preparation must
    // still resize the buffers.
    synth->getMatrix().setNumSourceChannels (4);
    mc.prepareToPlay (44100.0, 512);

    EXPECT_EQ (mc.getMasterBuffer().getNumChannels(), 4);

    // An oversampled block with four channels renders without trouble.
    auto out = renderEngineBlock (512);
    // 512 host samples at factor 2. The check after it reads the second channel of the output that
    // came back down to the host's rate.
    EXPECT_EQ (synth->lastBlockLength.load(), 1024);
    EXPECT_GT (out.getMagnitude (1, 0, 512), 0.0f);
}

TEST_F (Preparation, ProcessingSpecsReachTheirListenersOnTheMessageThread)
{
    // The values are plain members because the callback and the test's checks both run on the
    // message thread.
    struct Receiver
    {
        double rate = 0.0;
        int blockSize = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Receiver)
    } receiver;

    mc.getProcessingSpecsBroadcaster().addListener (receiver, [] (Receiver& r, double rate, int size)
    {
        r.rate = rate;
        r.blockSize = size;
    }, false);

    mc.prepareToPlay (96000.0, 128);
    // The loop has to run for the call to arrive. 128 differs from the fixture's 512, so news of
    // the earlier preparation cannot end the wait, and the callback writes the rate before the
    // size, so both are there by then.
    EXPECT_TRUE (runMessageLoopUntil ("the listener to receive the block size", [&receiver] { return receiver.blockSize == 128; }));
    EXPECT_EQ (receiver.rate, 96000.0);
    EXPECT_EQ (receiver.blockSize, 128);

    // The receiver is a local and goes before the fixture's controller does.
    mc.getProcessingSpecsBroadcaster().removeListener (receiver);
}

} // namespace kobu::test
