#include "markdown/ui/SnapshotMarkdownCodeComponent.h"

#include "markdown/ui/MarkdownElements.h"

namespace kobu
{

SnapshotMarkdownCodeComponent::SnapshotMarkdownCodeComponent (MarkdownParser::CodeLanguage l, const juce::String& code, MarkdownParser* p)
    : language (l), parser (p)
{
    if (language == MarkdownParser::FloatingTile)
        imageLink = MarkdownLink ({}, getImageLinkText (code));

    setInterceptsMouseClicks (false, false);
}

juce::String SnapshotMarkdownCodeComponent::getImageLinkText (const juce::String& tileJson)
{
    juce::var data;
    const auto type = juce::JSON::parse (tileJson, data).wasOk() ? data.getProperty ("Type", {}).toString() : juce::String();
    return "/images/floating-tile_" + type + ".png";
}

void SnapshotMarkdownCodeComponent::paint (juce::Graphics& g)
{
    if (img.isValid())
        g.drawImageAt (img, 0, 0);
}

int SnapshotMarkdownCodeComponent::getPreferredHeight()
{
    if (language == MarkdownParser::FloatingTile && img.isNull())
        if (auto* p = parser.get())
            img = p->resolveImage (imageLink, imageRequestWidth);

    return img.isValid() ? juce::jmax (minimumHeight, img.getHeight()) : minimumHeight;
}

void SnapshotMarkdownCodeComponent::addImageLinks (juce::Array<MarkdownLink>& links) const
{
    if (language == MarkdownParser::FloatingTile)
        links.add (imageLink);
}

juce::String SnapshotMarkdownCodeComponent::createHtml (MarkdownParser::CodeLanguage language, const MarkdownLink& imageLink)
{
    if (language == MarkdownParser::FloatingTile)
    {
        const auto src = imageLink.toString (MarkdownLink::HtmlFilePath);
        return MarkdownParser::Element::getHtmlTag (MarkdownParser::Element::getHtmlTag ({}, "img", "src=\"" + src + "\""), "p");
    }

    // The code is not part of the snapshot: an empty block of the language.
    const auto className = language == MarkdownParser::Cpp ? "language-clike"
                         : language == MarkdownParser::Xml ? "language-xml"
                         : language == MarkdownParser::Css ? "language-css"
                                                           : "language-javascript";

    return juce::String ("<pre><code class=\"") + className + " line-numbers\"></code></pre>\n";
}

} // namespace kobu
