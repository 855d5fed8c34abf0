#pragma once

#include "ui/css/CSSImageCache.h"
#include "ui/css/CSSImageLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace kobu::simple_css
{

/** A component that shows a picture given by a URL (a file URL or a web address) as the
    content of its CSS box ("object-fit", radii, shadows, border and pseudo-elements of its
    sheet).

    A URL that the shared CSSImageCache holds a valid picture for is shown at once. Otherwise
    a thread of the CSSImageLoader reads it, at most maxImageBytes and for at most
    readTimeoutMs, decodes it as PNG, JPEG or GIF and hands it over on the message thread,
    where it is cached and shown. A new URL or the component's deletion abandons a running
    load without waiting for it: the thread finishes its read on its own and its result is
    dropped (the loader waits for it only when JUCE shuts down). The thread holds nothing of
    the component. Message thread only, apart from the load itself.
*/
class CSSImage : public juce::Component
{
public:
    CSSImage();
    ~CSSImage() override;

    /** Shows the picture of the URL, loading it when it is not cached. */
    void setImage (const juce::URL& url);

    /** Shows a picture that needs no loading (an embedded one; an empty image shows nothing)
        and abandons a running load.
    */
    void showImage (const juce::Image& newImage);

    /** The picture shown now (empty while it loads or when the load failed). */
    const juce::Image& getImage() const noexcept     { return image; }

    /** True while a load of the current URL runs. */
    bool isLoading() const noexcept                  { return pending != nullptr; }

    void paint (juce::Graphics& g) override;

    /** The largest picture file read (32 MiB); larger ones fail. */
    static constexpr juce::int64 maxImageBytes = 32 * 1024 * 1024;

    /** How long a load may take, connection and reading together. */
    static constexpr int readTimeoutMs = 10000;

    /** The time allowed for connecting. */
    static constexpr int connectionTimeoutMs = 500;

    /** Reads and decodes a picture from a URL on the calling thread (empty on any failure:
        no stream, too large, too slow, not a picture). The flag, when set, ends it early.
    */
    static juce::Image loadFromURL (const juce::URL& url, const std::atomic<bool>* shouldStop = nullptr);

private:
    void abandonLoad();
    void handOver (const juce::URL& url, const juce::Image& result);

    juce::SharedResourcePointer<CSSImageCache> cache;
    std::shared_ptr<CSSImageLoader::Load> pending;
    juce::URL currentURL;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CSSImage)
};

} // namespace kobu::simple_css
