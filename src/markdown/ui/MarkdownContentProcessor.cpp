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
    // Last first, the providers before the resolvers.
    while (! imageProviders.isEmpty())
        imageProviders.removeLast();

    while (! linkResolvers.isEmpty())
        linkResolvers.removeLast();
}

void MarkdownContentProcessor::addLinkResolver (MarkdownParser::LinkResolver* resolver)
{
    if (resolver != nullptr)
        MarkdownParser::insertAfterEqualPriorities (linkResolvers, std::unique_ptr<MarkdownParser::LinkResolver> (resolver));
}

void MarkdownContentProcessor::addImageProvider (MarkdownParser::ImageProvider* provider)
{
    if (provider != nullptr)
        MarkdownParser::insertAfterEqualPriorities (imageProviders, std::unique_ptr<MarkdownParser::ImageProvider> (provider));
}

void MarkdownContentProcessor::copyResolversTo (MarkdownParser& parser, bool replace) const
{
    if (replace)
        parser.clearResolvers();

    // The parser sorts the copies by priority and refuses a kind it holds already: the first
    // of each kind in this processor's order is the one the parser keeps.
    for (auto* r : linkResolvers)
        parser.setLinkResolver (r->clone (&parser));

    for (auto* p : imageProviders)
        parser.setImageProvider (p->clone (&parser));
}

} // namespace kobu
