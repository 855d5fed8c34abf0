// Values that a control thread sets for a script's network while audio runs (a root parameter
// past the 64th and the parameter of a node inside the network) wait for the audio thread,
// which gives them to the network at the start of its next block without touching the heap or
// a lock (the heap-call counter in the ordinary build, RealtimeSanitizer in its build).

#include "ScriptAudioModuleTestHelpers.h"

#include "nodegraph/Parameter.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

class ScriptNetworkParametersRealtime : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        fx = addScriptFX();
        fx->prepareToPlay (48000.0, blockSize);

        // 70 root parameters, and a node "m" whose value the script sets itself.
        setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("n");
const var m = n.createAndAdd("math.mul", "m", "n");
for (i = 0; i < 70; i++)
    n.get("n").getOrCreateParameter({ "ID": "P" + i, "MinValue": 0.0, "MaxValue": 1.0 });
)");
        const auto r = compile (*fx);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        network = fx->getActiveNetwork();
        ASSERT_NE (network, nullptr);
        ASSERT_TRUE (network->isPrepared());
        ASSERT_EQ (network->getRootNode()->getNumParameters(), 70);

        ASSERT_TRUE (audioThread.call ([this] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));
    }

    void TearDown() override
    {
        audioThread.call ([this] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); });
        ScriptAudioModuleTest::TearDown();
    }

    /** Sets the parameter on this (control) thread once the audio thread has just called back,
        until the value waits for that thread.
    */
    ::testing::AssertionResult handToTheAudioThread (vantra::Parameter& p, double value)
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            audioThread.call ([this] { mc.getKillStateHandler().handleKillState(); });

            if (! mc.getKillStateHandler().isAudioRunning())
                continue;

            p.setValueAsync (value);

            if (double waiting = 0.0; p.handedPlace.getWaitingValue (waiting) && waiting == value)
                return ::testing::AssertionSuccess();
        }

        return ::testing::AssertionFailure() << "the value never waited for the audio thread";
    }

    static constexpr int blockSize = 256;
    JavascriptMasterEffect* fx = nullptr;
    vantra::DspNetwork* network = nullptr;
    HostAudioThread audioThread;
};

TEST_F (ScriptNetworkParametersRealtime, WaitingValuesReachTheNetworkWithoutTheHeap)
{
    auto* last = network->getRootNode()->getParameter (69);
    auto* inner = network->getNodeWithId ("m")->getParameter (0);
    ASSERT_NE (last, nullptr);
    ASSERT_NE (inner, nullptr);

    ASSERT_TRUE (handToTheAudioThread (*last, 0.75));
    ASSERT_TRUE (handToTheAudioThread (*inner, 0.5));

    // Set, but not yet given: the node still multiplies by 1, while the parameter answers 0.5.
    EXPECT_DOUBLE_EQ (inner->getDynamicParameter()->getDisplayValue(), 1.0);
    EXPECT_DOUBLE_EQ (inner->getValue(), 0.5);

    juce::AudioBuffer<float> buffer (2, blockSize);
    fill (buffer, 0.25f);
    int numHeapCalls = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;
            fx->renderWholeBuffer (buffer);
        }

        numHeapCalls = heapCalls.getCount();
    }));

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0);
    }

    EXPECT_TRUE (channelIs (buffer, 0, 0.125f)) << "the block plays the value given at its start";
    EXPECT_DOUBLE_EQ (inner->getDynamicParameter()->getDisplayValue(), 0.5);
    EXPECT_DOUBLE_EQ (last->getValue(), 0.75);

    double waiting = 0.0;
    EXPECT_FALSE (inner->handedPlace.getWaitingValue (waiting)) << "nothing waits any more";
    EXPECT_FALSE (last->handedPlace.getWaitingValue (waiting));
}

} // namespace kobu::test
