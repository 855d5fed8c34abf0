#include "frontend/controller/MainController.h"

namespace kobu
{

//==============================================================================
void MainController::setAsCurrentMainController() noexcept
{
    setCurrentMainController (this);
}

void MainController::clearCurrentMainController() noexcept
{
    // Whichever controller it names: with several instances, the one built last is named, and
    // a controller that goes leaves none.
    setCurrentMainController (nullptr);
}

void MainController::resetSharedScriptServices()
{
    clearSharedScriptObjects();

    // An object kept for a later release goes on the message thread.
    if (auto kept = takeDeferredRelease())
        lockFreeDispatcher.releaseOnMessageThread (juce::var (kept.get()));

    for (int i = 0; i < 128; ++i)
        keyboardState.setColourForKey (i, juce::Colours::transparentBlack);

    setScriptLookAndFeelObject (nullptr);
    clearExternalScriptFiles();
    clearWebViewData();
}

//==============================================================================
// The Lottie manager

juce::WeakReference<RLottieManager> MainController::getRLottieManager()
{
    if (lottieManager == nullptr)
    {
        lottieManager = std::make_unique<KobuRLottieManager> (this);
        lottieManager->init();
    }

    return lottieManager.get();
}

} // namespace kobu
