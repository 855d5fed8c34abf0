// The audio path of the product while the host's suspension of the interface comes and goes:
// a note of the product's sampler sounds through blocks rendered on the host's audio thread
// while the editor closes (the modules' timers are suspended) and opens again, and no block
// touches the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build).

#include "plugin/FrontendProcessor.h"

#include "FrontendTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (SuspendedInterfaceRealtime, ANoteSoundsThroughTheSuspensionWithoutTheHeap)
{
    auto fp = makeProductProcessor();
    constexpr int blockSize = 512;
    fp->prepareToPlay (48000.0, blockSize);

    HostAudioThread audioThread;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    float lastMagnitude = 0.0f;

    const auto renderBlock = [&] (const juce::MidiMessage* event)
    {
        midi.clear();

        if (event != nullptr)
            midi.addEvent (*event, 0);

        int numHeapCalls = 0;

        EXPECT_TRUE (audioThread.call ([&]
        {
            buffer.clear();
            ScopedAllocationCounter heapCalls;
            fp->processBlock (buffer, midi);
            numHeapCalls = heapCalls.getCount();
            lastMagnitude = buffer.getMagnitude (0, 0, blockSize);
        }));

        return numHeapCalls;
    };

    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    renderBlock (&noteOn);

    for (int round = 0; round < 3; ++round)
    {
        // The editor opens: the timers run again at once; it closes: they are suspended.
        fp->editorWasCreated();

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (renderBlock (nullptr), 0) << round;

        fp->editorWasDestroyed();
        fp->updateSuspendedState();
        ASSERT_TRUE (fp->areTimersSuspended());

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (renderBlock (nullptr), 0) << round;
    }

    EXPECT_GT (lastMagnitude, 0.0f) << "the note sounds";

    const auto noteOff = juce::MidiMessage::noteOff (1, 60);
    EXPECT_EQ (renderBlock (&noteOff), 0);
}

} // namespace kobu::test
