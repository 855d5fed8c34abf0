/*
 * Lets scripts open an OSC connection, send to it and be called for its messages, with the shared
 * manager doing the networking. The script methods unwrap their arguments, call the matching
 * native operation and turn a failed result into a script error. A callback may be added before or
 * after connecting: whichever step comes second joins domain and sub-address into the full address
 * that messages are matched against. Incoming messages become script values, are matched under
 * callbackLock, kept for the debugger and queued as asynchronous calls. The manager's own locks
 * come before callbackLock, so calls that take them are made without holding it.
 */
#include "scripting/api/GlobalRoutingManagerReference.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/routing/KobuOSCSender.h"
#include "nodegraph/routing/OSCConnectionData.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/ScriptRoutingCallback.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>
#include <optional>

namespace kobu::ScriptingObjects
{

using Manager = vantra::routing::GlobalRoutingManager;

namespace
{
    using V = const juce::var&;

    // The cast is unchecked: it holds because these lambdas are registered by a
    // GlobalRoutingManagerReference on itself, so the object passed in is one.
    GlobalRoutingManagerReference& routingOf (ApiClass* o) noexcept    { return static_cast<GlobalRoutingManagerReference&> (*o); }

    std::atomic<GlobalRoutingManagerReference::ViewerCreator>& viewerCreator() noexcept
    {
        // A function-local static is initialised on first use, so a creator can be installed
        // during static initialisation of another source file, whatever the order.
        static std::atomic<GlobalRoutingManagerReference::ViewerCreator> creator { nullptr };
        return creator;
    }

    /** A failed result becomes a script error. */
    void throwIfFailed (const juce::Result& r)
    {
        // What is thrown is a juce::String, not a std::exception, so a handler has to catch that
        // type.
        if (r.failed())
            throw r.getErrorMessage();
    }
} // namespace

// A new reference listens to nothing: registeredWith starts null, and only a successful
// connectToOSC() adds it to a receiver.
GlobalRoutingManagerReference::GlobalRoutingManagerReference (MainController& m, const juce::String& moduleId,
                                                              ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0),
      ControlledObject (&m, true),
      scriptModuleId (moduleId),
      manager (Manager::getOrCreate (m))
{
    registerScriptMethods();
}

juce::var GlobalRoutingManagerReference::create (ProcessorWithScriptingContent* processor)
{
    auto* m = ProcessorWithScriptingContent::getMainControllerOf (processor);

    if (m == nullptr)
        return {};

    // A cross-cast to the other base of the same object; when it fails, the reference gets an
    // empty module id instead of failing itself.
    auto* module = dynamic_cast<Processor*> (processor);
    return juce::var (new GlobalRoutingManagerReference (*m, module != nullptr ? module->getId() : juce::String(), processor));
}

void GlobalRoutingManagerReference::setViewerCreator (ViewerCreator newCreator) noexcept
{
    viewerCreator().store (newCreator);
}

juce::Component* GlobalRoutingManagerReference::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    // Loaded once into a local, so the pointer that was tested is the one called even if another
    // thread replaces it in between.
    if (auto creator = viewerCreator().load())
        return creator (*this);

    return nullptr;
}

juce::Identifier GlobalRoutingManagerReference::getObjectName() const
{
    static const juce::Identifier id ("GlobalRoutingManager");
    return id;
}

void GlobalRoutingManagerReference::registerScriptMethods()
{
    registerMethod1 ("getCable", [] (ApiClass* o, V cableId)
    {
        return juce::var (routingOf (o).getCable (cableId.toString()).release());
    });

    registerMethod2 ("connectToOSC", [] (ApiClass* o, V connection, V errorFunction)
    {
        auto& r = routingOf (o);
        // Kept apart from the returned bool because both can apply: the connection may stand while
        // one sub-address is malformed. The script then gets the error, and the connection stays
        // open.
        auto addressError = juce::Result::ok();
        // The error function is an ordinary callback: its calls queue behind the OSC and cable ones.
        auto function = ScriptRoutingCallback::make (r.getScriptProcessor(), &r, errorFunction, 1, ScriptRoutingCallback::Priority::low);
        const bool stands = r.connectToOSC (connection, std::move (function), &addressError);
        throwIfFailed (addressError);
        return juce::var (stands);
    });

    registerMethod2 ("sendOSCMessage", [] (ApiClass* o, V subAddress, V value)
    {
        bool sent = false;
        // Without a sender the script gets false and no error; a malformed address or an
        // unsuitable value throws.
        throwIfFailed (routingOf (o).sendOSCMessage (subAddress.toString(), value, sent));
        return juce::var (sent);
    });

    registerMethod2 ("addOSCCallback", [] (ApiClass* o, V subAddress, V function)
    {
        // A value that is no function gives a callback that is never called.
        auto& r = routingOf (o);
        throwIfFailed (r.addOSCCallback (subAddress.toString(), ScriptRoutingCallback::make (r.getScriptProcessor(), &r, function, 2,
                                                                                          ScriptRoutingCallback::Priority::high)));
        return juce::var::undefined();
    });

    registerMethod1 ("removeOSCCallback", [] (ApiClass* o, V subAddress)
    {
        return juce::var (routingOf (o).removeOSCCallback (subAddress.toString()));
    });

    registerMethod3 ("setEventData", [] (ApiClass* o, V eventId, V slot, V value)
    {
        routingOf (o).setEventData ((int) eventId, (int) slot, (double) value);
        return juce::var::undefined();
    });

    registerMethod2 ("getEventData", [] (ApiClass* o, V eventId, V slot)
    {
        return routingOf (o).getEventData ((int) eventId, (int) slot);
    });
}

GlobalRoutingManagerReference::~GlobalRoutingManagerReference()
{
    // Both before the callback lock: reporting and receiving take the manager's locks first.
    // Leaving the error handler here, before anything goes, keeps a report that runs on
    // another thread from meeting a half-destroyed reference.
    manager->clearErrorHandler (this);

    // registeredWith is only compared, never dereferenced: the manager may have replaced the
    // receiver since, and then there is nothing to leave.
    if (auto* r = manager->getOSCReceiver(); r != nullptr && r == registeredWith)
        r->removeMessageListener (this);

    const juce::ScopedLock sl (callbackLock);

    for (auto* c : oscCallbacks)
        manager->scriptCallbackPatterns.removeString (c->fullAddress.toString());

    // The members then release the manager, the callbacks and the error function; the bases
    // clear the weak references to the error handler and leave the main controller's list.
}

std::unique_ptr<GlobalCableReference> GlobalRoutingManagerReference::getCable (const juce::String& cableId)
{
    return std::make_unique<GlobalCableReference> (*manager, cableId, getMainController(), scriptModuleId, getScriptProcessor());
}

bool GlobalRoutingManagerReference::connectToOSC (const juce::var& connectionObject, std::unique_ptr<RoutingScriptCallback> newErrorFunction,
                                                  juce::Result* addressError)
{
    {
        // handleErrorMessage() reads the error function under this lock, possibly on another
        // thread. The scope ends before the manager is called, which keeps the lock order
        // described in the destructor.
        const juce::ScopedLock sl (callbackLock);
        errorFunction = std::move (newErrorFunction);
    }

    // The old receiver goes when the settings change: leave it first.
    if (auto* r = manager->getOSCReceiver(); r != nullptr && r == registeredWith)
        r->removeMessageListener (this);

    // Cleared before the attempt, so a failed connection leaves no record of a receiver that this
    // reference no longer listens to.
    registeredWith = nullptr;

    const bool stands = manager->connectToOSC (connectionObject, errorFunction != nullptr ? this : nullptr);

    if (stands)
    {
        // A rejected sub-address does not change the return value: the caller gets true together
        // with a failed addressError.
        const auto registered = registerForMessages();

        if (addressError != nullptr)
            *addressError = registered;
    }

    return stands;
}

juce::Result GlobalRoutingManagerReference::registerForMessages()
{
    auto* data = manager->getOSCData();

    if (data == nullptr)
        return juce::Result::ok();

    if (auto* r = manager->getOSCReceiver())
    {
        // Done before callbackLock is taken, because adding a listener can need the receiver's own
        // lock, which a dispatch may hold while it waits for callbackLock.
        r->addMessageListener (this);
        registeredWith = r;
    }

    const juce::ScopedLock sl (callbackLock);

    for (auto* c : oscCallbacks)
    {
        // Plain concatenation, so the separator has to be in one of the parts: "/synth" and
        // "/gain" give "/synth/gain".
        const auto address = data->domain + c->subAddress;

        try
        {
            // The constructor throws before the assignment happens, so a rejected callback keeps
            // its previous pattern.
            c->fullAddress = juce::OSCAddressPattern (address);
            // Two callbacks with the same sub-address share one entry in the manager's list.
            manager->scriptCallbackPatterns.addIfNotAlreadyThere (address);
        }
        catch (const juce::OSCFormatError& e)
        {
            // A sub-address added before the first connection is checked here: the callbacks
            // after it keep their address, and the script hears why.
            return juce::Result::fail (e.description);
        }
    }

    return juce::Result::ok();
}

juce::Result GlobalRoutingManagerReference::sendOSCMessage (const juce::String& subAddress, const juce::var& value, bool& wasSent)
{
    // Set first, so that each early return below reports an unsent message.
    wasSent = false;
    auto* sender = manager->getOSCSender();

    if (sender == nullptr)
        return juce::Result::ok();

    try
    {
        juce::OSCMessage message { juce::OSCAddressPattern (sender->getDomain() + subAddress) };

        // An array is spread over the arguments: [0.5, "on"] sends one message with two arguments,
        // and an empty array sends one with none. An element that fails returns before send(), so
        // no partial message goes out.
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

        // A failed send shows only in wasSent; the result stays ok, as failures are reserved for
        // malformed addresses and values.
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
    OSCCallback::Ptr c (new OSCCallback());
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
            // Returns before the callback joins the list, so a rejected one leaves nothing behind.
            return juce::Result::fail (e.description);
        }

        manager->scriptCallbackPatterns.addIfNotAlreadyThere (address);
    }

    // The lock is needed only from here: until it is added, the receiving thread cannot see the
    // callback.
    const juce::ScopedLock sl (callbackLock);
    oscCallbacks.add (c);
    return juce::Result::ok();
}

bool GlobalRoutingManagerReference::removeOSCCallback (const juce::String& subAddress)
{
    const juce::ScopedLock sl (callbackLock);

    for (int i = 0; i < oscCallbacks.size(); ++i)
    {
        // Compares the text as it was given, without the domain. Two callbacks added for "/gain"
        // need two calls to remove both.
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
    // Only the low 16 bits of the id and the low 8 bits of the slot count: id 65537 means 1 and
    // slot 256 means 0. getEventData() narrows the same way, so both reach the same entry.
    manager->setEventData ((juce::uint16) eventId, (juce::uint8) slot, value);
}

juce::var GlobalRoutingManagerReference::getEventData (int eventId, int slot) const
{
    // Tests whether a value exists, not what it is: a stored 0.0 is returned as 0.0, not as void.
    if (auto v = manager->getEventData ((juce::uint16) eventId, (juce::uint8) slot))
        return *v;

    return {};
}

void GlobalRoutingManagerReference::handleErrorMessage (const juce::String& message)
{
    // May run on another thread while connectToOSC() swaps the function; the lock keeps it alive
    // until the call is queued.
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

    // Other OSC types, such as blobs and colours, become void but keep their place in an argument
    // list.
    return {};
}

void GlobalRoutingManagerReference::oscBundleReceived (const juce::OSCBundle& bundle)
{
    vantra::routing::KobuOSCReceiver::forEachMessage (bundle, [this] (const juce::OSCMessage& m) { oscMessageReceived (m); });
}

void GlobalRoutingManagerReference::oscMessageReceived (const juce::OSCMessage& message)
{
    // Patterns with wildcards match addresses, they are none themselves.
    if (message.isEmpty() || message.getAddressPattern().containsWildcards())
        return;

    juce::var value;

    // One argument arrives as a plain value and several as an array: 0.5 stays 0.5, while 0.5 and
    // 1 become [0.5, 1]. Empty messages have already returned.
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

    // OSCAddress has no default constructor and throws on malformed text; the optional lets it be
    // built inside the try block and used after it.
    std::optional<juce::OSCAddress> address;

    try
    {
        address.emplace (message.getAddressPattern().toString());
    }
    catch (const juce::OSCFormatError&)
    {
        return;
    }

    // The functions may change the array they are given; the last values keep a copy of
    // their own, which only the debugger reads.
    const auto lastValue = value.isArray() ? value.clone() : value;

    // Taken only after the conversion, so the script thread waits for no more than the matching
    // and queueing.
    const juce::ScopedLock sl (callbackLock);

    for (auto* c : oscCallbacks)
    {
        if (c->function == nullptr || ! c->function->isLive() || ! c->fullAddress.matches (*address))
            continue;

        // Stored before the call is queued, so the debugger's value is never behind a function
        // that has already run.
        c->lastValue->store (lastValue);

        // The script gets the sub-address it registered, without the domain.
        const juce::var args[] = { c->subAddress, value };
        c->function->callAsync (args, 2);
    }
}

void GlobalRoutingManagerReference::LastValue::store (const juce::var& value) noexcept
{
    // Copying a value only counts a reference; the one the buffer held before is released here.
    values.getWriteBuffer() = value;
    values.publish();
}

juce::var GlobalRoutingManagerReference::LastValue::get()
{
    const juce::ScopedLock sl (readLock);

    // Null means that nothing new has arrived since the last read; lastRead then answers again,
    // and it is void before the first message.
    if (auto* newest = values.take())
        lastRead = *newest;

    return lastRead;
}

int GlobalRoutingManagerReference::getNumChildElements() const
{
    const juce::ScopedLock sl (callbackLock);
    // The base class may answer -1 for no children; unclamped, three callbacks would show only two
    // rows.
    return juce::jmax (0, ConstScriptingObject::getNumChildElements()) + oscCallbacks.size();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> GlobalRoutingManagerReference::getChildElement (int index)
{
    // The same clamp as in getNumChildElements(), so the indices agree: with two constants, index
    // 4 is the third callback.
    const int numConstants = juce::jmax (0, ConstScriptingObject::getNumChildElements());

    if (index < numConstants)
        return ConstScriptingObject::getChildElement (index);

    OSCCallback::Ptr c;
    juce::String help;

    {
        // The address changes with a connection, on the script thread.
        const juce::ScopedLock sl (callbackLock);
        // An index out of range gives null here. The counted pointer keeps the callback alive
        // after the lock is released, even if the script removes it meanwhile.
        c = oscCallbacks[index - numConstants];

        if (c == nullptr)
            return nullptr;

        help << "The value of the last OSC message to " << c->fullAddress.toString();
    }

    // Needs no lock: the function and the sub-address are not reassigned once the callback is in
    // the list.
    if (c->function != nullptr && c->function->getDebugName().isNotEmpty())
        help << " (" << c->function->getDebugName() << ")";

    // The row keeps the last value only, not the function: it goes on showing it when the
    // callback is removed.
    auto* entry = new LambdaValueInformation ([lastValue = c->lastValue] { return lastValue->get(); },
                                              juce::Identifier ("%PARENT%[" + c->subAddress.quoted() + "]"), {},
                                              getTypeNumber(), {}, help);
    // Makes getSecondFlag() answer false whatever the last message held, instead of depending on
    // whether the value is an object.
    entry->setCompletionOverride (false);
    return entry;
}

} // namespace kobu::ScriptingObjects
