// A script's network cleared on the audio thread (a script callback that runs there may call
// "clear"): the call neither allocates, nor frees, nor locks, nor waits (the heap-call counter
// in the ordinary build, RealtimeSanitizer in its build), and the nodes that it found unused go
// on the message thread afterwards, while the nodes of the graph stay.

#include "ScriptAudioModuleTestHelpers.h"

#include "nodegraph/network/DspNetwork.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

class ScriptNetworkClearRealtime : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        fx = addScriptFX();
        setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("n");
n.createAndAdd("math.mul", "kept", "n");
n.createAndAdd("math.mul", "dropped", "n");
)");
        const auto r = compile (*fx);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        network = fx->getActiveNetwork();
        ASSERT_NE (network, nullptr);

        ASSERT_TRUE (audioThread.call ([this] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));
    }

    void TearDown() override
    {
        audioThread.call ([this] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); });
        ScriptAudioModuleTest::TearDown();
    }

    /** Calls the network's "clear" as a script does, on the audio thread; its heap calls. */
    int clearOnTheAudioThread (bool removeNodesFromSignalChain)
    {
        static const juce::Identifier clearMethod ("clear");
        const juce::var args[] = { removeNodesFromSignalChain, true };
        int numHeapCalls = -1;

        const auto ran = audioThread.call ([&]
        {
            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;
                network->getScriptMethods().call (clearMethod, args, 2);
            }

            numHeapCalls = heapCalls.getCount();
        });

        EXPECT_TRUE (ran) << "the clear never ended";
        return numHeapCalls;
    }

    JavascriptMasterEffect* fx = nullptr;
    vantra::DspNetwork* network = nullptr;
    HostAudioThread audioThread;
};

TEST_F (ScriptNetworkClearRealtime, TheUnusedNodesGoOnTheMessageThread)
{
    // One node taken out of the graph (as the graph editor deletes it) and one made but never
    // added: only the network's node list holds them.
    auto nodes = network->getRootTree().getChildWithName ("Nodes");
    nodes.removeChild (nodes.getChildWithProperty ("ID", "dropped"), nullptr);
    network->create ("math.mul", "free");

    const juce::WeakReference<vantra::NodeBase> dropped (network->getNodeWithId ("dropped")), free (network->getNodeWithId ("free"));
    ASSERT_NE (dropped.get(), nullptr);
    ASSERT_NE (free.get(), nullptr);
    const auto numNodesBefore = network->getNumNodes();

    const auto numHeapCalls = clearOnTheAudioThread (false);

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (numHeapCalls, 0) << "the audio thread only asks the message thread";
    }

    // The message thread has not run since: the audio thread left the nodes and the list alone.
    EXPECT_NE (dropped.get(), nullptr);
    EXPECT_NE (free.get(), nullptr);
    EXPECT_EQ (network->getNumNodes(), numNodesBefore);

    ASSERT_TRUE (runMessageLoopUntil ("the message thread to let the unused nodes go",
                                      [&] { return dropped.get() == nullptr && free.get() == nullptr; }));
    EXPECT_EQ (network->getNodeWithId ("dropped"), nullptr);
    EXPECT_EQ (network->getNodeWithId ("free"), nullptr);
    EXPECT_NE (network->getNodeWithId ("kept"), nullptr) << "a node of the graph stays";
    EXPECT_EQ (network->getNumNodes(), numNodesBefore - 2);
}

} // namespace kobu::test
