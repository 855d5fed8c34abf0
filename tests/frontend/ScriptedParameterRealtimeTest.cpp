// Host values for the interface's controls, set on the host's audio thread as a VST3 or LV2
// host sets them inside its process call: the audio thread only stores them (no heap call, no
// lock, no script), and the script thread gives them to the controls afterwards.

#include "ScriptedParameterTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

TEST (ScriptedParameterRealtime, SixtyFourHostValuesPerBlockOnlyStoreOnTheAudioThread)
{
    constexpr int blockSize = 512, numBlocks = 16, callsPerBlock = 64;

    auto fp = makeProcessor (scriptedParameterTest::makeTree());
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);

    const auto controlThreads = scriptedParameterTest::recordControlThreads (*fp);
    ScriptedControlAudioParameter* parameters[] = { &scriptedParameterTest::findParameter (*fp, "Freq"),
                                                    &scriptedParameterTest::findParameter (*fp, "Amount"),
                                                    &scriptedParameterTest::findParameter (*fp, "Switch") };

    fp->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    HostAudioThread audioThread;
    std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr };
    int heapCalls = 0;

    // The first block makes the thread the engine's audio thread.
    ASSERT_TRUE (audioThread.call ([&]
    {
        audioThreadId = juce::Thread::getCurrentThreadId();
        fp->processBlock (buffer, midi);
    }));

    for (int block = 0; block < numBlocks; ++block)
    {
        ASSERT_TRUE (audioThread.call ([&]
        {
            ScopedAllocationCounter counter;

            {
                const ScopedRealtimeContext realtime;

                for (int i = 0; i < callsPerBlock; ++i)
                    parameters[i % 3]->setValue ((float) ((block * callsPerBlock + i) % 97) / 96.0f);

                buffer.clear();
                fp->processBlock (buffer, midi);
            }

            heapCalls += counter.getCount();
        }));
    }

    EXPECT_EQ (heapCalls, 0);

    // The last value of each parameter reaches its control on the script thread.
    const auto lastValueOf = [] (int parameterIndex)
    {
        // The last call of the block that went to the parameter (every third call does).
        const auto lastCall = callsPerBlock - 1 - (callsPerBlock - 1 - parameterIndex) % 3;
        return (float) (((numBlocks - 1) * callsPerBlock + lastCall) % 97) / 96.0f;
    };

    const float last[] = { lastValueOf (0), lastValueOf (1), lastValueOf (2) };

    EXPECT_TRUE (runMessageLoopUntil ("the host values to reach the controls", [&]
    {
        for (auto* p : parameters)
            if (p->hasPendingHostValue())
                return false;

        return controlThreads->size() > 0;
    }));

    for (int i = 0; i < 3; ++i)
    {
        auto* p = parameters[i];
        const auto expected = p->getParameterRange().snapToLegalValue (p->getParameterRange().convertFrom0to1 (last[i]));
        EXPECT_NEAR ((float) interface->getAttribute (p->getComponentIndex()), expected, 1.0e-3f * (1.0f + std::abs (expected)))
            << p->getParameterID();
    }

    EXPECT_FALSE (controlThreads->contains (audioThreadId.load())) << "a control callback ran on the audio thread";
    fp->releaseResources();
}

} // namespace kobu::test
