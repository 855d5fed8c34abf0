#pragma once

#include "markdown/ui/MarkdownParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

//==============================================================================
/**
    Shows a picture in place of a code block's text.

    A code block whose useSnapshot flag is set makes one of these instead of drawing its
    code. For a "floating-tile" block the picture is named after the tile the block
    describes: the "Type" property of its JSON text gives "/images/floating-tile_<Type>.png",
    which the parser's image providers are asked for (at a width of 800) the first time the
    component is measured. Other blocks have no picture and show an empty area of the least
    height.

    The picture is drawn unscaled at the top-left corner. Nothing of the code is shown or
    exported: the HTML form is an image paragraph for a tile block and an empty code block
    otherwise.
*/
class SnapshotMarkdownCodeComponent : public juce::Component
{
public:
    SnapshotMarkdownCodeComponent (MarkdownParser::CodeLanguage language, const juce::String& code, MarkdownParser* parser);

    void paint (juce::Graphics& g) override;

    /** The picture's height, but at least minimumHeight; minimumHeight without a picture. */
    int getPreferredHeight();

    /** Appends the link of the tile's picture (tile blocks only). */
    void addImageLinks (juce::Array<MarkdownLink>& links) const;

    juce::String generateHtml() const                       { return createHtml (language, imageLink); }

    /** The HTML of a snapshot: an image paragraph naming the picture link for a tile block,
        an empty code block of the language otherwise.
    */
    static juce::String createHtml (MarkdownParser::CodeLanguage language, const MarkdownLink& imageLink);

    /** The link of the picture; empty unless the block is a tile block. */
    const MarkdownLink& getImageLink() const noexcept      { return imageLink; }

    /** The picture shown; null until the providers gave one. */
    const juce::Image& getImage() const noexcept            { return img; }

    /** The picture link of a tile's JSON text: "/images/floating-tile_<Type>.png", with an
        empty type when the text is no JSON object.
    */
    static juce::String getImageLinkText (const juce::String& tileJson);

    static constexpr int minimumHeight = 50;
    static constexpr float imageRequestWidth = 800.0f;

private:
    const MarkdownParser::CodeLanguage language;
    juce::WeakReference<MarkdownParser> parser;
    MarkdownLink imageLink;
    juce::Image img;

    JUCE_DECLARE_NON_COPYABLE (SnapshotMarkdownCodeComponent)
};

} // namespace kobu
