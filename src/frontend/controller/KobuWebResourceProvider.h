#pragma once

#include "frontend/controller/ControlledObject.h"
#include "tools/webview/WebViewData.h"

namespace kobu
{

/** Lets the pages of a web view load the images of the project's image pools (and of the
    expansions') by their pool references, for example "{PROJECT_FOLDER}logo.png".

    Every web-view data object that the main controller makes gets one. References to
    absolute files are refused: this provider serves pooled images only. It provides no texts.

    Pools are used by one thread at a time, and the message thread uses the image pools
    throughout; a web view asks for resources on a thread of its own. A request made off the
    message thread therefore loads its image on the message thread and waits for it, at most
    maxWaitMilliseconds (the message thread may be busy with something that waits for the
    web view): after that it gets an invalid image and the web view tries its other sources.
*/
class KobuWebResourceProvider : public ControlledObject,
                                public WebViewData::ExternalResourceProviderBase
{
public:
    /** Not registered with the controller's list of controlled objects. */
    explicit KobuWebResourceProvider (MainController* mc);
    ~KobuWebResourceProvider() override;

    /** The pooled image of the path, or an invalid image. Any thread. */
    juce::Image getImage (const juce::String& path) override;

    /** Always two empty texts. */
    std::pair<juce::String, juce::String> getText (const juce::String& path) override;

    static constexpr int maxWaitMilliseconds = 10000;

private:
    /** Loads on the calling thread, which must be the message thread. */
    juce::Image loadOnMessageThread (const juce::String& path);

    // Made in the constructor: a juce::WeakReference made first on two request threads at
    // once would race to create the shared master.
    juce::WeakReference<KobuWebResourceProvider> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KobuWebResourceProvider)
    JUCE_DECLARE_NON_COPYABLE (KobuWebResourceProvider)
};

} // namespace kobu
