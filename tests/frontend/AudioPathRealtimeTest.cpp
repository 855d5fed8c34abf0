// The audio path of the product's module tree, driven the way a host drives it (its own audio
// thread, blocks of any length, bypass, MIDI learn, oversampling, MIDI output), under the
// real-time checks: in the ordinary build no block may make a heap call, and in the build with
// RealtimeSanitizer anything in a block that allocates, locks or waits stops the test with
// its stack.

#include "update/events/KobuEvent.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"

#include "FrontendTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>



namespace kobu::test
{

/** A product instance at 48 kHz with 512-sample blocks; every block is rendered on a thread of
    its own, as a host's audio thread renders it, with buffers that the host made beforehand.
*/
class AudioPathRealtime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto tree = readProductModuleTree();
        ASSERT_TRUE (tree.isValid());

        fp = makeProductProcessor (tree);
        fp->prepareToPlay (sampleRate, blockSize);

        buffer.setSize (2, 8192);
        midi.ensureSize (16384);
    }

    /** Renders one block of the length with the events on the audio thread; returns the heap
        calls that the block made there.
    */
    int renderBlock (int numSamples, std::initializer_list<juce::MidiMessage> events = {}, int position = 0, bool bypassed = false)
    {
        midi.clear();

        for (const auto& m : events)
            midi.addEvent (m, juce::jlimit (0, numSamples - 1, position));

        int numHeapCalls = 0;

        const auto rendered = audioThread.call ([&]
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
            block.clear();

            ScopedAllocationCounter heapCalls;

            if (bypassed)
                fp->processBlockBypassed (block, midi);
            else
                fp->processBlock (block, midi);

            numHeapCalls = heapCalls.getCount();
            lastMagnitude = block.getMagnitude (0, 0, numSamples);
        });

        EXPECT_TRUE (rendered) << "the block never ended";
        return numHeapCalls;
    }

    /** Renders blocks until the time has passed; the sum of their heap calls. */
    int renderFor (double seconds, int numSamples)
    {
        int numHeapCalls = 0;

        for (int done = 0; done < (int) (seconds * sampleRate); done += numSamples)
            numHeapCalls += renderBlock (numSamples);

        return numHeapCalls;
    }

    const double sampleRate = 48000.0;
    const int blockSize = 512;

    std::unique_ptr<FrontendProcessor> fp;
    HostAudioThread audioThread;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    float lastMagnitude = 0.0f;
};

TEST_F (AudioPathRealtime, NotesPedalsAndControllersOnEveryChannelTouchNoHeap)
{
    renderBlock (blockSize);

    for (auto channel : { 1, 2, 16 })
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));

        EXPECT_EQ (renderBlock (blockSize, { juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100),
                                             juce::MidiMessage::noteOn (channel, 64, (juce::uint8) 90) }, 17), 0);
        EXPECT_EQ (renderBlock (blockSize, { juce::MidiMessage::controllerEvent (channel, 64, 127),
                                             juce::MidiMessage::pitchWheel (channel, 12000),
                                             juce::MidiMessage::controllerEvent (channel, 1, 80),
                                             juce::MidiMessage::aftertouchChange (channel, 60, 40) }, 100), 0);
        EXPECT_EQ (renderFor (0.05, blockSize), 0);
        EXPECT_GT (lastMagnitude, 0.0f) << "the notes sound";

        EXPECT_EQ (renderBlock (blockSize, { juce::MidiMessage::noteOff (channel, 60),
                                             juce::MidiMessage::noteOff (channel, 64),
                                             juce::MidiMessage::controllerEvent (channel, 66, 127),
                                             juce::MidiMessage::controllerEvent (channel, 66, 0),
                                             juce::MidiMessage::controllerEvent (channel, 64, 0) }, 200), 0);
        EXPECT_EQ (renderFor (0.5, blockSize), 0);
    }
}

TEST_F (AudioPathRealtime, HostBypassAndTheAllNotesOffAfterItTouchNoHeap)
{
    renderBlock (blockSize, { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100) });
    renderFor (0.05, blockSize);

    EXPECT_EQ (renderBlock (blockSize, {}, 0, true), 0);
    EXPECT_EQ (renderBlock (blockSize), 0);
    EXPECT_EQ (renderFor (0.2, blockSize), 0);
}

TEST_F (AudioPathRealtime, AnyBlockLengthTouchesNoHeap)
{
    renderBlock (blockSize);

    // Lengths below, at and above the prepared size: carried samples, absorbed blocks and split
    // blocks.
    for (auto length : { 1, 7, 64, 441, 512, 1000, 4096, 8192 })
    {
        SCOPED_TRACE ("block of " + std::to_string (length));

        EXPECT_EQ (renderBlock (length, { juce::MidiMessage::noteOn (1, 60 + length % 12, (juce::uint8) 100) }, length / 2), 0);
        EXPECT_EQ (renderBlock (length, { juce::MidiMessage::noteOff (1, 60 + length % 12) }, length - 1), 0);
        EXPECT_EQ (renderBlock (length), 0);
    }
}

TEST_F (AudioPathRealtime, MappedControllersTouchNoHeap)
{
    auto* gain = ProcessorHelpers::getFirstProcessorWithId (fp->getRootChain(), "Master Gain");
    ASSERT_NE (gain, nullptr);

    auto& automation = fp->getMidiControllerAutomationHandler();
    automation.setPendingLearnTarget (gain, 0, juce::NormalisableRange<double> (-100.0, 0.0), {}, -1);

    // The learn itself stores the mapping and tells the interface (its one allowed heap use).
    renderBlock (blockSize, { juce::MidiMessage::controllerEvent (1, 21, 64) });
    ASSERT_FALSE (automation.getPendingLearn().active) << "the controller completed the learn";

    for (int value : { 0, 40, 127, 90 })
        EXPECT_EQ (renderBlock (blockSize, { juce::MidiMessage::controllerEvent (1, 21, value) }, 33), 0);
}

TEST_F (AudioPathRealtime, OversampledRenderingTouchesNoHeap)
{
    fp->setMinimumSampleRate (2.0 * sampleRate);

    // The oversampler is rebuilt on the loading thread while blocks keep coming.
    ASSERT_TRUE (runMessageLoopUntil ("the engine to switch to oversampling", [this]
    {
        renderBlock (blockSize);
        return fp->getOversamplingFactor() == 2;
    }));

    renderBlock (blockSize);
    EXPECT_EQ (renderBlock (blockSize, { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) }), 0);
    EXPECT_EQ (renderFor (0.1, blockSize), 0);
    EXPECT_GT (lastMagnitude, 0.0f);
}

TEST_F (AudioPathRealtime, MidiMadeOutsideTheCallbackArrivesWithoutTouchingTheHeap)
{
    renderBlock (blockSize, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    // The MPE switch queues the centred controllers and asks for every note to end.
    fp->getMidiControllerAutomationHandler().getMPEData().enableMpe (true);
    EXPECT_EQ (renderBlock (blockSize), 0);
    EXPECT_EQ (fp->getMidiInputQueue().getNumWaiting(), 0);

    fp->getMidiControllerAutomationHandler().getMPEData().enableMpe (false);
    EXPECT_EQ (renderBlock (blockSize), 0);
}

TEST_F (AudioPathRealtime, MidiOutputLeavesWithoutTouchingTheHeap)
{
    renderBlock (blockSize);

    for (int i = 0; i < 8; ++i)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) (60 + i), 100);
        e.setTimestamp (i * 10);
        fp->addOutgoingMidiEvent (e);
    }

    EXPECT_EQ (renderBlock (blockSize), 0);
    EXPECT_EQ (midi.getNumEvents(), 8);
}

} // namespace kobu::test
