#include "markdown/ui/MarkdownImageElement.h"

#include "resources/images/ImageDecoder.h"

#include <atomic>

namespace kobu
{

//==============================================================================
MarkdownParser::ImageElement::ImageElement (MarkdownParser* p, int line, const juce::String& name, const MarkdownLink& url)
    : Element (p, line), imageName (name), imageURL (url)
{
    hyperLinks.clearQuick();
}

float MarkdownParser::ImageElement::getHeightForWidth (float width)
{
    isGif = imageURL.toString (MarkdownLink::LastPathSegment).endsWith ("gif");

    // The renderer clears lastWidth when the image arrived anew (MarkdownParser::imageArrived()).
    // The providers narrow the width by the link's size text themselves.
    const auto arrivedAnew = lastWidth < 0.0f;

    if (! (img.isValid() && width == requestedWidth && lastWidth == width))
    {
        requestedWidth = width;
        img = parent->resolveImage (imageURL, width);
    }

    if (isGif && (arrivedAnew || ! playableChecked))
        checkPlayable();

    if (! img.isValid())
        return 0.0f;

    return (float) img.getHeight() + (isGif ? 50.0f : 0.0f);
}

void MarkdownParser::ImageElement::checkPlayable()
{
    playableChecked = true;

    // Counting the frames reads the blocks only; a GIF whose frames were decoded already and
    // came to fewer than two stays still.
    const auto data = img.isValid() ? parent->resolveImageData (imageURL) : juce::MemoryBlock();
    const auto decodedTooFew = gifPlayer != nullptr && gifPlayer->decodedTooFewFrames();

    playable = ImageDecoder::countGifFrames (data.getData(), data.getSize()) > 1 && ! decodedTooFew;
}

juce::Component* MarkdownParser::ImageElement::createComponent (int)
{
    if (! playable)
    {
        // A GIF that cannot play shows no overlay: a player made before leaves its place.
        if (gifPlayer != nullptr)
        {
            gifPlayer->setPlaying (false);

            if (auto* p = gifPlayer->getParentComponent())
                p->removeChildComponent (gifPlayer.get());
        }

        return nullptr;
    }

    if (gifPlayer == nullptr)
        gifPlayer = std::make_unique<GifPlayer> (*this);

    const auto w = img.isValid() && img.getWidth() >= 51 ? img.getWidth() : 50;
    const auto h = img.isValid() && img.getHeight() > 0 ? img.getHeight() + 50 : 50;
    gifPlayer->setSize (w, h);
    return gifPlayer.get();
}

//==============================================================================
/** Decodes the frames of a GIF's bytes on a thread of its own and hands them to the player
    on the message thread. The player waits for it to end before the player goes; the thread
    looks at its exit flag before each frame.
*/
class MarkdownParser::ImageElement::GifPlayer::FrameDecoder : public juce::Thread
{
public:
    FrameDecoder (GifPlayer& p, juce::MemoryBlock bytes)
        : juce::Thread ("GIF frames"), player (&p), data (std::move (bytes))
    {
    }

    ~FrameDecoder() override
    {
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    void run() override
    {
        juce::Array<ImageDecoder::GifFrame> decoded;
        ImageDecoder::decodeGifFrames (data.getData(), data.getSize(), decoded, ImageDecoder::defaultMaxPixels,
                                       [this] { return threadShouldExit(); });
        frames.swapWith (decoded);
        finished.store (true, std::memory_order_release);

        if (! threadShouldExit())
            juce::MessageManager::callAsync ([safe = player]
            {
                if (auto* p = safe.getComponent())
                    p->framesArrived();
            });
    }

    /** Once finished is set, the frames are the message thread's. */
    juce::Array<ImageDecoder::GifFrame> frames;
    std::atomic<bool> finished { false };

private:
    const juce::Component::SafePointer<GifPlayer> player;
    const juce::MemoryBlock data;

    JUCE_DECLARE_NON_COPYABLE (FrameDecoder)
};

MarkdownParser::ImageElement::GifPlayer::GifPlayer (ImageElement& owner) : element (owner) {}

MarkdownParser::ImageElement::GifPlayer::~GifPlayer()
{
    decoder.reset();
}

bool MarkdownParser::ImageElement::GifPlayer::hasDecodingFinished() const noexcept
{
    return decoder != nullptr ? decoder->finished.load (std::memory_order_acquire) : framesRead;
}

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
    setPlaying (! askedToPlay);
}

void MarkdownParser::ImageElement::GifPlayer::setPlaying (bool shouldPlay)
{
    askedToPlay = shouldPlay;

    if (! shouldPlay)
    {
        playing = false;
        currentFrame = 0;
        stopTimer();
        repaint();
        return;
    }

    if (! framesRead)
    {
        // The message thread copies the bytes; the frames are decoded elsewhere.
        framesRead = true;
        decoder = std::make_unique<FrameDecoder> (*this, element.parent->resolveImageData (element.imageURL));
        decoder->startThread();
        return;
    }

    if (decoder == nullptr)
        startFrames();
}

void MarkdownParser::ImageElement::GifPlayer::framesArrived()
{
    if (decoder == nullptr)
        return;

    decoder->waitForThreadToExit (-1);
    frames.swapWith (decoder->frames);
    decoder.reset();

    if (frames.size() < 2)
    {
        // Nothing to play after all: no overlay either.
        element.playable = false;
        askedToPlay = false;
        setVisible (false);

        if (auto* p = getParentComponent())
            p->removeChildComponent (this);

        return;
    }

    if (askedToPlay)
        startFrames();
}

void MarkdownParser::ImageElement::GifPlayer::startFrames()
{
    playing = frames.size() > 1;
    currentFrame = 0;

    if (playing)
        startTimer (frames.getReference (0).durationMs);
    else
        stopTimer();

    repaint();
}

void MarkdownParser::ImageElement::GifPlayer::timerCallback()
{
    currentFrame = (currentFrame + 1) % frames.size();
    startTimer (frames.getReference (currentFrame).durationMs);
    repaint();
}

void MarkdownParser::ImageElement::GifPlayer::paint (juce::Graphics& g)
{
    if (playing)
    {
        // The frame in place of the still image, at its size.
        const auto& still = element.getImage();
        const auto area = still.isValid() ? still.getBounds() : getLocalBounds().withTrimmedBottom (50);
        g.setOpacity (1.0f);
        g.drawImage (frames.getReference (currentFrame).image, area.toFloat());
        return;
    }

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

    g.setOpacity (1.0f);
    g.drawImageAt (img, (int) area.getX(), (int) area.getY());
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
