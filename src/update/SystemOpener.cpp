/*
 * Checks an address or path, then hands it as a separate argument to the desktop's opener.
 * openURL() turns the URL into text and goes through openAddress(), which starts nothing unless
 * checkAddress() passes; openFile() and revealFile() look at the disk instead. All of them end in
 * start(), which uses the replaced launch when one is set and ProcessLauncher otherwise. That
 * replacement is shared by the whole process, so it is read and swapped under one lock.
 */
#include "update/SystemOpener.h"

#include "update/ProcessLauncher.h"

namespace kobu
{

namespace systemOpenerHelpers
{
    juce::CriticalSection& launchLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    /** The replacement of the opener's start; empty for the real one. */
    SystemOpener::Launch& replacedLaunch()
    {
        static SystemOpener::Launch launch;
        return launch;
    }

    bool hasControlCharacter (const juce::String& s)
    {
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            // Matches 0x00 to 0x1f and 0x7f, so a tab or line feed counts, while a space (0x20)
            // and everything above 0x7f pass.
            if (c < 0x20 || c == 0x7f)
                return true;
        }

        return false;
    }
}

juce::Result SystemOpener::checkAddress (const juce::String& address)
{
    using namespace systemOpenerHelpers;

    if (address.trim().isEmpty())
        return juce::Result::fail ("The address is empty");

    const auto refused = [&address]
    {
        return juce::Result::fail ("Only http, https and mailto addresses can be opened, not " + address.quoted());
    };

    if (! address.containsChar (':'))
        return refused();

    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    const auto rest = address.fromFirstOccurrenceOf (":", false, false);

    if (scheme == "http" || scheme == "https")
    {
        const auto host = rest.startsWith ("//") ? rest.substring (2).upToFirstOccurrenceOf ("/", false, false)
                                                 : juce::String();

        if (host.isEmpty())
            return juce::Result::fail ("The address " + address.quoted() + " names no host");
    }
    else if (scheme == "mailto")
    {
        if (rest.isEmpty())
            return juce::Result::fail ("The address " + address.quoted() + " names no recipient");
    }
    else
    {
        return refused();
    }

    // No address holds line breaks or other control characters: one that does is no address.
    if (hasControlCharacter (address))
        return juce::Result::fail ("The address " + address.quoted() + " holds control characters");

    return juce::Result::ok();
}

juce::Result SystemOpener::openAddress (const juce::String& address)
{
    if (auto r = checkAddress (address); r.failed())
        return r;

    return start ({ getOpenerProgram(), address });
}

juce::String SystemOpener::getAddressOf (const juce::URL& url)
{
    auto address = url.toString (true);

    if (address.containsChar ('@') && ! address.containsChar (':'))
        address = "mailto:" + address;

    return address;
}

juce::Result SystemOpener::openURL (const juce::URL& url)
{
    return openAddress (getAddressOf (url));
}

juce::Result SystemOpener::openFile (const juce::File& file)
{
    if (file == juce::File() || ! file.exists())
        return juce::Result::fail ("The file does not exist: " + file.getFullPathName());

    return start ({ getOpenerProgram(), file.getFullPathName() });
}

juce::Result SystemOpener::revealFile (const juce::File& file)
{
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();

    if (file == juce::File() || ! folder.isDirectory())
        return juce::Result::fail ("The file does not exist: " + file.getFullPathName());

   #if JUCE_MAC
    // With -R the Finder selects the file; one that is gone falls through to its folder below.
    if (file.exists())
        return start ({ getOpenerProgram(), "-R", file.getFullPathName() });
   #endif

    // The desktop's file browser is opened on the folder: its opener can't select a file.
    return start ({ getOpenerProgram(), folder.getFullPathName() });
}

juce::String SystemOpener::getOpenerProgram()
{
   #if JUCE_MAC
    return "open";
   #else
    return "xdg-open";
   #endif
}

juce::Result SystemOpener::start (const juce::StringArray& programAndArguments)
{
    using namespace systemOpenerHelpers;

    Launch launch;

    {
        const juce::ScopedLock sl (launchLock());
        // Copied under the lock but called after its release, so other threads don't wait for the
        // launch and a swap meanwhile can't destroy the function being run.
        launch = replacedLaunch();
    }

    const auto started = launch != nullptr ? launch (programAndArguments)
                                           : ProcessLauncher::start (programAndArguments);

    if (! started)
        return juce::Result::fail ("The desktop's opener (" + programAndArguments[0] + ") could not be started");

    return juce::Result::ok();
}

SystemOpener::ScopedLaunch::ScopedLaunch (Launch replacement)
{
    using namespace systemOpenerHelpers;
    const juce::ScopedLock sl (launchLock());
    // Keeps whatever was in force, an empty function included, for the destructor to put back;
    // nested scopes must therefore end in reverse order.
    previous = std::move (replacedLaunch());
    replacedLaunch() = std::move (replacement);
}

SystemOpener::ScopedLaunch::~ScopedLaunch()
{
    using namespace systemOpenerHelpers;
    const juce::ScopedLock sl (launchLock());
    replacedLaunch() = std::move (previous);
}

} // namespace kobu
