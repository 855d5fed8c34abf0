/*
 * Checks each target first and then hands it to the installed handler, or to ProcessLauncher when
 * none is set.
 */
#include "markdown/MarkdownExternalLinks.h"

#include "scripting/objects/ProcessLauncher.h"

namespace kobu
{

MarkdownExternalLinks::Handler& MarkdownExternalLinks::currentHandler()
{
    // Built on first use, so it is ready whatever the order of static initialisation.
    static Handler handler;
    return handler;
}

bool MarkdownExternalLinks::openWebLink (const juce::URL& url)
{
    const auto address = url.toString (true);
    // Without a ":" the whole address counts as the scheme and is refused.
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if (scheme != "http" && scheme != "https" && scheme != "mailto")
        return false;

    if (auto& h = currentHandler())
        return h (address, false);

    return ProcessLauncher::start ({ "xdg-open", address });
}

bool MarkdownExternalLinks::revealFile (const juce::File& file)
{
    if (! file.exists())
        return false;

    if (auto& h = currentHandler())
        return h (file.getFullPathName(), true);

    return ProcessLauncher::reveal (file);
}

MarkdownExternalLinks::ScopedHandler::ScopedHandler (Handler h)
    : previous (std::move (currentHandler()))
{
    currentHandler() = std::move (h);
}

MarkdownExternalLinks::ScopedHandler::~ScopedHandler()
{
    // Nested handlers must end in reverse order, or an outdated one is put back.
    currentHandler() = std::move (previous);
}

} // namespace kobu
