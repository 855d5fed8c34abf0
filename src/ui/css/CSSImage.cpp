/*
 * Loads a picture from a URL, from the shared cache or on a loader thread, and draws it with the
 * component's style sheet. setImage() first abandons the running load, then either shows the
 * cached picture or starts a new load. The result comes back through a callback that caches it and
 * repaints. An abandoned load keeps running without its callback, so it cannot reach this
 * component.
 */
#include "ui/css/CSSImage.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/Renderer.h"
#include "resources/images/ImageDecoder.h"

namespace kobu::simple_css
{

CSSImage::CSSImage() = default;

CSSImage::~CSSImage()
{
    // The thread may still be reading: it finds the flag and drops its result.
    abandonLoad();
}

void CSSImage::abandonLoad()
{
    if (pending != nullptr)
    {
        pending->abandon();
        pending = nullptr;
    }
}

juce::Image CSSImage::loadFromURL (const juce::URL& url, const std::atomic<bool>* shouldStop)
{
    auto stopped = [shouldStop] { return shouldStop != nullptr && shouldStop->load(); };
    // The deadline is set before the stream is opened, so connecting counts towards it too.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) readTimeoutMs;

    std::unique_ptr<juce::InputStream> in;

    if (url.isLocalFile())
        in = url.getLocalFile().createInputStream();
    else
        in = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                        .withConnectionTimeoutMs (connectionTimeoutMs));

    // A stream of unknown length reports -1 and passes this test; the read loop enforces the limit
    // for it.
    if (in == nullptr || in->getTotalLength() > maxImageBytes)
        return {};

    juce::MemoryBlock data;
    juce::HeapBlock<char> chunk (64 * 1024);

    while (! in->isExhausted())
    {
        // Checked between chunks of at most 64 KiB, so a read in progress finishes before the load
        // ends.
        if (stopped() || juce::Time::getMillisecondCounter() > deadline)
            return {};

        const auto n = in->read (chunk.get(), 64 * 1024);

        if (n <= 0)
            break;

        if ((juce::int64) data.getSize() + n > maxImageBytes)
            return {};

        data.append (chunk.get(), (size_t) n);
    }

    if (data.isEmpty() || stopped())
        return {};

    // Style-sheet images come from outside: a damaged one shows nothing rather than crashing.
    juce::Image result;
    ImageDecoder::decode (data.getData(), data.getSize(), result, ImageDecoder::defaultMaxPixels);
    return result;
}

void CSSImage::setImage (const juce::URL& url)
{
    // Must come first: otherwise the old load's callback could replace the new picture.
    abandonLoad();

    currentURL = url;

    // A failed load is cached as an empty image, which is not valid, so setting its URL again
    // starts another load.
    if (const auto cached = cache->getImage (url); cached.isValid())
    {
        image = cached;
        repaint();
        return;
    }

    image = {};
    repaint();

    // The reader holds the URL only; the callback, which knows the component, stays with the
    // load and is called (or dropped) on the message thread.
    pending = CSSImageLoader::getInstance()->start ([url] (const std::atomic<bool>& shouldStop) { return loadFromURL (url, &shouldStop); },
                                                    [this, url] (const juce::Image& result)
                                                    {
                                                        // Cleared before the hand-over, so isLoading() is
                                                        // already false when the picture is shown.
                                                        pending = nullptr;
                                                        handOver (url, result);
                                                    });

    // No thread could be started, so this counts as a failed load.
    if (pending == nullptr)
        handOver (url, {});
}

void CSSImage::showImage (const juce::Image& newImage)
{
    abandonLoad();

    // The picture belongs to no URL and is not added to the cache.
    currentURL = juce::URL();
    image = newImage;
    repaint();
}

void CSSImage::handOver (const juce::URL& url, const juce::Image& result)
{
    cache->addImage (url, result);
    image = result;
    repaint();
}

void CSSImage::paint (juce::Graphics& g)
{
    auto* root = CSSRootComponent::find (this);

    if (root == nullptr)
        return;

    if (auto sheet = root->css.getForComponent (this))
    {
        Renderer r (this, &root->stateWatcher);
        root->stateWatcher.checkChanges ({ this }, sheet, Renderer::getPseudoClassState (this));
        r.drawImage (g, image, getLocalBounds().toFloat(), sheet, true);
    }
}

} // namespace kobu::simple_css
