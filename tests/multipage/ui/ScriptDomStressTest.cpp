// The script DOM under threads: scripts of a worker reach the dialog (their changes posted to
// the message thread) while the message thread runs element events in the same engine, and
// write the value object while the dialog's inputs write and read it.

#include "ScriptedDialog.h"
#include "multipage/factory/ui/TextInput.h"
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

TEST (MultipageScriptDom, ScriptsOfAnotherThreadAndInputsShareTheValueObject)
{
    using namespace scriptDomTests;
    ScriptedDialog d (twoPages);

    auto* input = dynamic_cast<factory::TextInput*> (d.dialog->findPageBaseForID ("name"));
    ASSERT_NE (input, nullptr);

    // Each script adds properties, so that the object's storage grows under the reads and
    // writes of the input on the message thread.
    constexpr int numRuns = 100;
    std::atomic<bool> started { false }, done { false };
    juce::StringArray errors;

    std::thread worker ([&]
    {
        started = true;

        for (int i = 0; i < numRuns; ++i)
        {
            const auto r = d.run ("for (var k = 0; k < 8; k++) state['p" + juce::String (i) + "_' + k] = k; "
                                  "state.name = 'worker';");

            if (r != "undefined")
                errors.add (r);
        }

        done = true;
    });

    while (! started.load())
        std::this_thread::yield();

    for (int i = 0; ! done.load(); ++i)
    {
        input->writeState ("input " + juce::String (i));
        EXPECT_TRUE (d.state->getGlobalProperty ("name").isString());
    }

    worker.join();
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    const auto copy = d.state->getGlobalStateCopy();

    for (int i = 0; i < numRuns; ++i)
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ ((int) copy[juce::Identifier ("p" + juce::String (i) + "_" + juce::String (k))], k) << i << ", " << k;

    input->writeState ("last");
    EXPECT_EQ (d.state->getGlobalProperty ("name").toString(), "last");
}

} // namespace kobu::multipage::test
