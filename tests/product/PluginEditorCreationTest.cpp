// The editor asked for where the interface can't be made: on a host's thread that holds the
// message manager's lock without being the message thread (where JUCE's VST3 wrapper made it
// on Linux), the engine refuses its locks, the script lock that the interface is made under
// among them. Nothing leaves the host's call: the host gets an editor that names the refusal,
// the console and the debug log report it, the processor counts no open editor and the
// desktop's look-and-feel is not left on the one of an editor that went. An editor made on
// the message thread afterwards shows the interface.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "frontend/ui/InterfaceErrorEditor.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

class PluginEditorCreation : public ProductHomeTest
{
};

TEST_F (PluginEditorCreation, AnInterfaceThatCannotBeMadeGivesTheHostAnErrorEditorAndLeavesNothingBehind)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to make editors";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    auto* defaultLookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel();

    std::atomic<bool> finished { false };
    bool threw = false, gotErrorEditor = false;
    int openEditors = -1;
    juce::String shownError;
    juce::LookAndFeel* lookAndFeelAfter = nullptr;

    std::thread hostThread ([&]
    {
        {
            const juce::MessageManagerLock mml;

            try
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (fp->createEditorIfNeeded());

                if (auto* e = dynamic_cast<InterfaceErrorEditor*> (editor.get()))
                {
                    gotErrorEditor = true;
                    shownError = e->getError();
                }

                openEditors = fp->getNumOpenEditors();
                lookAndFeelAfter = &juce::LookAndFeel::getDefaultLookAndFeel();
            }
            catch (...)
            {
                threw = true;
            }
        }

        finished = true;
    });

    // The host thread's lock needs the message thread to answer it.
    EXPECT_TRUE (runMessageLoopUntil ("the host's thread to finish", [&] { return finished.load(); }));
    hostThread.join();

    ASSERT_FALSE (threw) << "an exception left createEditorIfNeeded()";
    EXPECT_TRUE (gotErrorEditor);
    EXPECT_TRUE (shownError.contains ("MessageThreadIsLocked")) << shownError;
    EXPECT_EQ (openEditors, 0) << "the editor that was not made counts as open";
    EXPECT_EQ (lookAndFeelAfter, defaultLookAndFeel) << "the default look-and-feel is that of the editor that went";

    bool reported = false;
    fp->getConsoleHandler().takeMessages ([&] (const CodeHandler::ConsoleMessage& m)
    {
        reported = reported || (m.level == CodeHandler::Error && m.text == "Opening the interface: " + shownError);
    });

    EXPECT_TRUE (reported) << "the console has the error";

    bool logged = false;

    for (const auto& m : fp->getDebugLogger().getPendingMessages())
        logged = logged || m.message == "Opening the interface: " + shownError;

    EXPECT_TRUE (logged) << "the debug log has the error";

    // On the message thread the interface opens.
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (fp->createEditorIfNeeded());
        EXPECT_NE (dynamic_cast<FrontendProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (fp->getNumOpenEditors(), 1);
    }

    EXPECT_EQ (fp->getNumOpenEditors(), 0);
}

} // namespace kobu::test
