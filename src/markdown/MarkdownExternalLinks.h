#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

/** Where the markdown system sends what leaves the program: web links to the desktop's
    browser, and file reveals to its file browser.

    Both go to the desktop's opener without a shell in between (see ProcessLauncher): JUCE's
    URL::launchInDefaultBrowser() hands the address to "/bin/sh -c" inside double quotes, where
    a link such as "http://x/$(command)" would run the command.

    Tests, and hosts that show links themselves, replace the desktop for a while with a
    ScopedHandler. Use it on the message thread.

    @code
    MarkdownExternalLinks::ScopedHandler handler ([&] (const juce::String& target, bool isReveal) { opened.add (target); return true; });
    @endcode
*/
struct MarkdownExternalLinks
{
    /** Receives a web address (isReveal false) or a file's full path (isReveal true). */
    using Handler = std::function<bool (const juce::String& target, bool isReveal)>;

    /** Opens a web address (http, https or mailto); false for any other scheme or when
        nothing could be started.
    */
    static bool openWebLink (const juce::URL& url);

    /** Shows the file, or the folder, in the file browser; false when it does not exist. */
    static bool revealFile (const juce::File& file);

    /** Sends links and reveals to a handler of its own while it lives. */
    struct ScopedHandler
    {
        explicit ScopedHandler (Handler h);
        ~ScopedHandler();

        Handler previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedHandler)
    };

private:
    static Handler& currentHandler();
};

} // namespace kobu
