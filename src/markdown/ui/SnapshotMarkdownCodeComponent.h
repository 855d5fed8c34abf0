#pragma once

#include "markdown/ui/MarkdownCodeComponentBase.h"

namespace kobu
{

//==============================================================================
/**
    A code block's component that shows a picture in place of the code.

    A code block whose useSnapshot flag is set makes one of these instead of the code editor
    (which it keeps hidden). For a "floating-tile" block the picture is named after the tile
    the block describes: the "Type" property of its JSON text gives
    "/images/floating-tile_<Type>.png", which the parser's image providers are asked for (at a
    width of 800) the first time the component is measured. Other blocks have no picture and
    show an empty area of the least height.

    The picture is drawn unscaled at the top-left corner. Nothing of the code is shown or
    exported: the HTML form is an image paragraph for a tile block and an empty code block
    otherwise.
*/
class SnapshotMarkdownCodeComponent : public MarkdownCodeComponentBase
{
public:
    SnapshotMarkdownCodeComponent (MarkdownParser::CodeLanguage language, const juce::String& code, MarkdownParser* parser,
                                   float fontSize);

    void paint (juce::Graphics& g) override;

    /** Hides the editor. */
    void resized() override;

    /** The picture's height, but at least minimumHeight; minimumHeight without a picture. */
    int getPreferredHeight() override;

    /** Appends the link of the tile's picture (tile blocks only). */
    void addImageLinks (juce::Array<MarkdownLink>& links) override;

    /** An image paragraph naming the picture link for a tile block, an empty code block of the
        language otherwise.
    */
    juce::String generateHtml() const override;

    /** The link of the picture; empty unless the block is a tile block. */
    const MarkdownLink& getImageLink() const noexcept      { return imageLink; }

    /** The picture shown; null until the providers gave one. */
    const juce::Image& getImage() const noexcept            { return img; }

    /** The picture link of a tile's JSON text: "/images/floating-tile_<Type>.png", with an
        empty type when the text is no JSON object.
    */
    static juce::String getImageLinkText (const juce::String& tileJson);

    /** The HTML of a snapshot of that block (see generateHtml()). */
    static juce::String createSnapshotHtml (MarkdownParser::CodeLanguage language, const juce::String& code);

    static constexpr int minimumHeight = 50;
    static constexpr float imageRequestWidth = 800.0f;

private:
    MarkdownLink imageLink;
    juce::Image img;

    JUCE_DECLARE_NON_COPYABLE (SnapshotMarkdownCodeComponent)
};

} // namespace kobu
