/*
 * Makes a controller's documentation holder on demand and connects content processors to the cache
 * folder. A caller of getFor() receives the holder after its rebuild has run.
 */
#include "markdown/ui/ProjectDocDatabaseHolder.h"

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownContentProcessor.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/PerControllerObjects.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

ProjectDocDatabaseHolder::ProjectDocDatabaseHolder (MainController* controller)
    : ControlledObject (controller)
{
}

ProjectDocDatabaseHolder::~ProjectDocDatabaseHolder() = default;

ProjectDocDatabaseHolder& ProjectDocDatabaseHolder::getFor (MainController& mc)
{
    // A controller has no place for it (it is an engine object, the documentation belongs to
    // the interface).
    return PerControllerObjects<ProjectDocDatabaseHolder>::getFor (mc, [&mc]
    {
        auto holder = std::make_unique<ProjectDocDatabaseHolder> (&mc);
        // Runs inside the factory, before the holder is handed over, so later calls that find the
        // holder don't rebuild.
        holder->rebuildDatabase();
        return holder;
    });
}

juce::File ProjectDocDatabaseHolder::getCacheFolder() const
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
}

void ProjectDocDatabaseHolder::setupContentProcessor (MarkdownContentProcessor& processor)
{
    // The folder is asked of the processor's own holder, not of this object, so links and images
    // are read from the same cache as the database that the processor works with.
    const auto folder = processor.getHolder().getCacheFolder();

    processor.addLinkResolver (new MarkdownParser::DefaultLinkResolver (nullptr));
    processor.addLinkResolver (new DatabaseCrawler::Resolver (folder));
    processor.addImageProvider (new DatabaseCrawler::Provider (folder, nullptr));
}

} // namespace kobu
