// A panel repaint asked on the audio thread: the panel only goes onto the script thread pool's
// pending-repaint queue, whose weak reference was made with the panel; nothing allocates or
// locks (in the build with RealtimeSanitizer: no heap call, lock or blocking system call), and
// the script thread paints every panel afterwards.

#include "ComponentTestHelpers.h"

#include "update/RealtimeContext.h"
#include "scripting/components/ScriptPanel.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class ScriptPanelRealtimeTest : public ContentTest
{
};

TEST_F (ScriptPanelRealtimeTest, AnAudioThreadRepaintOnlyQueuesAndTouchesNoHeap)
{
    constexpr int numPanels = 50;

    juce::String onInit = "var painted = [];\n";

    for (int i = 0; i < numPanels; ++i)
        onInit << "Content.addPanel(\"P" << i << "\", 0, 0).setPaintRoutine(function(g) { painted[" << i
               << "] = 1; g.fillAll(0xFF102030); });\n";

    runInit (onInit);
    waitForScriptThread();

    std::vector<ScriptingApi::Content::ScriptPanel*> panels;

    for (int i = 0; i < numPanels; ++i)
        panels.push_back (dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component (("P" + juce::String (i)).toRawUTF8())));

    ASSERT_EQ ((int) std::count (panels.begin(), panels.end(), nullptr), 0);

    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    int numHeapCalls = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        ScopedAllocationCounter heapCalls;

        {
            ScopedRealtimeContext realtime;

            for (int round = 0; round < 4; ++round)
                for (auto* p : panels)
                    p->repaint();
        }

        numHeapCalls = heapCalls.getCount();
    }));

    EXPECT_EQ (numHeapCalls, 0);
    EXPECT_TRUE (runMessageLoopUntil ("every panel to be painted by the script thread", [&]
    {
        int numPainted = 0;

        for (auto* p : panels)
            numPainted += p->getNumPaintRoutineCalls() > 0 ? 1 : 0;

        return numPainted == numPanels;
    }));

    EXPECT_EQ (mc.getJavascriptThreadPool().getNumDroppedPanelRepaints(), 0);
}

} // namespace kobu::test
