#include "scripting/api/GlobalRoutingManagerReference.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/routing/KobuOSCSender.h"
#include "nodegraph/routing/OSCConnectionData.h"

namespace kobu::ScriptingObjects
{

using Manager = vantra::routing::GlobalRoutingManager;

GlobalRoutingManagerReference::GlobalRoutingManagerReference (MainController& m, const juce::String& moduleId)
    : mc (m),
      scriptModuleId (moduleId),
      manager (Manager::getOrCreate (m))
{
}

GlobalRoutingManagerReference::~GlobalRoutingManagerReference()
{
    // Both before the callback lock: reporting and receiving take the manager's locks first.
    manager->clearErrorHandler (this);

    if (auto* r = manager->getOSCReceiver(); r != nullptr && r == registeredWith)
        r->removeMessageListener (this);

    const juce::ScopedLock sl (callbackLock);

    for (auto* c : oscCallbacks)
        manager->scriptCallbackPatterns.removeString (c->fullAddress.toString());
}

std::unique_ptr<GlobalCableReference> GlobalRoutingManagerReference::getCable (const juce::String& cableId)
{
    return std::make_unique<GlobalCableReference> (*manager, cableId, &mc, scriptModuleId);
}

bool GlobalRoutingManagerReference::connectToOSC (const juce::var& connectionObject, std::unique_ptr<RoutingScriptCallback> newErrorFunction)
{
    {
        const juce::ScopedLock sl (callbackLock);
        errorFunction = std::move (newErrorFunction);
    }

    // The old receiver goes when the settings change: leave it first.
    if (auto* r = manager->getOSCReceiver(); r != nullptr && r == registeredWith)
        r->removeMessageListener (this);

    registeredWith = nullptr;

    const bool stands = manager->connectToOSC (connectionObject, errorFunction != nullptr ? this : nullptr);

    if (stands)
        registerForMessages();

    return stands;
}

void GlobalRoutingManagerReference::registerForMessages()
{
    auto* data = manager->getOSCData();

    if (data == nullptr)
        return;

    {
        const juce::ScopedLock sl (callbackLock);

        for (auto* c : oscCallbacks)
        {
            const auto address = data->domain + c->subAddress;

            try
            {
                c->fullAddress = juce::OSCAddressPattern (address);
                manager->scriptCallbackPatterns.addIfNotAlreadyThere (address);
            }
            catch (const juce::OSCFormatError&)
            {
                // The callback keeps its address; the others are still registered.
            }
        }
    }

    if (auto* r = manager->getOSCReceiver())
    {
        r->addMessageListener (this);
        registeredWith = r;
    }
}

juce::Result GlobalRoutingManagerReference::sendOSCMessage (const juce::String& subAddress, const juce::var& value, bool& wasSent)
{
    wasSent = false;
    auto* sender = manager->getOSCSender();

    if (sender == nullptr)
        return juce::Result::ok();

    try
    {
        juce::OSCMessage message { juce::OSCAddressPattern (sender->getDomain() + subAddress) };

        if (auto* a = value.getArray())
        {
            for (const auto& element : *a)
                if (auto r = vantra::routing::KobuOSCSender::addOSCArgument (message, element); r.failed())
                    return r;
        }
        else if (auto r = vantra::routing::KobuOSCSender::addOSCArgument (message, value); r.failed())
        {
            return r;
        }

        wasSent = sender->send (message);
        return juce::Result::ok();
    }
    catch (const juce::OSCFormatError& e)
    {
        return juce::Result::fail (e.description);
    }
}

juce::Result GlobalRoutingManagerReference::addOSCCallback (const juce::String& subAddress, std::unique_ptr<RoutingScriptCallback> function)
{
    auto c = std::make_unique<OSCCallback>();
    c->function = std::move (function);
    c->subAddress = subAddress;

    if (auto* data = manager->getOSCData())
    {
        const auto address = data->domain + subAddress;

        try
        {
            c->fullAddress = juce::OSCAddressPattern (address);
        }
        catch (const juce::OSCFormatError& e)
        {
            return juce::Result::fail (e.description);
        }

        manager->scriptCallbackPatterns.addIfNotAlreadyThere (address);
    }

    const juce::ScopedLock sl (callbackLock);
    oscCallbacks.add (c.release());
    return juce::Result::ok();
}

bool GlobalRoutingManagerReference::removeOSCCallback (const juce::String& subAddress)
{
    const juce::ScopedLock sl (callbackLock);

    for (int i = 0; i < oscCallbacks.size(); ++i)
    {
        if (oscCallbacks[i]->subAddress == subAddress)
        {
            oscCallbacks.remove (i);
            return true;
        }
    }

    return false;
}

void GlobalRoutingManagerReference::setEventData (int eventId, int slot, double value)
{
    manager->setEventData ((juce::uint16) eventId, (juce::uint8) slot, value);
}

juce::var GlobalRoutingManagerReference::getEventData (int eventId, int slot) const
{
    if (auto v = manager->getEventData ((juce::uint16) eventId, (juce::uint8) slot))
        return *v;

    return {};
}

void GlobalRoutingManagerReference::handleErrorMessage (const juce::String& message)
{
    const juce::ScopedLock sl (callbackLock);

    if (errorFunction != nullptr)
    {
        const juce::var arg (message);
        errorFunction->callAsync (&arg, 1);
    }
}

juce::var GlobalRoutingManagerReference::toScriptValue (const juce::OSCArgument& a)
{
    if (a.isString())
        return a.getString();

    if (a.isInt32())
        return a.getInt32();

    if (a.isFloat32())
        return (double) a.getFloat32();

    return {};
}

void GlobalRoutingManagerReference::oscMessageReceived (const juce::OSCMessage& message)
{
    if (message.isEmpty())
        return;

    juce::var value;

    if (message.size() == 1)
    {
        value = toScriptValue (message[0]);
    }
    else
    {
        juce::Array<juce::var> list;

        for (const auto& a : message)
            list.add (toScriptValue (a));

        value = list;
    }

    const juce::OSCAddress address (message.getAddressPattern().toString());
    const juce::ScopedLock sl (callbackLock);

    for (auto* c : oscCallbacks)
    {
        if (c->function == nullptr || ! c->fullAddress.matches (address))
            continue;

        const juce::var args[] = { c->subAddress, value };
        c->function->callAsync (args, 2);
    }
}

} // namespace kobu::ScriptingObjects
