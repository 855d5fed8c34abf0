// The real-time checks themselves: a voice that allocates or locks a mutex while it renders, on
// purpose, must be caught. The ordinary build's heap-call counter sees the allocation; the build
// with RealtimeSanitizer stops at either, with the voice's render in the stack.

#include "SynthTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/RealtimeDeathTest.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace kobu::test
{

namespace realtimeChecks
{
    /** What a faulty voice does in every span it renders. */
    enum class Fault { none, growVector, lockMutex };

    /** A constant-value voice that commits the fault it is told to. */
    class FaultyVoice : public TestDcVoice
    {
    public:
        using TestDcVoice::TestDcVoice;

        void calculateBlock (int startSample, int numSamples) override
        {
            if (fault == Fault::growVector)
                grownInRender.push_back (numSamples);

            if (fault == Fault::lockMutex)
            {
                const std::lock_guard<std::mutex> sl (mutex);
                ++numLocked;
            }

            TestDcVoice::calculateBlock (startSample, numSamples);
        }

        Fault fault = Fault::none;
        std::vector<int> grownInRender;
        std::mutex mutex;
        int numLocked = 0;
    };

    /** A sound generator of one faulty voice. */
    class FaultySynth : public TestDcSynth
    {
    public:
        explicit FaultySynth (MainController* mc)
            : TestDcSynth (mc, "Faulty", 0, 2, false)
        {
            addModulatorSynthVoice (new FaultyVoice (this, 2));
        }

        FaultyVoice& getFaultyVoice()   { return *static_cast<FaultyVoice*> (getVoiceAt (0)); }
    };
}

using namespace realtimeChecks;

class RealtimeChecks : public SynthTest
{
protected:
    void SetUp() override
    {
        SynthTest::SetUp();
        synth = std::make_unique<FaultySynth> (&mc);
        prepare (*synth);
        render (*synth);
    }

    void TearDown() override
    {
        synth.reset();
        SynthTest::TearDown();
    }

    /** Plays a note and renders a few blocks with the voice committing the fault. */
    int renderWithFault (Fault fault)
    {
        synth->getFaultyVoice().fault = fault;
        events.clear();
        events.addEvent (noteOn (60, 0, 1));

        ScopedAllocationCounter heapCalls;

        for (int i = 0; i < 4; ++i)
        {
            // renderWithModulators is a real-time context: RealtimeSanitizer watches all of it.
            synth->renderWithModulators (output, events);
            events.clear();
        }

        return heapCalls.getCount();
    }

    std::unique_ptr<FaultySynth> synth;
    KobuEventBuffer events;
    juce::AudioBuffer<float> output { 2, 512 };
};

TEST_F (RealtimeChecks, CleanVoicePassesBothChecks)
{
    EXPECT_EQ (renderWithFault (Fault::none), 0);
    EXPECT_GT (output.getMagnitude (0, 0, 512), 0.0f);
}

#if KOBU_REALTIME_SANITIZER

TEST_F (RealtimeChecks, GrowingAVectorInAVoiceStopsTheSanitizedBuildWithItsStack)
{
    stopAtTheFirstRealtimeReport();
    EXPECT_DEATH (renderWithFault (Fault::growVector),
                  "real-time unsafe function `malloc`.*FaultyVoice::calculateBlock.*renderWithModulators");
}

TEST_F (RealtimeChecks, LockingAMutexInAVoiceStopsTheSanitizedBuildWithItsStack)
{
    stopAtTheFirstRealtimeReport();
    EXPECT_DEATH (renderWithFault (Fault::lockMutex),
                  "real-time unsafe function `pthread_mutex_lock`.*FaultyVoice::calculateBlock.*renderWithModulators");
}

#else

TEST_F (RealtimeChecks, GrowingAVectorInAVoiceIsCountedAsAHeapCall)
{
    ASSERT_TRUE (ScopedAllocationCounter::canCount());
    EXPECT_GT (renderWithFault (Fault::growVector), 0);
    EXPECT_FALSE (synth->getFaultyVoice().grownInRender.empty());
}

#endif

} // namespace kobu::test
