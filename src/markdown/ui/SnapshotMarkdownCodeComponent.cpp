/*
 * Replaces a code block by a picture whose link is derived from the block's JSON. The link is
 * fixed on construction, the image is fetched while measuring, and paint() only draws what
 * getPreferredHeight() has found. The HTML export builds its link with the same function, so both
 * name the same picture.
 */
#include "markdown/ui/SnapshotMarkdownCodeComponent.h"

#include "markdown/ui/MarkdownElements.h"

namespace kobu
{

SnapshotMarkdownCodeComponent::SnapshotMarkdownCodeComponent (MarkdownParser::CodeLanguage l, const juce::String& code,
                                                              MarkdownParser* p, float size)
    : MarkdownCodeComponentBase (l, code, p, size)
{
    if (language == MarkdownParser::FloatingTile)
        imageLink = MarkdownLink ({}, getImageLinkText (code));

    // The block's code stays in the document; the picture takes no clicks.
    setInterceptsMouseClicks (false, false);
}

juce::String SnapshotMarkdownCodeComponent::getImageLinkText (const juce::String& tileJson)
{
    juce::var data;
    // {"Type": "Knob"} gives "/images/floating-tile_Knob.png"; text that doesn't parse gives
    // "/images/floating-tile_.png".
    const auto type = juce::JSON::parse (tileJson, data).wasOk() ? data.getProperty ("Type", {}).toString() : juce::String();
    return "/images/floating-tile_" + type + ".png";
}

void SnapshotMarkdownCodeComponent::paint (juce::Graphics& g)
{
    if (img.isValid())
        g.drawImageAt (img, 0, 0);
}

void SnapshotMarkdownCodeComponent::resized()
{
    if (editor != nullptr)
        editor->setVisible (false);
}

int SnapshotMarkdownCodeComponent::getPreferredHeight()
{
    // While there is no image, each measuring asks again, so a picture that becomes available
    // later is picked up. Once found, it is kept.
    if (language == MarkdownParser::FloatingTile && img.isNull())
        if (auto* p = parser.get())
            img = p->resolveImage (imageLink, imageRequestWidth);

    // A picture 30 pixels high still takes 50; one of 200 takes 200.
    return img.isValid() ? juce::jmax (minimumHeight, img.getHeight()) : minimumHeight;
}

void SnapshotMarkdownCodeComponent::addImageLinks (juce::Array<MarkdownLink>& links)
{
    if (language == MarkdownParser::FloatingTile)
        links.add (imageLink);
}

juce::String SnapshotMarkdownCodeComponent::createSnapshotHtml (MarkdownParser::CodeLanguage l, const juce::String& code)
{
    // The code is not part of the snapshot.
    if (l == MarkdownParser::FloatingTile)
    {
        const auto src = MarkdownLink ({}, getImageLinkText (code)).toString (MarkdownLink::HtmlFilePath);
        return MarkdownParser::Element::getHtmlTag (MarkdownParser::Element::getHtmlTag ({}, "img", "src=\"" + src + "\""), "p");
    }

    return createHtml (l, {});
}

juce::String SnapshotMarkdownCodeComponent::generateHtml() const
{
    // Uses the document's present content, whereas the picture link keeps the code given on
    // construction.
    return createSnapshotHtml (language, document->getAllContent());
}

} // namespace kobu
