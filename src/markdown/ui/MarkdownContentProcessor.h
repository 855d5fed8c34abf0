#pragma once

#include "markdown/ui/MarkdownDatabaseHolder.h"

namespace kobu
{

/** Something that shows or reads documentation pages: it owns the link resolvers and image
    providers its holder gives it, and is told when the database was rebuilt.

    It registers with the holder as a database listener on construction and leaves on
    destruction; the holder fills its lists (MarkdownDatabaseHolder::setupContentProcessor()).
*/
class MarkdownContentProcessor : public MarkdownDatabaseHolder::DatabaseListener
{
public:
    explicit MarkdownContentProcessor (MarkdownDatabaseHolder& holderToUse);
    ~MarkdownContentProcessor() override;

    void databaseWasRebuild() override                      {}

    /** Called by the holder after it refilled the resolvers and providers. */
    virtual void resolversUpdated()                         {}

    /** Deletes every resolver and provider. */
    void clearResolvers();

    /** Takes ownership of a resolver, replacing one of the same kind. */
    void addLinkResolver (MarkdownParser::LinkResolver* resolver);

    /** Takes ownership of a provider, replacing one of the same kind. */
    void addImageProvider (MarkdownParser::ImageProvider* provider);

    MarkdownDatabaseHolder& getHolder() noexcept            { return holder; }

    juce::OwnedArray<MarkdownParser::LinkResolver> linkResolvers;
    juce::OwnedArray<MarkdownParser::ImageProvider> imageProviders;

protected:
    MarkdownDatabaseHolder& holder;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownContentProcessor)
    JUCE_DECLARE_NON_COPYABLE (MarkdownContentProcessor)
};

} // namespace kobu
