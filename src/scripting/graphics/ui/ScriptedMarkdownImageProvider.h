#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "scripting/graphics/ScriptGraphicsBackend.h"

#include <vector>

namespace kobu
{

//==============================================================================
/**
    The image provider that a script gives its markdown renderer (setImageProvider()): it
    answers the image links of its entries, in their order, with a pool picture or with a
    path filled with a colour, and nothing else.

    An entry answers a link that equals its "URL" (without the size text). The width is the
    link's size text applied to the width asked for, else that width; 0 gives nothing. A path
    is drawn into a square of that width; a picture at least as wide as the width is scaled
    down to it, keeping its proportions, and neither side goes below 10 pixels.
*/
class ScriptedMarkdownImageProvider : public MarkdownParser::ImageProvider
{
public:
    ScriptedMarkdownImageProvider (MarkdownParser* parentToUse, std::vector<ScriptGraphicsBackend::MarkdownImageEntry> entries);

    juce::Image getImage (const MarkdownLink& url, float width) override;
    ImageProvider* clone (MarkdownParser* newParent) const override;
    int getPriority() const override                        { return 5; }
    juce::Identifier getId() const override                 { return "ScriptedImageProvider"; }

private:
    struct Entry
    {
        MarkdownLink link;
        ScriptGraphicsBackend::MarkdownImageEntry data;
    };

    std::vector<Entry> entries;
};

} // namespace kobu
