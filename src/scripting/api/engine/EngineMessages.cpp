#include "scripting/api/engine/EngineMessages.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "update/DelayedFunctionCaller.h"
#include "scripting/api/ScriptingApiEngine.h"

namespace kobu::ScriptingApi
{

namespace
{
    Engine& messagesEngineOf (ApiClass* o)     { return static_cast<Engine&> (*o); }

    OverlayMessageBroadcaster* messagesOverlayOf (ApiClass* o)
    {
        return dynamic_cast<OverlayMessageBroadcaster*> (messagesEngineOf (o).getMainController());
    }

    EngineMessages::UrlLauncher& messagesUrlLauncher()
    {
        static EngineMessages::UrlLauncher launcher;
        return launcher;
    }
} // namespace

void EngineMessages::setUrlLauncher (UrlLauncher newLauncher)
{
    messagesUrlLauncher() = std::move (newLauncher);
}

juce::var EngineMessages::showErrorMessage (ApiClass* o, V message, V isCritical)
{
    // The broadcaster itself keeps a critical error once it is shown.
    if (auto* overlay = messagesOverlayOf (o))
        overlay->sendOverlayMessage ((bool) isCritical ? OverlayMessageBroadcaster::CriticalCustomErrorMessage
                                                       : OverlayMessageBroadcaster::CustomErrorMessage,
                                     message.toString());

    return juce::var::undefined();
}

juce::var EngineMessages::showMessage (ApiClass* o, V message)
{
    if (auto* overlay = messagesOverlayOf (o))
        overlay->sendOverlayMessage (OverlayMessageBroadcaster::CustomInformation, message.toString());

    return juce::var::undefined();
}

juce::var EngineMessages::openWebsite (ApiClass* o, V address)
{
    const juce::URL url (address.toString());

    if (url.toString (true).isEmpty())
    {
        messagesEngineOf (o).reportSilently ("not a valid URL");
        return juce::var::undefined();
    }

    new DelayedFunctionCaller ([url]
    {
        if (auto& launcher = messagesUrlLauncher())
            launcher (url);
        else
            url.launchInDefaultBrowser();
    }, websiteDelayMilliseconds);

    return juce::var::undefined();
}

} // namespace kobu::ScriptingApi
