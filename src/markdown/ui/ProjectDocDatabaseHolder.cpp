#include "markdown/ui/ProjectDocDatabaseHolder.h"

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownContentProcessor.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

ProjectDocDatabaseHolder::ProjectDocDatabaseHolder (MainController* controller)
    : ControlledObject (controller)
{
}

ProjectDocDatabaseHolder::~ProjectDocDatabaseHolder() = default;

juce::File ProjectDocDatabaseHolder::getCacheFolder() const
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
}

void ProjectDocDatabaseHolder::setupContentProcessor (MarkdownContentProcessor& processor)
{
    const auto folder = processor.getHolder().getCacheFolder();

    processor.addLinkResolver (new MarkdownParser::DefaultLinkResolver (nullptr));
    processor.addLinkResolver (new DatabaseCrawler::Resolver (folder));
    processor.addImageProvider (new DatabaseCrawler::Provider (folder, nullptr));
}

} // namespace kobu
