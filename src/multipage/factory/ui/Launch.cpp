#include "multipage/factory/ui/Launch.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/ui/Dialog.h"
#include "update/ProcessLauncher.h"
#include "update/SystemOpener.h"

namespace kobu::multipage::factory
{

Launch::Launch (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info),
      text (info["Text"].toString()),
      args (info["Args"].toString())
{
}

juce::String Launch::getDescription() const
{
    return "launch(" + expandStateVariables (text, &rootDialog.getState()).quoted() + ")";
}

juce::Result Launch::onAction()
{
    auto& state = rootDialog.getState();
    juce::String target;

    if (auto r = expandStatePath (text, &state, target); r.failed())
        return r;

    const auto arguments = expandStateVariables (args, &state).trim();

    // A sandboxed state opens nothing on this machine.
    if (state.isSandboxed())
        return juce::Result::ok();

    // Addresses and files reach the desktop through the system's opener, never a shell: an
    // address that it refuses (not http, https or mailto) fails the action. A host name
    // without a scheme ("www.example.org/page") is a web page.
    if (juce::URL::isProbablyAWebsiteURL (target))
    {
        const auto hasScheme = target.startsWithIgnoreCase ("http:") || target.startsWithIgnoreCase ("https:")
                                || target.startsWithIgnoreCase ("ftp:");

        return SystemOpener::openURL (juce::URL (hasScheme ? target : "https://" + target));
    }

    const auto file = TaskPaths::getAbsoluteFile (target);

    if (file == juce::File())
        return juce::Result::ok();

    if (! file.exists())
        return juce::Result::fail ("The file does not exist");

    if (file.isDirectory())
        return SystemOpener::revealFile (file);

    // A program gets the whole argument text as its one argument. It is left running on its
    // own (nothing here waits for it or has to reap it), and a start that fails is not
    // reported.
    if (arguments.isNotEmpty())
        ProcessLauncher::start ({ file.getFullPathName(), arguments });
    else
        ProcessLauncher::openFile (file, {});

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
