// Fifty panels asked for repaints at the same time by an audio thread, a thread that the
// engine does not know, the message thread and the script thread (panel timers), while the
// interface script is compiled again and again: nothing races (ThreadSanitizer), every panel
// of the last build paints afterwards, and no request is lost to a full queue.

#include "ComponentTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kobu::test
{

class ScriptPanelStressTest : public ContentTest
{
protected:
    static constexpr int numPanels = 50;

    static juce::String fiftyPanels()
    {
        juce::String onInit;

        for (int i = 0; i < numPanels; ++i)
            onInit << "const var P" << i << " = Content.addPanel(\"P" << i << "\", 0, 0);\n"
                   << "P" << i << ".setPaintRoutine(function(g) { g.fillAll(0xFF000000 + " << i << "); });\n"
                   << "P" << i << ".setTimerCallback(function() { this.repaint(); });\n"
                   << "P" << i << ".startTimer(" << (5 + i % 7) << ");\n";

        return onInit;
    }

    std::vector<ScriptingApi::Content::ScriptPanel::Ptr> panelsOfTheContent()
    {
        std::vector<ScriptingApi::Content::ScriptPanel::Ptr> panels;

        for (int i = 0; i < numPanels; ++i)
            panels.emplace_back (dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component (("P" + juce::String (i)).toRawUTF8())));

        return panels;
    }
};

TEST_F (ScriptPanelStressTest, RepaintsFromEveryThreadWhileTheInterfaceIsRebuilt)
{
    runInit (fiftyPanels());
    auto panels = panelsOfTheContent();

    for (auto& p : panels)
        ASSERT_NE (p, nullptr);

    std::atomic<bool> stop { false };

    // A round of requests for every panel, then a moment's pause: requests without end, on a
    // slow (instrumented) build with two cores, left the rebuilds so little time that the
    // test ran for minutes.
    const auto pauseBetweenRounds = [] { std::this_thread::sleep_for (std::chrono::microseconds (200)); };

    // The requesting threads hold their own references: a rebuild may replace what the
    // content lists meanwhile.
    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    std::thread audioRequests ([&, copy = panels]
    {
        while (! stop.load())
        {
            audioThread.call ([&]
            {
                for (auto& p : copy)
                    p->repaint();
            });

            pauseBetweenRounds();
        }
    });

    std::thread otherRequests ([&, copy = panels]
    {
        while (! stop.load())
        {
            for (auto& p : copy)
                p->repaint();

            pauseBetweenRounds();
        }
    });

    struct MessageThreadRequests : public juce::Timer
    {
        void timerCallback() override
        {
            for (auto& p : panels)
                p->repaint();
        }

        std::vector<ScriptingApi::Content::ScriptPanel::Ptr> panels;
    };

    MessageThreadRequests messageRequests;
    messageRequests.panels = panels;
    messageRequests.startTimer (3);

    for (int build = 0; build < 3; ++build)
    {
        runInit (fiftyPanels());
        runMessageLoopFor (50);
    }

    stop.store (true);
    audioRequests.join();
    otherRequests.join();
    messageRequests.stopTimer();

    // Every panel of the last build paints once more.
    auto last = panelsOfTheContent();
    std::vector<int> before;

    for (auto& p : last)
    {
        ASSERT_NE (p, nullptr);
        before.push_back (p->getNumPaintRoutineCalls());
    }

    std::thread finalRequests ([&last] { for (auto& p : last) p->repaint(); });
    finalRequests.join();

    EXPECT_TRUE (runMessageLoopUntil ("every panel to paint", [&]
    {
        for (size_t i = 0; i < last.size(); ++i)
            if (last[i]->getNumPaintRoutineCalls() <= before[i])
                return false;

        return true;
    }));

    EXPECT_EQ (mc.getJavascriptThreadPool().getNumDroppedPanelRepaints(), 0);

    for (auto& p : last)
        p->stopPanelTimer();
}

TEST_F (ScriptPanelStressTest, ChildPanelsComeAndGoOnTheScriptThreadWhileTheHostSuspendsTheInterface)
{
    // The host suspends and resumes the interface's timers on the message thread (its editor
    // closes and opens) while the script adds child panels, starts their timers and removes
    // some of them on its own thread: the suspension walks the child panels as they are then,
    // and every child ends in the host's last state.
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);");
    ScriptingApi::Content::ScriptPanel::Ptr panel (dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component ("P")));
    ASSERT_NE (panel, nullptr);

    constexpr int rounds = 1500;
    std::atomic<bool> go { false };

    std::thread scriptThread ([&]
    {
        while (! go.load())
            std::this_thread::yield();

        for (int i = 0; i < rounds; ++i)
        {
            auto* child = panel->addChildPanel();
            child->startPanelTimer (20);

            if (i % 2 == 1)
                child->removeFromParent();
        }
    });

    go.store (true);

    // The host's last word is a resume, while the script may still be adding panels: one made
    // just as that resume stores its flag, and not yet in the list that the resume walks, must
    // still end resumed.
    for (int i = 0; i < rounds; ++i)
        script->setPanelsSuspended (i % 2 == 0);

    scriptThread.join();

    const auto children = panel->getChildPanels();
    EXPECT_EQ (children.size(), rounds / 2);

    for (auto* child : children)
    {
        EXPECT_TRUE (child->isTimerRunning());
        child->stopPanelTimer();
    }
}

} // namespace kobu::test
