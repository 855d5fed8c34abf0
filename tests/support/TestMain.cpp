// The main function of every test executable: HOME points to a fresh temporary folder for the
// whole run, with the process's temporary folder (TMPDIR) inside it, and JUCE's message
// manager exists, as the framework expects.

#include "../../apps/common/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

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
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
