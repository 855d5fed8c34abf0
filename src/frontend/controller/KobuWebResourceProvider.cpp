/*
 * Looks up pooled images for a web view and hands out copies of them. A call on the message thread
 * loads directly; from any other thread getImage() posts a job, waits for its signal and reads the
 * result from a small object that both sides own. A weak reference lets a job that runs late find
 * out that the provider is gone. Each failure on the way ends in an invalid image.
 */
#include "frontend/controller/KobuWebResourceProvider.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolReference.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace kobu
{

KobuWebResourceProvider::KobuWebResourceProvider (MainController* mc)
    : ControlledObject (mc, false)
{
    selfReference = this;
}

KobuWebResourceProvider::~KobuWebResourceProvider()
{
    // Jobs still queued hold copies of selfReference; from here on they read null and skip the
    // load.
    masterReference.clear();
}

std::pair<juce::String, juce::String> KobuWebResourceProvider::getText (const juce::String& path)
{
    juce::ignoreUnused (path);
    return {};
}

juce::Image KobuWebResourceProvider::loadOnMessageThread (const juce::String& path)
{
    auto* mc = getMainController();

    if (mc == nullptr || path.isEmpty())
        return {};

    const PoolHelpers::Reference ref (mc, path, FileHandlerBase::Images);

    // Files outside the pools are not served.
    if (ref.getMode() == PoolHelpers::Reference::AbsoluteFile || ! ref.isValid())
        return {};

    auto* expansions = mc->getExpansionHandler();

    if (expansions == nullptr)
        return {};

    auto handle = expansions->loadImageReference (ref);

    // The copy has pixels of its own, so the caller's thread shares none with the pooled image.
    if (auto* image = handle.getData())
        return image->createCopy();

    return {};
}

juce::Image KobuWebResourceProvider::getImage (const juce::String& path)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return {};

    if (mm->isThisTheMessageThread())
        return loadOnMessageThread (path);

    // The answer is shared with the message thread's job, which may run after this call has
    // given up waiting.
    struct PendingLoad
    {
        juce::WaitableEvent done;
        juce::Image image;
    };

    auto pending = std::make_shared<PendingLoad>();
    auto weakThis = selfReference;

    if (! juce::MessageManager::callAsync ([pending, weakThis, path]
                                           {
                                               if (auto* p = weakThis.get())
                                                   pending->image = p->loadOnMessageThread (path);

                                               // Signalled even when the provider is gone, or the
                                               // waiting thread would sit out the full 10 seconds.
                                               pending->done.signal();
                                           }))
        return {};

    if (! pending->done.wait (maxWaitMilliseconds))
        return {};

    return pending->image;
}

} // namespace kobu
