#pragma once

#include "frontend/controller/ControlledObject.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/KobuOSCReceiver.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/GlobalCableReference.h"
#include "scripting/api/RoutingScriptCallback.h"
#include "update/LatestValueSlot.h"

#include <juce_osc/juce_osc.h>

namespace kobu::ScriptingObjects
{

/** What a script holds of the instance's global routing manager: cables by id, the OSC
    connection (open, send, callbacks per sub-address) and the event data table.

    The reference keeps the manager alive. It receives OSC error texts when it opened the
    connection with an error function, and its OSC callbacks are called once it has opened
    (or kept) the connection itself.

    Scripts get one from "Engine.getGlobalRoutingManager()" (every call a new reference to the
    one manager of the instance); its seven script methods call these operations, and the
    functions a script hands in become ScriptRoutingCallback objects. Native code and tests
    make one without a script processor and hand in their own RoutingScriptCallback objects.

    A message whose address holds OSC wildcards reaches no callback; a message without
    arguments calls nothing. Each callback keeps the value of the last message that called it,
    which its row in the debugger shows.

    The reference is one of its main controller's controlled objects from its construction
    until its destructor.

    Threads: the operations run on the script thread; messages arrive on the OSC receiver's
    thread, which reads the callback list under the same lock that guards its changes. The
    callbacks' last values are written there without waiting for the debugger that reads them.
*/
class GlobalRoutingManagerReference : public ConstScriptingObject,
                                      public ControlledObject,
                                      public WeakErrorHandler,
                                      public juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    explicit GlobalRoutingManagerReference (MainController& mc, const juce::String& scriptModuleId = {},
                                            ProcessorWithScriptingContent* processor = nullptr);
    ~GlobalRoutingManagerReference() override;

    /** The reference for the script processor's main controller, named after its module. */
    static juce::var create (ProcessorWithScriptingContent* processor);

    juce::Identifier getObjectName() const override;

    /** A new reference to the cable with the id. */
    std::unique_ptr<GlobalCableReference> getCable (const juce::String& cableId);

    /** Opens (or keeps) the connection the object describes; the error function (or none)
        receives its errors from now on. True when the connection stands: the receiver is
        bound and the sender, when there is one, is open. When it stands, this reference
        listens to it and its callbacks take the domain in their order: a sub-address that OSC
        rejects stops that with the library's error in addressError (the callbacks before it
        have their new address, the others keep theirs).
    */
    bool connectToOSC (const juce::var& connectionObject, std::unique_ptr<RoutingScriptCallback> errorFunction,
                       juce::Result* addressError = nullptr);

    /** Sends one message to "<domain><subAddress>" (one argument per element of an array).
        False without a sender; an address or a value that OSC cannot carry is an error.
    */
    juce::Result sendOSCMessage (const juce::String& subAddress, const juce::var& value, bool& wasSent);

    /** Calls the function with the sub-address and the value of every matching message. */
    juce::Result addOSCCallback (const juce::String& subAddress, std::unique_ptr<RoutingScriptCallback> function);

    /** Removes the first callback of the sub-address. */
    bool removeOSCCallback (const juce::String& subAddress);

    void setEventData (int eventId, int slot, double value);

    /** The stored value, or void. */
    juce::var getEventData (int eventId, int slot) const;

    void handleErrorMessage (const juce::String& message) override;

    /** Hands each message of the bundle, and of the bundles inside it, to oscMessageReceived(),
        depth first (on the receiving thread).
    */
    void oscBundleReceived (const juce::OSCBundle& bundle) override;

    /** Queues a call of every callback whose address matches (on the receiving thread). */
    void oscMessageReceived (const juce::OSCMessage& message) override;

    vantra::routing::GlobalRoutingManager& getManager() noexcept { return *manager; }

    //==============================================================================
    /** The constants' rows, then one row per OSC callback, in their order: "%PARENT%[sub-address]"
        with the value of the last message that called it (void before the first).
    */
    int getNumChildElements() const override;
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** The debugger window of the manager (a component of the interface side, ui/). */
    using ViewerCreator = juce::Component* (*) (GlobalRoutingManagerReference&);

    /** Installs the creator of the debugger window (ui/GlobalRoutingManagerReferencePopup.cpp). */
    static void installViewerCreator();
    static void setViewerCreator (ViewerCreator newCreator) noexcept;

    juce::Component* createPopupComponent (const juce::MouseEvent& event, juce::Component* component) override;

    /** The value a received OSC argument gives a script (text, integer, number or void). */
    static juce::var toScriptValue (const juce::OSCArgument& a);

private:
    /** The value of the last message that called an OSC callback, shared with the callback's
        row in the debugger (which may outlive the callback).

        One receiving thread at a time stores a value (the dispatch holds the callback lock),
        without waiting: the readers take turns among themselves and never hold the writer up.
    */
    struct LastValue : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<LastValue>;

        void store (const juce::var& value) noexcept;
        juce::var get();

    private:
        LatestValueSlot<juce::var> values;
        juce::CriticalSection readLock;
        juce::var lastRead;
    };

    /** A script function for the messages to one sub-address. */
    struct OSCCallback : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<OSCCallback>;

        std::unique_ptr<RoutingScriptCallback> function;
        juce::String subAddress;
        juce::OSCAddressPattern fullAddress { "/*" };
        const LastValue::Ptr lastValue { new LastValue() };
    };

    juce::Result registerForMessages();
    void registerScriptMethods();

    const juce::String scriptModuleId;

    // Released in the reverse order: the manager, the OSC callbacks (last first), the error function.
    std::unique_ptr<RoutingScriptCallback> errorFunction;
    juce::CriticalSection callbackLock;
    juce::ReferenceCountedArray<OSCCallback> oscCallbacks;
    vantra::routing::KobuOSCReceiver* registeredWith = nullptr;
    vantra::routing::GlobalRoutingManager::Ptr manager;
};

} // namespace kobu::ScriptingObjects
