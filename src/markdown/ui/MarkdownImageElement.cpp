#include "markdown/ui/MarkdownImageElement.h"

namespace kobu
{

namespace imageElementHelpers
{
    /** The last path segment of the link as its text wrote it: a page or image link's url is
        lower-cased, so that it cannot tell "anim.gif" from "ANIM.GIF".
    */
    juce::String lastSegmentAsWritten (const MarkdownLink& link)
    {
        if (link.getType() == MarkdownLink::WebLink)
            return link.toString (MarkdownLink::LastPathSegment);

        const auto path = link.getLinkText().upToFirstOccurrenceOf (":", false, false)
                                            .upToFirstOccurrenceOf ("#", false, false)
                                            .replaceCharacter ('\\', '/');
        return path.fromLastOccurrenceOf ("/", false, false);
    }
} // namespace imageElementHelpers

//==============================================================================
MarkdownParser::ImageElement::ImageElement (MarkdownParser* p, int line, const juce::String& name, const MarkdownLink& url)
    : Element (p, line), imageName (name), imageURL (url)
{
    hyperLinks.clearQuick();
}

float MarkdownParser::ImageElement::getHeightForWidth (float width)
{
    // Only a name that ends with "gif" in lower case, as written, gets the player.
    if (imageElementHelpers::lastSegmentAsWritten (imageURL).endsWith ("gif"))
        isGif = true;

    // The renderer clears lastWidth when the image arrived anew (MarkdownParser::imageArrived()),
    // so that it is fetched again. The providers narrow the width by the link's size text.
    const auto arrivedAnew = lastWidth < 0.0f && requestedWidth >= 0.0f;

    if (! img.isValid() || width != requestedWidth || arrivedAnew)
    {
        requestedWidth = width;
        img = parent->resolveImage (imageURL, width);
    }

    // Measured at this width: the next call keeps the image unless it arrives anew.
    lastWidth = width;

    if (! img.isValid())
        return 0.0f;

    return (float) img.getHeight() + (isGif ? 50.0f : 0.0f);
}

juce::Component* MarkdownParser::ImageElement::createComponent (int)
{
    if (! isGif && gifPlayer == nullptr)
        return nullptr;

    if (gifPlayer == nullptr)
        gifPlayer = std::make_unique<GifPlayer>();

    const auto w = img.isValid() && img.getWidth() >= 51 ? img.getWidth() : 50;
    const auto h = img.isValid() && img.getHeight() > 0 ? img.getHeight() + 50 : 50;
    gifPlayer->setSize (w, h);
    return gifPlayer.get();
}

//==============================================================================
void MarkdownParser::ImageElement::GifPlayer::mouseDown (const juce::MouseEvent&)
{
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (auto* viewport = dynamic_cast<ViewportWithScrollCallback*> (p))
        {
            viewport->addScrollListener (this);
            break;
        }
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MarkdownParser::ImageElement::GifPlayer::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0x80808080));

    const juce::Rectangle<float> circle ((float) ((w - 100) / 2), (float) ((h - 100) / 2), 100.0f, 100.0f);
    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse (circle);

    juce::Path play;
    play.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    const auto area = circle.reduced (25.0f).translated (5.0f, 0.0f);
    g.setColour (juce::Colour (0x80ffffff));
    g.fillPath (play, play.getTransformToScaleToFit (area, true));
}

void MarkdownParser::ImageElement::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! img.isValid())
        return;

    // The image starts half the top margin above the area.
    g.setOpacity (1.0f);
    g.drawImageAt (img, (int) area.getX(), (int) area.getY() - juce::roundToInt (getTopMargin() * 0.5f));
}

juce::String MarkdownParser::ImageElement::generateHtml() const
{
    auto maxWidth = 2000.0;

    if (const auto extra = imageURL.getExtraString(); extra.isNotEmpty())
    {
        const auto v = parseImageSize (extra);
        maxWidth = juce::jmin (v > 0.0 ? v : v * -2000.0, 2000.0);
    }

    juce::String attributes;

    if (maxWidth != 2000.0)
    {
        attributes << "style=\"max-width:";

        if (maxWidth <= 1.0)
            attributes << juce::roundToInt (maxWidth * 100.0) << "%;";
        else
            attributes << juce::roundToInt (maxWidth) << "px;";

        attributes << "\" ";
    }

    // The tag carries the style and the source only: the image name is the page author's text
    // and stays out of the markup.
    attributes << "src=\"{LINK0}\"";
    return getHtmlTag ({}, "img", attributes);
}

} // namespace kobu
