// A host without a screen (a render farm, a validator run without a display) may still make
// the plug-in's editor. The boxes, questions, name entries and choosers that the instance opens
// must then not take the host down: nothing is opened, questions are answered as boxes that went
// away unanswered, and the console says what was not shown. The test runs its own binary again
// with a display that no server answers, because this process has one.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "ui/widgets/NameEntryWindow.h"
#include "ui/widgets/ScreenCheck.h"
#include "update/PresetHandler.h"

#include "../FrontendHostStateTestHelpers.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>

namespace kobu::test
{

namespace
{
    constexpr const char* childMarker = "KOBU_TEST_CHILD_WITHOUT_SCREEN";

    // A display that no server answers: without any display name the windowing layer tries the
    // machine's first one, which another program may have started.
    constexpr const char* unreachableDisplay = ":65534";

    juce::StringArray takeConsoleTexts (MainController& mc)
    {
        juce::StringArray texts;
        mc.getConsoleHandler().takeMessages ([&] (const CodeHandler::ConsoleMessage& m) { texts.add (m.text); });
        return texts;
    }

    /** What the child process checks: it has no screen, and the editor's windows are not opened. */
    void checkTheEditorsWindowsWithoutAScreen()
    {
        ASSERT_FALSE (ScreenCheck::hasScreen()) << "the child process has a screen: it proves nothing";

        auto instance = hostStateTest::makeInstance();
        auto editor = std::make_unique<FrontendProcessorEditor> (*instance);
        dispatchPendingMessages();
        takeConsoleTexts (*instance);

        PresetHandler::showMessageWindow ("Saved", "The preset was saved.", PresetHandler::Info);
        EXPECT_EQ (editor->getDialogHandler().getCurrentBox(), nullptr);

        std::optional<bool> answer;
        PresetHandler::showYesNoWindowAsync ("Replace", "Replace the preset?", PresetHandler::Question, [&] (bool ok) { answer = ok; });
        EXPECT_EQ (answer, std::optional<bool> (false)) << "a question that is not shown is answered as one that went away unanswered";

        std::optional<juce::String> name;
        NameEntryWindow::askForName ("Preset", {}, editor.get(), [&] (juce::String n) { name = n; }, "My Preset");
        EXPECT_EQ (name, std::optional<juce::String> (juce::String())) << "the name entry answers as a cancelled one";

        std::optional<juce::File> folder;
        editor->getDialogHandler().chooseDirectory ("Sample folder", {}, [&] (juce::File f) { folder = f; });
        EXPECT_EQ (folder, std::optional<juce::File> (juce::File())) << "the folder choice is cancelled";

        dispatchPendingMessages();
        const auto texts = takeConsoleTexts (*instance);

        for (const auto* expected : { "The message box \"Saved\" not shown: there is no screen to show it on (The preset was saved.)",
                                      "The question \"Replace\" not shown: there is no screen to show it on (Replace the preset?)",
                                      "The name entry for Preset not shown: there is no screen to show it on",
                                      "The folder chooser \"Sample folder\" not shown: there is no screen to show it on" })
            EXPECT_TRUE (texts.contains (expected)) << expected << "\nthe console: " << texts.joinIntoString (" | ");

        editor.reset();
        dispatchPendingMessages();
    }
}

TEST (FrontendEditorWithoutAScreen, OpensNoWindowAndSaysOnTheConsoleWhatItDidNotShow)
{
    if (juce::SystemStats::getEnvironmentVariable (childMarker, {}).isNotEmpty())
    {
        checkTheEditorsWindowsWithoutAScreen();
        return;
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::String filter = juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name();

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + juce::String (unreachableDisplay), juce::String (childMarker) + "=1",
                                                  self.getFullPathName(), filter }));

    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (120000)) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test.")) << output;
}

} // namespace kobu::test
