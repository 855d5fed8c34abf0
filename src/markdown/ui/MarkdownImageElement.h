#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/ViewportWithScrollCallback.h"

namespace kobu
{

/** "![name](url)": the image from the parser's providers, or the grey placeholder.

    The image is drawn as it came, its top 15 pixels above the element's area (half of the
    30 pixel top margin). An image whose file name, as the link's text writes it, ends with
    "gif" in that case is 50 pixels higher and gets a GifPlayer: a translucent play symbol
    over the still picture. GIF frames are not animated; the picture stays the one the
    providers give.
*/
class MarkdownParser::ImageElement : public Element
{
public:
    /** The play overlay of a GIF image. A click registers it with the nearest enclosing
        scroll-reporting viewport (once) and changes nothing on screen; scroll reports are
        ignored.
    */
    class GifPlayer : public juce::Component,
                      public ViewportWithScrollCallback::Listener
    {
    public:
        GifPlayer() = default;
        ~GifPlayer() override = default;

        void mouseEnter (const juce::MouseEvent&) override  { setMouseCursor (juce::MouseCursor::PointingHandCursor); }
        void mouseExit (const juce::MouseEvent&) override   { setMouseCursor (juce::MouseCursor::NormalCursor); }
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void viewportScrolled (juce::Rectangle<int>) override {}

    private:
        JUCE_DECLARE_NON_COPYABLE (GifPlayer)
    };

    ImageElement (MarkdownParser* p, int line, const juce::String& imageName, const MarkdownLink& imageURL);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** The image's height (plus 50 for a GIF); the image is fetched again only at another
        width, or when it arrived anew.
    */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** For a GIF: the player, made once and sized to the image (at least 50 wide, and 50
        higher); nothing for other images or before the first measure.
    */
    juce::Component* createComponent (int maxWidth) override;

    void addImageLinks (juce::Array<MarkdownLink>& links) override { links.add (imageURL); }

    /** The image's name, the text between "![" and "]". */
    juce::String getTextToCopy() const override             { return imageName; }

    /** An img tag; a size text sets its max-width (see MarkdownParser::parseImageSize()):
        "300px" 300px, "0.5" 50%, and "50%" 1000px, a share of the widest page of 2000 pixels.
    */
    juce::String generateHtml() const override;

    juce::String imageName;
    MarkdownLink imageURL;

    /** Set once the link's file name as written was found to end with "gif"; never cleared. */
    bool isGif = false;

    /** The image that the providers gave last; null before the first measure. */
    const juce::Image& getImage() const noexcept            { return img; }

    /** The player (made by createComponent() for a GIF), or null. */
    GifPlayer* getGifPlayer() const noexcept                { return gifPlayer.get(); }

private:
    juce::Image img;
    float requestedWidth = -1.0f;
    std::unique_ptr<GifPlayer> gifPlayer;
};

} // namespace kobu
