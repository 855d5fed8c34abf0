// The desktop as JUCE shows it, on an X display: the clipboard from the message thread and
// from another thread, which waits for the message thread's answer.

#include "scripting/api/ui/SystemDesktopServices.h"
#include "support/MessageLoop.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace kobu::test
{

TEST (SystemDesktopServices, TheClipboardKeepsTextsOutsideAscii)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    SystemDesktopServices desktop;

    for (auto* text : { "plain", "äöü € 中文" })
    {
        desktop.setClipboardText (juce::String::fromUTF8 (text));
        EXPECT_EQ (desktop.getClipboardText(), juce::String::fromUTF8 (text));
    }

    // Another thread asks the message thread and waits for its answer.
    std::atomic<bool> done { false };
    juce::String seen;

    std::thread asker ([&]
    {
        desktop.setClipboardText ("from a worker");
        seen = desktop.getClipboardText();
        done.store (true);
    });

    EXPECT_TRUE (runMessageLoopUntil ("the worker's clipboard round trip", [&] { return done.load(); }));
    asker.join();
    EXPECT_EQ (seen, "from a worker");
}

} // namespace kobu::test
