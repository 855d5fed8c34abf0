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

    /** Deletes every provider and then every resolver, each list from its last entry. */
    void clearResolvers();

    /** Takes ownership of a resolver and keeps the list in descending priority; among equal
        priorities each one added follows those added before it, however many there are
        (MarkdownParser::insertAfterEqualPriorities()). Two of one kind are both kept here;
        a parser that shows this processor's pages keeps a copy of the first of them only.
    */
    void addLinkResolver (MarkdownParser::LinkResolver* resolver);

    /** Takes ownership of a provider, sorted like the resolvers. */
    void addImageProvider (MarkdownParser::ImageProvider* provider);

    /** Gives a parser (a renderer of this processor's pages) a copy of every resolver and
        provider, in this processor's order, through MarkdownParser::setLinkResolver() and
        MarkdownParser::setImageProvider(): the parser sorts them by priority and refuses a
        kind it holds already. With replace set, the parser's resolvers and providers are
        removed first (its default ones included).
    */
    void copyResolversTo (MarkdownParser& parser, bool replace) const;

    MarkdownDatabaseHolder& getHolder() noexcept            { return holder; }

    // Declared in this order so that a processor going away deletes its link resolvers
    // before its image providers (each list from its last entry to its first).
    juce::OwnedArray<MarkdownParser::ImageProvider> imageProviders;
    juce::OwnedArray<MarkdownParser::LinkResolver> linkResolvers;

protected:
    MarkdownDatabaseHolder& holder;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownContentProcessor)
    JUCE_DECLARE_NON_COPYABLE (MarkdownContentProcessor)
};

} // namespace kobu
