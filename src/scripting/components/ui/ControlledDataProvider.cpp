/*
 * Answers a style sheet's requests for fonts, imports and images through the main controller. A
 * null controller, a missing pool or an unknown image gives a plain font or an empty image instead
 * of an error.
 */
#include "scripting/components/ui/ControlledDataProvider.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"

namespace kobu
{

juce::Font ControlledDataProvider::loadFont (const juce::String& fontName, const juce::String&)
{
    // withHeight() pins the height to 16, whatever height the looked-up font came back with.
    if (auto* mc = getMainController())
        return mc->getFontFromString (fontName, 16.0f).withHeight (16.0f);

    return juce::Font (16.0f);
}

juce::String ControlledDataProvider::importStyleSheet (const juce::String&)
{
    return {};
}

juce::Image ControlledDataProvider::loadImage (const juce::String& url)
{
    auto* mc = getMainController();

    if (mc == nullptr || url.isEmpty())
        return {};

    PoolCollection* collection = nullptr;

    // The project's pool is asked only if this leaves the collection null, so an image missing
    // from an active expansion's pool is not searched for in the project.
    if (auto* handler = mc->getExpansionHandler())
        if (auto* e = handler->getCurrentExpansion())
            collection = e->getPoolCollection();

    if (collection == nullptr)
        if (auto* project = mc->getSampleManager().getProjectHandler())
            collection = project->getPoolCollection();

    if (collection == nullptr)
        return {};

    const auto handle = collection->getImagePool().loadFromReference (PoolHelpers::Reference (mc, url, FileHandlerBase::Images), CacheWeak);

    // juce::Image shares its pixels by reference count, so the returned copy outlives the local
    // handle.
    if (auto* image = handle.getData())
        return *image;

    return {};
}

} // namespace kobu
