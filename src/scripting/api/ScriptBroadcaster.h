#pragma once

#include "frontend/controller/threading/LambdaBroadcaster.h"
#include "frontend/controller/threading/ReadWriteSpinLock.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <atomic>

namespace kobu::ScriptingObjects
{

/** The observer object of scripts: it keeps one value per argument and forwards every change
    of them to its targets, at once on the sending thread or as a high-priority task of the
    script thread pool.

    A message is an array with one element per argument, or a single value that stands for
    every argument. An array shorter than the argument list is refused with a script error;
    extra elements are ignored. A message whose values equal the last ones is not sent again
    (unless the queue mode or a resend asks for it); a message with a void or undefined value
    is stored but not delivered. While bypassed, messages only update the values.

    Deliveries:
    - realtime mode (with a synchronous send): the values are stored and the targets called
      in place, without copies;
    - synchronous: the targets get a copy of the values at once; lastResult keeps the outcome;
    - asynchronous: one task is queued; further sends before it runs only update the values,
      so it delivers the newest ones. In queue mode every send gets its own task and values.

    The first failing target ends a delivery: later targets get nothing, and the failure is
    published through the error broadcaster ("name: text", the bare text in realtime mode).

    Threads: senders take turns (the value lock's write side, which spins) while they compare
    and store the values, and in realtime mode for the whole delivery, so two threads never
    write the values at once. Targets and the settings are changed on the script thread.
*/
class ScriptBroadcaster : public ConstScriptingObject,
                          public WeakCallbackHolder::CallableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptBroadcaster>;

    //==============================================================================
    /** A receiver of the broadcaster's messages. */
    class TargetBase
    {
    public:
        explicit TargetBase (const juce::var& object = {}) : obj (object) {}
        virtual ~TargetBase()                                       { masterReference.clear(); }

        /** Delivers one message at once. */
        virtual juce::Result callSync (const juce::Array<juce::var>& arguments) = 0;

        juce::var obj;
        bool enabled = true;

        JUCE_DECLARE_WEAK_REFERENCEABLE (TargetBase)
    };

    /** A source attached to the broadcaster; some kinds follow its values after a delivery. */
    class ListenerBase
    {
    public:
        virtual ~ListenerBase()                                     { masterReference.clear(); }

        /** Called after every delivery that reached all targets (not in realtime mode). */
        virtual void followDeliveredValues (const juce::Array<juce::var>& /*lastValues*/) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (ListenerBase)
    };

    /** A context menu whose item states come from a script function, asked with the property
        name ("active", "enabled", "text") and the item index.
    */
    class ContextMenuListener : public ListenerBase
    {
    public:
        ContextMenuListener (WeakCallbackHolder stateFunction, int numItems);

        /** Asks the state function for every item's three states. */
        void updateItemStates();

        void followDeliveredValues (const juce::Array<juce::var>&) override   { updateItemStates(); }

        WeakCallbackHolder stateFunction;
        int numItems = 0;
        juce::Array<bool> active, enabled;
        juce::StringArray text;
    };

    //==============================================================================
    /** The arguments follow from the default values: an object with "id" and "args" names
        the broadcaster and lists the arguments ("args" an array of names or an object of
        names and defaults); another object gives one argument per property; an array one per
        element name (with void defaults); any other value one unnamed argument.
    */
    ScriptBroadcaster (ProcessorWithScriptingContent* processor, const juce::var& defaultValues);
    ~ScriptBroadcaster() override;

    juce::Identifier getObjectName() const override                 { return "Broadcaster"; }

    //==============================================================================
    /** Stores a message and delivers it (see the class comment). Throws the script error
        text "argument amount mismatch. Expected: n" for an array shorter than the argument
        list; nothing is stored then.
    */
    void sendMessageInternal (const juce::var& arguments, bool isSync);

    /** Delivers the values to the targets at once and lets the sources follow them. */
    juce::Result sendToTargets (const juce::Array<juce::var>& values);

    /** Sends the last values again, although they did not change: synchronously for 911
        (SyncNotification), asynchronously for 912 and 913, else as the value reads as a bool.
    */
    void resendLastMessage (const juce::var& syncSelector);

    /** Keeps the failed target and its text and publishes them to the error listeners (later,
        never on the calling thread).
    */
    void sendErrorMessage (TargetBase* target, const juce::String& message);

    //==============================================================================
    /** Adds a target (the broadcaster owns it) after the others. Script thread. */
    void addTarget (TargetBase* newTarget);

    /** Attaches a source (the broadcaster owns it). Script thread. */
    void addSource (ListenerBase* newSource);

    void setBypassed (bool shouldBeBypassed) noexcept               { bypassed = shouldBeBypassed; }
    void setRealtimeMode (bool shouldBeRealtime) noexcept           { realtimeMode = shouldBeRealtime; }
    void setEnableQueue (bool shouldQueue) noexcept                 { enableQueue = shouldQueue; }
    void setForceSynchronousExecution (bool shouldForce) noexcept   { forceSynchronous = shouldForce; }

    bool isBypassed() const noexcept                                { return bypassed; }
    int getNumArguments() const noexcept                            { return defaultValues.size(); }
    const juce::String& getName() const noexcept                    { return name; }

    /** A copy of the last values. */
    juce::Array<juce::var> getLastValues() const;

    /** The outcome of the last synchronous delivery. */
    juce::Result getLastResult() const;

    /** The target and text of the last published error. */
    TargetBase* getLastErrorTarget() const;
    juce::String getLastErrorMessage() const;

    /** Publishes the failed target and the text of target errors. */
    LambdaBroadcaster<TargetBase*, juce::String>& getErrorBroadcaster() noexcept { return errorBroadcaster; }

    //==============================================================================
    /** Called like a function: the arguments (one per argument) become a message, sent at
        once. A call with another number of arguments fails.
    */
    juce::Result callSync (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs& args, juce::var* returnValue) override;

    bool isRealtimeSafe() const override                            { return realtimeMode; }
    bool allowsStrongReference() const override                     { return false; }
    juce::String getCallableName() const override                   { return name; }

private:
    /** The element of argument i of a message (see sendMessageInternal). */
    static juce::var getArgument (const juce::var& arguments, int index);

    void queueAsyncDelivery();
    void setLastResult (const juce::Result& r);

    juce::String name;
    juce::Array<juce::Identifier> argumentIds;
    juce::Array<juce::var> defaultValues;
    juce::Array<juce::var> lastValues;
    juce::OwnedArray<TargetBase> targets;
    juce::OwnedArray<ListenerBase> attachedSources;

    bool bypassed = false;
    bool realtimeMode = false;
    bool enableQueue = false;
    bool forceSynchronous = false;
    bool resending = false;
    std::atomic<bool> asyncPending { false };

    mutable ReadWriteSpinLock valueLock;

    /** Guards the last result and the last error, which senders on any thread write. */
    mutable juce::SpinLock resultLock;
    juce::Result lastResult = juce::Result::ok();

    LambdaBroadcaster<TargetBase*, juce::String> errorBroadcaster;
    TargetBase* lastErrorTarget = nullptr;
    juce::String lastErrorMessage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (ScriptBroadcaster)
};

} // namespace kobu::ScriptingObjects
