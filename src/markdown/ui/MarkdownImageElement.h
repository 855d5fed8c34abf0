#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/ViewportWithScrollCallback.h"

namespace kobu
{

/** "![name](url)": the image from the parser's providers, or the grey placeholder.

    An image whose file name ends with "gif" is 50 pixels higher and gets a GifPlayer: a
    translucent play symbol over the still image that its provider gives. A click on it plays
    the GIF's frames in place of the still image, at their own delays and over and over, and
    the next click stops it.
*/
class MarkdownParser::ImageElement : public Element
{
public:
    /** The play overlay of a GIF image and, while it plays, the GIF itself.

        A click registers it with the nearest enclosing scroll-reporting viewport and starts
        or stops the animation. The frames are read from the image's file at the first start
        (MarkdownParser::resolveGifFrames()); a GIF of one frame, or one whose file no
        provider has, keeps its overlay and plays nothing. While it plays, the player paints
        the current frame scaled to the element's image (the 50 pixels below stay clear).
    */
    class GifPlayer : public juce::Component,
                      public ViewportWithScrollCallback::Listener,
                      private juce::Timer
    {
    public:
        explicit GifPlayer (ImageElement& owner);

        void mouseEnter (const juce::MouseEvent&) override  { setMouseCursor (juce::MouseCursor::PointingHandCursor); }
        void mouseExit (const juce::MouseEvent&) override   { setMouseCursor (juce::MouseCursor::NormalCursor); }
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void viewportScrolled (juce::Rectangle<int>) override {}

        bool isPlaying() const noexcept                     { return playing; }
        int getCurrentFrameIndex() const noexcept           { return currentFrame; }
        int getNumFrames() const noexcept                   { return frames.size(); }

        /** Starts (from the first frame) or stops the animation. */
        void setPlaying (bool shouldPlay);

    private:
        void timerCallback() override;

        ImageElement& element;
        juce::Array<ImageDecoder::GifFrame> frames;
        bool framesRead = false;
        bool playing = false;
        int currentFrame = 0;

        JUCE_DECLARE_NON_COPYABLE (GifPlayer)
    };

    ImageElement (MarkdownParser* p, int line, const juce::String& imageName, const MarkdownLink& imageURL);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** The image's height (plus 50 for a GIF); the image is fetched again only at another
        width, or when it arrived anew.
    */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** The GIF player, sized to the image (at least 50 wide, and 50 higher), or nothing. */
    juce::Component* createComponent (int maxWidth) override;

    void addImageLinks (juce::Array<MarkdownLink>& links) override { links.add (imageURL); }
    juce::String getTextToCopy() const override             { return imageURL.toString (MarkdownLink::MarkdownImageText); }

    /** An img tag; a size text sets its max-width (see MarkdownParser::parseImageSize()):
        "300px" 300px, "0.5" 50%, and "50%" 1000px, a share of the widest page of 2000 pixels.
    */
    juce::String generateHtml() const override;

    juce::String imageName;
    MarkdownLink imageURL;
    bool isGif = false;

    /** The still image that the providers gave last; null before the first measure. */
    const juce::Image& getImage() const noexcept            { return img; }

    /** The player (made by createComponent() for a GIF), or null. */
    GifPlayer* getGifPlayer() const noexcept                { return gifPlayer.get(); }

private:
    juce::Image img;
    float requestedWidth = -1.0f;
    std::unique_ptr<GifPlayer> gifPlayer;
};

} // namespace kobu
