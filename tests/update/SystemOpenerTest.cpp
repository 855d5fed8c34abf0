// The one opener of addresses and files: which addresses it opens and which it refuses, files
// that must exist, and the desktop's opener really started with the address or path as one
// argument, no shell in between.

#include "support/FakeOpener.h"
#include "support/TemporaryFolder.h"
#include "update/SystemOpener.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (SystemOpener, OpensOnlyWebAndMailAddressesAndSaysWhyItRefusesTheRest)
{
    struct Case { const char* address; const char* error; };

    const Case cases[] = {
        { "https://example.org/a?b=1#c", "" },
        { "http://example.org", "" },
        { "HTTPS://EXAMPLE.ORG/", "" },
        { "mailto:someone@example.org", "" },
        { "", "The address is empty" },
        { "   ", "The address is empty" },
        { "example.org", "Only http, https and mailto addresses can be opened" },
        { "file:///etc/passwd", "Only http, https and mailto addresses can be opened" },
        { "javascript:alert(1)", "Only http, https and mailto addresses can be opened" },
        { "ftp://example.org/file", "Only http, https and mailto addresses can be opened" },
        { "-https://example.org", "Only http, https and mailto addresses can be opened" },
        { "https:example.org", "names no host" },
        { "https:///path", "names no host" },
        { "mailto:", "names no recipient" },
        { "https://example.org/\nsecond line", "holds control characters" },
        { "https://example.org/\ttab", "holds control characters" },
    };

    SystemOpener::ScopedLaunch noDesktop ([] (const juce::StringArray&) { return true; });

    for (const auto& c : cases)
    {
        const auto r = SystemOpener::openAddress (c.address);
        const juce::String error (c.error);

        EXPECT_EQ (r.wasOk(), error.isEmpty()) << juce::String (c.address).quoted() << ": " << r.getErrorMessage();
        EXPECT_TRUE (r.getErrorMessage().contains (error)) << r.getErrorMessage();
        EXPECT_EQ (SystemOpener::checkAddress (c.address).wasOk(), r.wasOk());
    }

    // A bare e-mail address is a mail address, as JUCE's own URL launch took it.
    EXPECT_EQ (SystemOpener::getAddressOf (juce::URL ("someone@example.org")), "mailto:someone@example.org");
    EXPECT_EQ (SystemOpener::getAddressOf (juce::URL ("https://example.org/a?b=1")), "https://example.org/a?b=1");
}

TEST (SystemOpener, FilesOpenOnlyWhenTheyExistAndTheOpenerGetsTheirPath)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("a \"$(x)\" `y`; z.txt");
    ASSERT_TRUE (file.replaceWithText ("text"));

    juce::StringArray launched;
    SystemOpener::ScopedLaunch record ([&launched] (const juce::StringArray& argv)
    {
        launched.add (argv.joinIntoString ("|"));
        return true;
    });

    const auto opener = SystemOpener::getOpenerProgram();

    EXPECT_TRUE (SystemOpener::openFile (file).wasOk());
    EXPECT_TRUE (SystemOpener::openFile (folder.getFolder()).wasOk());
    EXPECT_TRUE (SystemOpener::revealFile (file).wasOk());
    EXPECT_TRUE (SystemOpener::revealFile (folder.getFolder()).wasOk());

   #if ! JUCE_MAC
    const auto toFile = opener + "|" + file.getFullPathName();
    const auto toFolder = opener + "|" + folder.getFolder().getFullPathName();
    EXPECT_EQ (launched.joinIntoString ("\n"), juce::StringArray (toFile, toFolder, toFolder, toFolder).joinIntoString ("\n"));
   #endif

    // A file that is gone shows the folder that held it; one whose folder is gone too, or no
    // file at all, is refused, and so is opening a file that is not there.
    launched.clear();
    const auto gone = folder.getChildFile ("gone.txt");
    EXPECT_TRUE (SystemOpener::revealFile (gone).wasOk());
    EXPECT_EQ (launched.joinIntoString ("\n"), opener + "|" + folder.getFolder().getFullPathName());

    launched.clear();

    for (const auto& missing : { folder.getChildFile ("no folder/gone.txt"), juce::File() })
    {
        const auto revealed = SystemOpener::revealFile (missing);
        EXPECT_TRUE (revealed.failed() && revealed.getErrorMessage().startsWith ("The file does not exist")) << revealed.getErrorMessage();
    }

    for (const auto& missing : { gone, juce::File() })
    {
        const auto opened = SystemOpener::openFile (missing);
        EXPECT_TRUE (opened.failed() && opened.getErrorMessage().startsWith ("The file does not exist")) << opened.getErrorMessage();
    }

    EXPECT_TRUE (launched.isEmpty()) << launched.joinIntoString (", ");
}

TEST (SystemOpener, TheDesktopsOpenerGetsEachAddressAsOneArgumentWithoutAShell)
{
    FakeOpener opener;
    expectEveryCaseOpensAsOneArgument (opener, [] (const juce::String& address) { SystemOpener::openAddress (address); });

    // Paths reach it whole too, whatever their names hold (the process works in the marker's
    // folder).
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("a\"; touch MARKER; \"$(touch MARKER)`touch MARKER`.txt");
    ASSERT_TRUE (file.replaceWithText ("text"));

    opener.clear();
    ASSERT_TRUE (SystemOpener::openFile (file).wasOk());
    ASSERT_TRUE (opener.waitForRuns (1));
    EXPECT_EQ (opener.getRuns()[0], juce::StringArray (file.getFullPathName()));

    EXPECT_FALSE (opener.getMarker().exists()) << "a shell ran the text";
}

TEST (SystemOpener, AnOpenerThatCannotStartIsReported)
{
    SystemOpener::ScopedLaunch failing ([] (const juce::StringArray&) { return false; });

    const auto r = SystemOpener::openAddress ("https://example.org/");
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (r.getErrorMessage(), "The desktop's opener (" + SystemOpener::getOpenerProgram() + ") could not be started");
}

} // namespace kobu::test
