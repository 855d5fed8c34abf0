#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "ui/laf/PathFactory.h"

namespace kobu
{

/** Icon links ("/images/icon_gain") drawn from the vector paths of registered path factories.

    The factories are one list shared by every GlobalPathProvider of the process: it lives
    from the first provider to the last, and a factory added through any provider serves all
    of them. The first factory, in the order they were added, that knows the icon's name draws
    it: scaled uniformly into a square of the requested width (at least 10 pixels), filled in
    0xff424242.

    @code
    auto* provider = new MarkdownParser::GlobalPathProvider (&parser);
    provider->addFactory (new MyIconFactory());
    parser.setImageProvider (provider);
    @endcode
*/
class MarkdownParser::GlobalPathProvider : public ImageProvider
{
public:
    explicit GlobalPathProvider (MarkdownParser* parentToUse);

    /** The icon of an Icon link at the width (its size text narrows it); null for other links
        and for names that no factory knows.
    */
    juce::Image getImage (const MarkdownLink& url, float width) override;

    ImageProvider* clone (MarkdownParser* newParent) const override { return new GlobalPathProvider (newParent); }
    int getPriority() const override                        { return 5; }
    juce::Identifier getId() const override                 { return "GlobalPathProvider"; }

    /** Adds a factory to the shared list, which owns it. A factory with the id of one that is
        already there is deleted instead, so that adding the same factory again changes nothing.
    */
    void addFactory (PathFactory* newFactory);

    /** The number of factories in the shared list. */
    int getNumFactories() const;

    /** The colour icons are filled with. */
    static constexpr juce::uint32 iconColour = 0xff424242;

private:
    struct Factories
    {
        juce::OwnedArray<PathFactory> list;
    };

    juce::SharedResourcePointer<Factories> data;

    JUCE_DECLARE_NON_COPYABLE (GlobalPathProvider)
};

} // namespace kobu
