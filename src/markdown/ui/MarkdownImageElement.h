#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/ViewportWithScrollCallback.h"

namespace kobu
{

/** "![name](url)": the image from the parser's providers, or the grey placeholder.

    An image whose file name ends with "gif" is 50 pixels higher. When the providers keep the
    GIF's own bytes and they hold more than one frame (MarkdownParser::resolveImageData()), it
    gets a GifPlayer: a translucent play symbol over the still image that its provider gives.
    A click on it plays the GIF's frames in place of the still image, at their own delays and
    over and over, and the next click stops it. A GIF that cannot play (its provider keeps
    only a still picture, as an older documentation cache does) shows no play symbol.
*/
class MarkdownParser::ImageElement : public Element
{
public:
    /** The play overlay of a GIF image and, while it plays, the GIF itself.

        A click registers it with the nearest enclosing scroll-reporting viewport and starts
        or stops the animation. At the first start the player takes the GIF's bytes from the
        providers and decodes its frames on a thread of its own, so that the message thread
        only waits for the copy of the bytes; the animation starts when the frames arrive (a
        click before then takes the wish back). A GIF whose frames turn out fewer than two
        plays nothing and hides the player. While it plays, the player paints the current
        frame scaled to the element's image (the 50 pixels below stay clear).
    */
    class GifPlayer : public juce::Component,
                      public ViewportWithScrollCallback::Listener,
                      private juce::Timer
    {
    public:
        explicit GifPlayer (ImageElement& owner);
        ~GifPlayer() override;

        void mouseEnter (const juce::MouseEvent&) override  { setMouseCursor (juce::MouseCursor::PointingHandCursor); }
        void mouseExit (const juce::MouseEvent&) override   { setMouseCursor (juce::MouseCursor::NormalCursor); }
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void viewportScrolled (juce::Rectangle<int>) override {}

        bool isPlaying() const noexcept                     { return playing; }
        int getCurrentFrameIndex() const noexcept           { return currentFrame; }
        int getNumFrames() const noexcept                   { return frames.size(); }

        /** Starts (from the first frame, once the frames are decoded) or stops the animation. */
        void setPlaying (bool shouldPlay);

        /** Whether the animation is asked for (and plays, or waits for its frames). */
        bool isAskedToPlay() const noexcept                 { return askedToPlay; }

        /** While the frames are decoded: from the first start until they reach the player. */
        bool isDecoding() const noexcept                    { return decoder != nullptr; }

        /** Whether the decoding thread has finished its work; the frames reach the player
            afterwards, posted to the message thread. Message thread.
        */
        bool hasDecodingFinished() const noexcept;

        /** Whether the frames were decoded and came to fewer than two: nothing to play. */
        bool decodedTooFewFrames() const noexcept           { return framesRead && decoder == nullptr && frames.size() < 2; }

    private:
        class FrameDecoder;

        void timerCallback() override;
        void framesArrived();
        void startFrames();

        ImageElement& element;
        std::unique_ptr<FrameDecoder> decoder;
        juce::Array<ImageDecoder::GifFrame> frames;
        bool framesRead = false;
        bool askedToPlay = false;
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

    /** The GIF player of a GIF that can play, sized to the image (at least 50 wide, and 50
        higher), or nothing.
    */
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

    /** Whether the providers keep this GIF's own bytes with more than one frame in them
        (known once the image was measured).
    */
    bool canPlay() const noexcept                           { return playable; }

private:
    void checkPlayable();

    juce::Image img;
    float requestedWidth = -1.0f;
    bool playable = false, playableChecked = false;
    std::unique_ptr<GifPlayer> gifPlayer;
};

} // namespace kobu
