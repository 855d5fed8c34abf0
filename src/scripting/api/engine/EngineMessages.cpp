/*
 * Sends script messages to the controller's overlay and opens web addresses after a delay. Both
 * message calls do nothing when no overlay is found, while an address is checked during the call,
 * so that a refusal can be reported to the script's Engine before anything is scheduled.
 */
#include "scripting/api/engine/EngineMessages.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "update/DelayedFunctionCaller.h"
#include "update/SystemOpener.h"
#include "scripting/api/ScriptingApiEngine.h"

namespace kobu::ScriptingApi
{

namespace
{
    Engine& messagesEngineOf (ApiClass* o)     { return static_cast<Engine&> (*o); }

    OverlayMessageBroadcaster* messagesOverlayOf (ApiClass* o)
    {
        // The cast gives null for a missing controller as well as for one that is no broadcaster,
        // so callers need a single check.
        return dynamic_cast<OverlayMessageBroadcaster*> (messagesEngineOf (o).getMainController());
    }
} // namespace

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
    // The emptiness test and the address check both use this converted text, and the same text is
    // opened later.
    const auto text = SystemOpener::getAddressOf (juce::URL (address.toString()));

    if (text.isEmpty())
    {
        messagesEngineOf (o).reportSilently ("not a valid URL");
        return juce::var::undefined();
    }

    // An address that the opener refuses (not http, https or mailto) is reported now and
    // starts nothing later.
    if (auto r = SystemOpener::checkAddress (text); r.failed())
    {
        messagesEngineOf (o).reportSilently (r.getErrorMessage());
        return juce::var::undefined();
    }

    // The lambda holds its own copy of the text, because this call has returned long before the
    // delay ends.
    new DelayedFunctionCaller ([text] { SystemOpener::openAddress (text); }, websiteDelayMilliseconds);

    return juce::var::undefined();
}

} // namespace kobu::ScriptingApi
