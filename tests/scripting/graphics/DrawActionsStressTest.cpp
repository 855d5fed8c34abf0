// Stress test of the draw-action handler (it also runs under ThreadSanitizer): a thread
// records and flushes paint routines as a script thread does while the message thread paints
// whatever was published last, and the panel's listener is told of the flushes. The recorder
// goes on until the message thread has painted a number of times, so the two overlap however
// fast either of them is.

#include "scripting/graphics/DrawActionTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

TEST (DrawActionsStress, RecordingOnAThreadWhileTheMessageThreadPaints)
{
    struct Listener : public DrawActions::Handler::Listener
    {
        void newPaintActionsAvailable() override    { calls.fetch_add (1); }
        std::atomic<int> calls { 0 };
    };

    constexpr int minRuns = 400, minPaints = 200, actionsPerRun = 20;

    DrawActions::Handler handler;
    Listener listener;
    handler.addDrawActionListener (&listener);

    std::atomic<int> runsDone { 0 }, paints { 0 };

    struct Recorder : public juce::Thread
    {
        Recorder (DrawActions::Handler& h, std::atomic<int>& d, std::atomic<int>& p)
            : juce::Thread ("Script paint routine"), handler (h), done (d), paintsSeen (p) {}

        void run() override
        {
            for (int run = 0; (run < minRuns || paintsSeen.load() < minPaints) && ! threadShouldExit(); ++run)
            {
                // Every action of one run has the run's colour; a layer now and then.
                const auto colour = juce::Colour ((juce::uint32) (0xff000000 | (juce::uint32) run));
                const bool withLayer = (run % 7) == 0;

                if (withLayer)
                    handler.beginLayer (new DrawActions::ActionLayer());

                for (int i = 0; i < actionsPerRun; ++i)
                    handler.addDrawAction (new FillRectAction ({ (float) i, 0.0f, 1.0f, 1.0f }, colour));

                if (withLayer)
                    handler.endLayer();

                handler.flush();
                done.store (run + 1);
            }

            finished.store (true);
        }

        DrawActions::Handler& handler;
        std::atomic<int>& done;
        std::atomic<int>& paintsSeen;
        std::atomic<bool> finished { false };
    };

    Recorder recorder (handler, runsDone, paints);
    juce::Image image (juce::Image::ARGB, 32, 4, true);
    bool everyListWhole = true;

    recorder.startThread();

    ASSERT_TRUE (runMessageLoopUntil ("the recorder to finish while the message thread paints", [&]
    {
        juce::Graphics g (image);
        DrawActions::Handler::Iterator it (&handler);
        const auto n = it.getNumActions();

        // A published list is always a whole run: all actions, or one layer holding them.
        if (n != 0 && n != 1 && n != actionsPerRun)
            everyListWhole = false;

        while (auto* a = it.getNextAction())
            a->perform (g);

        paints.fetch_add (1);
        return recorder.finished.load();
    }));

    recorder.stopThread (10000);
    EXPECT_TRUE (everyListWhole);
    EXPECT_GE (paints.load(), minPaints);
    EXPECT_GE (runsDone.load(), minRuns);

    ASSERT_TRUE (runMessageLoopUntil ("the listener to hear of the flushes", [&] { return listener.calls.load() > 0; }));
}

} // namespace kobu::test
