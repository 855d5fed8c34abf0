// The product's audio path with the debug logger recording: the records of every block (its
// events, the host's settings, performance warnings, buffer checks and a block that finds the
// audio lock taken) touch no heap and never wait. In the build with RealtimeSanitizer
// anything in a block that allocates, locks or waits stops the test with its stack.

#include "plugin/FrontendProcessor.h"
#include "frontend/controller/DebugLogger.h"

#include "FrontendTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

namespace debugLoggerRealtime
{
    /** A clock that moves 100 ms at every reading: every timed scope takes longer than its
        share of the block.
    */
    inline double steppingClock() noexcept
    {
        static std::atomic<double> now { 1000.0 };
        return now.fetch_add (100.0) + 100.0;
    }
}

class DebugLoggerRealtime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto tree = readProductModuleTree();
        ASSERT_TRUE (tree.isValid());

        fp = makeProductProcessor (tree);
        fp->prepareToPlay (48000.0, 256);

        buffer.setSize (2, 8192);
        midi.ensureSize (16384);

        // Every scope exceeds its share: each block logs a performance warning.
        DebugLogger::setClock (&debugLoggerRealtime::steppingClock);
        DebugLogger::getPendingWarningLocation().store (0);
        fp->getDebugLogger().setWarningLevel (2);
        fp->getDebugLogger().startLogging();
    }

    void TearDown() override
    {
        fp->getDebugLogger().stopLogging();
        DebugLogger::setClock (nullptr);
        DebugLogger::getPendingWarningLocation().store (0);
    }

    /** One block with the events on the audio thread; the heap calls it made there. */
    int renderBlock (int numSamples, std::initializer_list<juce::MidiMessage> events = {})
    {
        midi.clear();

        int position = 0;

        for (const auto& m : events)
            midi.addEvent (m, (position++) % numSamples);

        int numHeapCalls = 0;

        const auto rendered = audioThread.call ([&]
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
            block.clear();

            ScopedAllocationCounter heapCalls;
            fp->processBlock (block, midi);
            numHeapCalls = heapCalls.getCount();
        });

        EXPECT_TRUE (rendered) << "the block never ended";
        return numHeapCalls;
    }

    std::unique_ptr<FrontendProcessor> fp;
    HostAudioThread audioThread;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_F (DebugLoggerRealtime, RecordingBlocksTouchesNoHeap)
{
    auto& logger = fp->getDebugLogger();

    // The first block logs the host's rate and block size.
    EXPECT_EQ (renderBlock (256), 0);
    EXPECT_EQ (logger.getPendingAudioSettingChanges().size(), 2);

    // Far more events than the lists start with: the flush, every 16 blocks as its timer would,
    // makes room for the next ones on the message thread, and the audio thread keeps every
    // record without touching the heap.
    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE ("block " + std::to_string (b));

        EXPECT_EQ (renderBlock (256, { juce::MidiMessage::noteOn (1, 60 + b, (juce::uint8) 100),
                                       juce::MidiMessage::controllerEvent (1, 1, 20 * b),
                                       juce::MidiMessage::pitchWheel (1, 9000),
                                       juce::MidiMessage::aftertouchChange (1, 60, 40),
                                       juce::MidiMessage::noteOff (1, 60 + b) }), 0);
    }

    for (int b = 0; b < 80; ++b)
    {
        int numHeapCalls = 0;

        midi.clear();

        for (int i = 0; i < 64; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i), i);

        audioThread.call ([&]
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 256);
            block.clear();

            ScopedAllocationCounter heapCalls;
            fp->processBlock (block, midi);
            numHeapCalls = heapCalls.getCount();
        });

        ASSERT_EQ (numHeapCalls, 0) << "block " << b;

        if (b % 16 == 15)
            logger.flush();
    }

    EXPECT_GE (logger.getNumWrittenErrors(), 80) << "a performance warning of every block";

    // A block that finds the audio lock taken logs its priority inversion.
    {
        const RecursivePriorityMutex::ScopedLockType sl (fp->getAudioLock());
        EXPECT_EQ (renderBlock (256), 0);
    }

    const auto failures = logger.getPendingFailures();
    ASSERT_FALSE (failures.isEmpty());
    EXPECT_EQ (failures.getLast().failureType, (int) DebugLogger::FailureType::PriorityInversion);

    logger.flush();
    const auto text = logger.getLogFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("**NoteOn** CI: `"));
    int numVolumeChanges = 0;

    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith ("**Controller**") && line.contains ("V1: `7`"))
            ++numVolumeChanges;

    EXPECT_EQ (numVolumeChanges, 80 * 64);
    EXPECT_FALSE (text.contains ("Dropped records"));
    EXPECT_TRUE (text.contains ("### PriorityInversion"));
    EXPECT_TRUE (text.contains ("### PerformanceWarning\n"));
}

} // namespace kobu::test
