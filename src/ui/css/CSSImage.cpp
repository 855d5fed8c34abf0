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
    if (pending != nullptr)
        pending->abandoned = true;
}

juce::Image CSSImage::loadFromURL (const juce::URL& url, const std::atomic<bool>* shouldStop)
{
    auto stopped = [shouldStop] { return shouldStop != nullptr && shouldStop->load(); };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) readTimeoutMs;

    std::unique_ptr<juce::InputStream> in;

    if (url.isLocalFile())
        in = url.getLocalFile().createInputStream();
    else
        in = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                        .withConnectionTimeoutMs (connectionTimeoutMs));

    if (in == nullptr || in->getTotalLength() > maxImageBytes)
        return {};

    juce::MemoryBlock data;
    juce::HeapBlock<char> chunk (64 * 1024);

    while (! in->isExhausted())
    {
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
    if (pending != nullptr)
    {
        pending->abandoned = true;
        pending = nullptr;
    }

    currentURL = url;

    if (const auto cached = cache->getImage (url); cached.isValid())
    {
        image = cached;
        repaint();
        return;
    }

    image = {};
    repaint();

    auto request = std::make_shared<LoadRequest>();
    request->url = url;
    pending = request;

    juce::WeakReference<CSSImage> weakThis (this);

    const auto launched = juce::Thread::launch (juce::Thread::Priority::normal, [request, weakThis]
    {
        request->result = loadFromURL (request->url, &request->abandoned);

        if (request->abandoned)
            return;

        juce::MessageManager::callAsync ([request, weakThis]
        {
            if (auto* owner = weakThis.get(); owner != nullptr && ! request->abandoned)
                owner->handOver (request);
        });
    });

    if (! launched)
        handOver (request);
}

void CSSImage::showImage (const juce::Image& newImage)
{
    if (pending != nullptr)
    {
        pending->abandoned = true;
        pending = nullptr;
    }

    currentURL = juce::URL();
    image = newImage;
    repaint();
}

void CSSImage::handOver (const std::shared_ptr<LoadRequest>& request)
{
    cache->addImage (request->url, request->result);

    if (pending == request)
    {
        image = request->result;
        pending = nullptr;
        repaint();
    }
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
