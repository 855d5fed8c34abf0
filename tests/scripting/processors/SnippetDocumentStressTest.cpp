// A callback's code read on one thread while the message thread replaces it: the reader always
// gets one of the texts whole (the controls of an interface restored on a host's thread read the
// "onControl" code while the message thread puts a compiled text into the document).

#include "scripting/processors/SnippetDocument.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (SnippetDocumentStress, ReadersGetAWholeTextWhileTheMessageThreadReplacesIt)
{
    JavascriptProcessor::SnippetDocument document ("onControl", "component value");

    const juce::String first ("function onControl(component, value)\n{\n\tConsole.print(value);\n}\n");
    const auto second = juce::String::repeatedString (first.replace ("print", "stop"), 20);
    document.replaceContentWithoutUndo (first);

    std::atomic<bool> done { false };
    std::atomic<int> numReads { 0 }, numTorn { 0 };

    std::thread reader ([&]
    {
        while (! done.load())
        {
            const auto text = document.getCurrentText();

            if (text != first && text != second)
                numTorn.fetch_add (1);

            numReads.fetch_add (1);
        }
    });

    // Half the replacements on the message thread, half from another thread (they reach the
    // document through the message thread later).
    for (int i = 0; i < 2000; ++i)
    {
        const auto& text = (i % 2) == 0 ? second : first;

        if ((i % 4) < 2)
        {
            document.replaceContentWithoutUndo (text);
        }
        else
        {
            std::thread setter ([&] { document.replaceContentWithoutUndo (text); });
            setter.join();
            dispatchPendingMessages();
        }
    }

    EXPECT_TRUE (runMessageLoopUntil ("the reader to read", [&] { return numReads.load() > 100; }));
    done = true;
    reader.join();

    EXPECT_EQ (numTorn.load(), 0);
    EXPECT_EQ (document.getAllContent(), first);
}

} // namespace kobu::test
