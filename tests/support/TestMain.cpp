// The main function of every test executable: HOME points to a fresh temporary folder for the
// whole run, with the process's temporary folder (TMPDIR) inside it, and JUCE's message
// manager exists, as the framework expects. Each test starts with an empty typeface cache and
// ends holding no lock on the display's keyboard, with no pop-up menu left open.

#include "../../apps/common/WindowManagerAtoms.h"
#include "Display.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    /** Empties JUCE's typeface cache before each test. A font made while the cache holds a
        default face keeps that face for good, so without this a test that paints text would
        draw it in whatever face an earlier test of the same process looked up (CI runs one
        test a process; a whole binary run, shuffled or not, must draw the same).
    */
    struct FreshTypefacesForEachTest : public ::testing::EmptyTestEventListener
    {
        void OnTestStart (const ::testing::TestInfo&) override
        {
            juce::Typeface::clearTypefaceCache();
        }
    };

    /** A test that needed the display's keyboard lets it go for the tests of other processes
        (see kobu::test::holdTheDisplaysKeyboard()).
    */
    struct DisplayKeyboardGoesWithEachTest : public ::testing::EmptyTestEventListener
    {
        void OnTestEnd (const ::testing::TestInfo&) override
        {
            kobu::test::releaseTheDisplaysKeyboard();
        }
    };

    /** A pop-up menu that a test opened (a right click on a control opens one, shown
        asynchronously) closes with the test: left open it stays modal on the desktop, and the
        windows of the tests after it in the same process no longer hear that they lost the
        keyboard, as they do when each test runs alone.
    */
    struct MenusCloseWithEachTest : public ::testing::EmptyTestEventListener
    {
        void OnTestEnd (const ::testing::TestInfo&) override
        {
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && juce::PopupMenu::dismissAllActiveMenus())
                kobu::test::dispatchPendingMessages();
        }
    };
}

int main (int argc, char** argv)
{
    // mkdtemp creates the folder atomically: test processes that CTest starts in parallel
    // must never share one home.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("kobu-test-home-XXXXXX").getFullPathName().toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 1;
    }

    const juce::File home { juce::String (pattern) };
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // The temporary folder too is the process's own, inside its home.
    const auto temporaryFolder = home.getChildFile ("tmp");

    if (! temporaryFolder.createDirectory())
    {
        std::perror ("the temporary folder");
        return 1;
    }

    setenv ("TMPDIR", temporaryFolder.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    int result = 0;
    kobu::tool::internWindowManagerAtoms();

    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append (new FreshTypefacesForEachTest());
        ::testing::UnitTest::GetInstance()->listeners().Append (new DisplayKeyboardGoesWithEachTest());
        ::testing::UnitTest::GetInstance()->listeners().Append (new MenusCloseWithEachTest());
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
