#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

/** Opens what leaves the program, for the whole system: web and mail addresses in the
    desktop's browser or mail program, files with the application the desktop chooses, and
    folders in its file browser. Scripts (Engine.openWebsite, File.show), the node editor's
    help, the multi-page dialogs' launches, markdown links and the browsers of pools, presets
    and logs all open through it.

    The desktop's opener ("xdg-open"; "open" on macOS) gets the address, or the full path, as
    one argument of its own and is started directly, without a shell in between
    (ProcessLauncher). JUCE's URL::launchInDefaultBrowser(), File::startAsProcess() and
    File::revealToUser() hand the text to "/bin/sh -c" inside double quotes, where an address
    such as "https://x/\"; touch y; \"" or "https://x/$(command)" (or a file name like it) would
    run the command: none of them is used anywhere.

    Only http, https and mailto addresses, and files and folders that exist, are opened.
    Anything else is refused with a message saying why, and nothing is started.

    The start of the opener can be replaced for a while (ScopedLaunch), so that tests see what
    would be started and no browser opens; every check above still runs.

    @code
    if (auto r = SystemOpener::openAddress (address); r.failed())
        console.print (r.getErrorMessage());
    @endcode
*/
class SystemOpener
{
public:
    /** Starts a program with its arguments (the first element is the program); false when it
        could not be started.
    */
    using Launch = std::function<bool (const juce::StringArray& programAndArguments)>;

    /** Opens an http, https or mailto address. */
    static juce::Result openAddress (const juce::String& address);

    /** Opens the URL's address (with its parameters). A bare e-mail address (an "@" and no
        ":") is opened as a mailto address.
    */
    static juce::Result openURL (const juce::URL& url);

    /** Opens an existing file with the desktop's application for it (a folder in the file
        browser). The file is never run as a program.
    */
    static juce::Result openFile (const juce::File& file);

    /** Shows a folder, or the folder that holds a file, in the desktop's file browser. As
        JUCE's own reveal did, a file that is gone shows the folder that held it, when that
        folder exists; anything else is refused.
    */
    static juce::Result revealFile (const juce::File& file);

    /** The address that openURL() opens: the URL's text with its parameters, a bare e-mail
        address (an "@" and no ":") with "mailto:" before it.
    */
    static juce::String getAddressOf (const juce::URL& url);

    /** Ok for an address that openAddress() would open; otherwise the reason it would not. */
    static juce::Result checkAddress (const juce::String& address);

    /** The desktop's opener: the program that gets the address or path. */
    static juce::String getOpenerProgram();

    /** Replaces the start of the opener while it lives (nested ones restore the one before).
        Make and destroy it while nothing else opens anything.
    */
    class ScopedLaunch
    {
    public:
        explicit ScopedLaunch (Launch replacement);
        ~ScopedLaunch();

    private:
        Launch previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedLaunch)
    };

private:
    SystemOpener() = delete;

    static juce::Result start (const juce::StringArray& programAndArguments);
};

} // namespace kobu
