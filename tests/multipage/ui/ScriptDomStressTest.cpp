// The script DOM under threads: scripts of a worker reach the dialog (their changes posted to
// the message thread) while the message thread runs element events in the same engine.

#include "ScriptedDialog.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::multipage::test
{

TEST (MultipageScriptDom, ScriptsOfAnotherThreadAndElementEventsStress)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    auto* button = d.dialog->findPageBaseForID ("go");
    ASSERT_NE (button, nullptr);

    // A worker runs scripts that reach the dialog through the DOM (its changes are posted)
    // while the message thread fires element events in the same engine.
    std::atomic<bool> done { false }, clicked { false };
    std::atomic<int> runs { 0 };

    std::thread worker ([&]
    {
        // The two overlap even when this thread gets all its runs done in one time slice.
        while (! clicked.load())
            std::this_thread::yield();

        for (int i = 0; i < 200; ++i)
        {
            d.run ("var b = document.getElementById('box'); b.innerHTML = '<span>" + juce::String (i) + "</span>'; "
                   "Console.print(document.getElementByTagName('List').length); state.worker = " + juce::String (i) + ";");
            ++runs;
        }

        done = true;
    });

    do
    {
        button->callOnValueChange ("click");
        clicked = true;
        kobu::test::dispatchPendingMessages();
    }
    while (! done.load());

    worker.join();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the last rebuild", [&] { return childTexts (*d.dialog, "box") == juce::StringArray ({ "SimpleText:199" }); }));
    EXPECT_EQ (runs.load(), 200);
    EXPECT_EQ ((int) d.state->getGlobalProperty ("worker"), 199);
    EXPECT_GT ((int) d.state->getGlobalProperty ("clicks"), 0);
}

} // namespace kobu::multipage::test
