#include "markdown/ui/MarkdownContentProcessor.h"

namespace kobu
{

MarkdownContentProcessor::MarkdownContentProcessor (MarkdownDatabaseHolder& holderToUse)
    : holder (holderToUse)
{
    holder.addDatabaseListener (this);
}

MarkdownContentProcessor::~MarkdownContentProcessor()
{
    holder.removeDatabaseListener (this);
    masterReference.clear();
}

void MarkdownContentProcessor::clearResolvers()
{
    linkResolvers.clear();
    imageProviders.clear();
}

void MarkdownContentProcessor::addLinkResolver (MarkdownParser::LinkResolver* resolver)
{
    std::unique_ptr<MarkdownParser::LinkResolver> owned (resolver);

    if (owned == nullptr)
        return;

    for (int i = linkResolvers.size(); --i >= 0;)
        if (linkResolvers[i]->getId() == owned->getId())
            linkResolvers.remove (i);

    linkResolvers.add (owned.release());
}

void MarkdownContentProcessor::addImageProvider (MarkdownParser::ImageProvider* provider)
{
    std::unique_ptr<MarkdownParser::ImageProvider> owned (provider);

    if (owned == nullptr)
        return;

    for (int i = imageProviders.size(); --i >= 0;)
        if (imageProviders[i]->getId() == owned->getId())
            imageProviders.remove (i);

    imageProviders.add (owned.release());
}

} // namespace kobu
