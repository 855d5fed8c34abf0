#pragma once

#include "frontend/controller/JavascriptThreadPool.h"
#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"
#include "scripting/api/AssignableDotObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptingApiContent.h"

#include <atomic>
#include <memory>

namespace kobu::ScriptingObjects
{

/** The observer object of scripts: it keeps one value per argument and forwards every change
    of them to its targets, in descending priority, at once on the sending thread or as a
    high-priority task of the script thread pool.

    A message is an array with one element per argument, or a single value that stands for
    every argument of a broadcaster with one argument. A message of another length is reported
    on the console and goes on: missing elements are void, extra ones are ignored. A message
    whose values equal the last ones is not sent again (unless the queue mode or a resend asks
    for it); a message with a void or undefined value is stored but not delivered. While
    bypassed, messages only update the values.

    Deliveries:
    - realtime mode (with a synchronous send): the values are stored and every target is
      called in place, without copies, on the sending thread (the audio thread too), a script
      function that is no inline function included: adding one in this mode tells the script;
    - synchronous: the targets get a copy of the values at once; lastResult keeps the outcome;
    - asynchronous: one task is queued; further sends before it takes the values only update
      them, so it delivers the newest ones, and a send while it delivers queues the next one.
      In queue mode every send gets its own task and values, except on the audio thread:
      there one merged task delivers the newest ones, so that a send allocates nothing.

    The first failing target ends a delivery: later targets get nothing, and the failure is
    published through the error broadcaster ("id: text", the bare text in realtime mode).

    Threads: every writer of the last values holds the value lock's write side; readers hold
    its read side. The audio thread never waits for it: an asynchronous send there puts its
    values into a lock-free slot (AudioThreadValues) and queues the delivery, which takes them
    into the last values on the script thread; a realtime send there tries the write side and,
    when another thread is inside, leaves its values in the same slot for a delivery on the
    script thread after it. Where the pool drops such a delivery (its audio lane is full, it
    sleeps at a breakpoint), it tries again in its next pass, so that the values arrive without
    another send. Every writer takes what waits in the slot first, so no
    audio-thread message is lost or goes under a later write; until then readers see the
    values before it. The realtime path, and a delivery of realtime mode on the script thread,
    hold the write side while they call the targets, so that the targets get the values in the
    order they were sent. Other deliveries walk a copy of the target list: a target removed
    while one runs is no longer called and is deleted once no delivery is inside. Sources and
    the settings are changed on the script thread.
*/
class ScriptBroadcaster : public ConstScriptingObject,
                          public WeakCallbackHolder::CallableObject,
                          public AssignableDotObject,
                          private juce::Timer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptBroadcaster>;

    //==============================================================================
    /** The description of a broadcaster or of one of its items: an id (with its hash, the
        identity of an item), a comment, a colour, a priority, tags and a visibility.

        Parsed from a text (the id) or an object with "id", "comment", "colour", "priority",
        "tags" and "visible"; with validation, an empty text, a value that is no object and
        an object without an id fail the result, and reading goes on.
    */
    struct Metadata
    {
        Metadata() = default;
        Metadata (const juce::var& value, bool validate);

        /** True when the hashes of the ids are equal. */
        bool operator== (const Metadata& other) const noexcept      { return hash == other.hash; }

        /** The 64-bit string hash of an id text (101 × hash + code point, wrapping). */
        static juce::int64 hashOf (const juce::String& text) noexcept;

        juce::Result result = juce::Result::ok();
        juce::String comment;
        juce::Identifier id;
        juce::int64 hash = 0;
        juce::Colour colour;
        int priority = 0;
        juce::Array<juce::Identifier> tags;
        bool visible = true;
    };

    //==============================================================================
    /** A source or a target of a broadcaster; the broadcaster owns it. */
    class ItemBase
    {
    public:
        explicit ItemBase (Metadata m) : metadata (std::move (m)) {}
        virtual ~ItemBase() = default;

        /** The kind of the item, as the map shows it. */
        virtual juce::Identifier getItemTypeId() const = 0;

        /** The values the map shows as the item's children. */
        virtual juce::Array<juce::var> createChildArray() const = 0;

        /** True when the metadata parsed from the value has the id of this item's metadata. */
        bool matchesMetadata (const juce::var& value) const         { return Metadata (value, true) == metadata; }

        Metadata metadata;
    };

    /** A receiver of the broadcaster's messages. */
    class TargetBase : public ItemBase
    {
    public:
        /** Parses the metadata with validation and takes the location of a function that has one. */
        TargetBase (const juce::var& object = {}, const juce::var& function = {}, const juce::var& metadata = "target");
        ~TargetBase() override                                      { masterReference.clear(); }

        /** Delivers one message at once. */
        virtual juce::Result callSync (const juce::Array<juce::var>& arguments) = 0;

        /** The elements of obj when it holds an array, else obj alone. */
        juce::Array<juce::var> createChildArray() const override;

        juce::Identifier getItemTypeId() const override             { return "Target"; }

        juce::var obj;
        bool enabled = true;
        DebugableObjectBase::Location location;

        JUCE_DECLARE_WEAK_REFERENCEABLE (TargetBase)
    };

    /** A source attached to the broadcaster. */
    class ListenerBase : public ItemBase
    {
    public:
        /** Parses the metadata without validation. */
        explicit ListenerBase (const juce::var& metadata = {}) : ItemBase (Metadata (metadata, false)) {}
        ~ListenerBase() override                                    { masterReference.clear(); }

        /** How many messages the source offers when it is attached. */
        virtual int getNumInitialMessages() const                   { return 0; }

        /** The argument values of one initial message. */
        virtual juce::Array<juce::var> getInitialMessageArgs (int /*index*/) const { return {}; }

        /** Calls a newly added target with the source's current state. */
        virtual juce::Result sendStateToTarget (TargetBase* target) = 0;

        /** Called after every delivery that reached all targets (not in realtime mode). */
        virtual void followDeliveredValues (const juce::Array<juce::var>& /*lastValues*/) {}

        juce::Array<juce::var> createChildArray() const override    { return {}; }
        juce::Identifier getItemTypeId() const override             { return "Source"; }

        JUCE_DECLARE_WEAK_REFERENCEABLE (ListenerBase)
    };

    // The items of the script methods, each in a file of its own (broadcaster/).
    class ContextMenuListener;
    struct ScriptTarget;
    struct DelayedFunction;
    struct DelayedItem;
    struct OtherBroadcasterTarget;
    struct OtherBroadcasterListener;
    struct ModuleParameterSyncer;
    struct ModuleParameterListener;
    struct RoutingMatrixListener;
    struct EqListener;
    struct SamplemapListener;
    struct InterfaceSizeListener;
    struct ComplexDataListener;
    struct ProcessingSpecSource;
    struct NonRealtimeSource;
    struct ComponentPropertyItem;
    struct ComponentValueItem;
    struct ComponentRefreshItem;
    struct ComponentPropertyListener;
    struct ComponentVisibilityListener;
    struct ComponentValueListener;
    struct RadioGroupListener;
    struct MouseEventListener;
    struct DebugableObjectListener;
    struct ScriptCallListener;
    struct AudioThreadValues;

    /** The map of the broadcaster in the debugger (an interface component, ui/). */
    class Display;

    using ViewerCreator = juce::Component* (*) (ScriptBroadcaster&);

    /** Installs the creator of the map (ui/ScriptBroadcasterDisplay.cpp); the editor does. */
    static void installViewerCreator();
    static void setViewerCreator (ViewerCreator newCreator) noexcept;

    /** The popup of the broadcaster's row in the script watch table: a new map of it, or none
        while no interface has installed the creator.
    */
    juce::Component* createPopupComponent (const juce::MouseEvent& event, juce::Component* component) override;

    /** Set from the map; nothing in the engine reads it. */
    std::atomic<bool> breakpointEnabled { false };

    //==============================================================================
    /** The components that a script names: a component, a component name (the first of the
        content with that name), or an array of either. Names that match nothing and other
        values are dropped; duplicates stay.
    */
    static juce::Array<ScriptingApi::Content::ScriptComponent*> resolveComponentList (ScriptingApi::Content* content, const juce::var& ids);
    static ScriptingApi::Content::ScriptComponent* resolveComponent (ScriptingApi::Content* content, const juce::var& value);

    /** The content of the broadcaster's script processor, or null. */
    ScriptingApi::Content* getContent() const;

    /** An array value: one identifier per element's text; any other value: one identifier. */
    static juce::Array<juce::Identifier> toIdentifierList (const juce::var& value);

    /** The identifiers' texts as an array value. */
    static juce::var toVarArray (const juce::Array<juce::Identifier>& ids);

    /** The first attached source of the type, or null. */
    template <typename SourceType>
    SourceType* getFirstSourceOfType() const
    {
        for (auto* s : sources)
            if (auto* typed = dynamic_cast<SourceType*> (s))
                return typed;

        return nullptr;
    }

    /** Records a place in a script that sends through the broadcaster ("sendMessage" or one of
        the argument names): one item per distinct file and position, in the
        "ScriptFunctionCalls" source. True when the call site is new. The script engine calls
        it for every call it evaluates; on the audio thread it records nothing.
    */
    bool recordCallLocation (const juce::Identifier& memberId, const Location& callLocation) override;

    /** Another script object uses the broadcaster as its callback of that name: a source that
        shows it is attached.
    */
    void noteCallbackSource (DebugableObjectBase* owner, const juce::Identifier& callbackId) override;

    //==============================================================================
    /** The arguments follow from the default values: an object with "id" and "args" names
        the broadcaster (its metadata) and lists the arguments ("args" an array of names or an
        object of names and defaults); another object gives one argument per property; an
        array one per element name (with void defaults); any other value one unnamed argument.
    */
    ScriptBroadcaster (ProcessorWithScriptingContent* processor, const juce::var& defaultValues);
    ~ScriptBroadcaster() override;

    juce::Identifier getObjectName() const override                 { return "Broadcaster"; }

    //==============================================================================
    /** Stores a message and delivers it (see the class comment). */
    void sendMessageInternal (const juce::var& arguments, bool isSync);

    /** Delivers the values to the targets at once and lets the sources follow them. */
    juce::Result dispatchToTargets (const juce::Array<juce::var>& values);

    /** Sends the last values again, although they did not change: synchronously for 911
        (SyncNotification), asynchronously for 912 and 913, else as the value reads as a bool.
    */
    void resendLastMessage (const juce::var& syncSelector);

    /** Sends the values after the delay (ms); a later call within the delay replaces them. */
    void sendMessageWithDelay (const juce::var& arguments, int delayMs);

    /** Keeps the failed item and its text and publishes them to the error listeners (later,
        never on the calling thread).
    */
    void reportItemError (ItemBase* item, const juce::String& message);

    /** Reports a script failure on the console; the operation that reports goes on. */
    void reportScriptFailure (const juce::String& message) const;

    //==============================================================================
    /** Hands a new target the current state: the last values, or what each source reports. */
    void sendCurrentStateToTarget (TargetBase* target);

    /** Reports the item's metadata error; a source's initial messages reach every target. */
    void announceNewItem (ItemBase* item, bool isSource);

    /** Inserts a target (the broadcaster owns it) at its priority position. Script thread. */
    void addTarget (TargetBase* newTarget);

    /** Hands a target the current state, then inserts it. Script thread. */
    void addTargetWithState (TargetBase* newTarget);

    /** Attaches a source (the broadcaster owns it) and announces it. Script thread. */
    void addSource (ListenerBase* newSource);

    /** Removes the first target or source whose metadata matches; true when one went. */
    bool removeTarget (const juce::var& metadata);
    bool removeSource (const juce::var& metadata);

    /** Sets the state; a broadcaster that was bypassed may resend its last values. */
    void setBypassed (bool shouldBeBypassed, bool sendMessageIfEnabled = false, bool sync = false);

    void setRealtimeMode (bool shouldBeRealtime) noexcept           { realtimeMode = shouldBeRealtime; }
    void setEnableQueue (bool shouldQueue) noexcept                 { enableQueue = shouldQueue; }
    void setForceSynchronousExecution (bool shouldForce) noexcept   { forceSync = shouldForce; }

    bool isBypassed() const noexcept                                { return bypassed; }
    bool isRealtimeMode() const noexcept                            { return realtimeMode; }
    bool isForcingSynchronousExecution() const noexcept             { return forceSync; }
    int getNumArguments() const noexcept                            { return defaultValues.size(); }
    juce::String getName() const                                    { return metadata.id.toString(); }
    const Metadata& getMetadata() const noexcept                    { return metadata; }

    int getNumTargets() const noexcept                              { return targets.size(); }
    TargetBase* getTarget (int index) const noexcept                { return targets[index]; }
    int getNumSources() const noexcept                              { return sources.size(); }
    ListenerBase* getSource (int index) const noexcept              { return sources[index]; }

    /** A copy of the last values. */
    juce::Array<juce::var> getLastValues() const;

    /** The outcome of the last synchronous delivery. */
    juce::Result getLastResult() const;

    /** The item and text of the last item error. */
    ItemBase* getLastErrorItem() const;
    juce::String getLastErrorMessage() const;

    /** Publishes the failed item and the text of item errors. */
    LambdaBroadcaster<ItemBase*, juce::String>& getErrorBroadcaster() noexcept { return errorBroadcaster; }

    //==============================================================================
    /** Called like a function: the arguments (one per argument) become a message, sent at
        once when no source but the call sites is attached. A call with another number of
        arguments fails.
    */
    juce::Result performCall (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs& args, juce::var* returnValue) override;

    bool isRealtimeSafe() const override                             { return realtimeMode; }
    bool allowsStrongReference() const override                     { return false; }
    juce::String getCallableName() const override                   { return getName(); }

    /** The last value of a named argument. */
    juce::var getDotProperty (const juce::Identifier& argumentId) const override;

    /** Sets one argument and delivers the values at once (unless unchanged). */
    bool setDotProperty (const juce::Identifier& argumentId, const juce::var& newValue) override;

    int getNumChildElements() const override                        { return getNumArguments(); }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

private:
    /** The element of argument i of a message (see sendMessageInternal). */
    static juce::var getArgument (const juce::var& arguments, int index);

    /** True when a value differs from the last one: by the loose comparison of values (a text
        that reads as the same number is no change), and whenever one of them is void or
        undefined and the other is not.
    */
    static bool isChange (const juce::var& newValue, const juce::var& lastValue);

    /** Runs the targets in realtime mode under the write side (see the class comment). */
    void sendRealtime (const juce::var& arguments);
    bool isOnAudioThread() const;

    /** True when a source other than the call sites is attached: the call sites only show
        where the scripts send, so that a broadcaster with no other source still hands a new
        target its last values and is called synchronously like one without sources.
    */
    bool hasSourcesThatSend() const;

    /** True when a value is missing, void or undefined. */
    bool hasUndefinedValue (const juce::Array<juce::var>& values) const;

    /** Deletes a removed target, or keeps it until no delivery walks the list (write side held). */
    void retireTarget (TargetBase* removed);

    /** An asynchronous send on the audio thread (see the class comment). */
    void sendAsyncFromAudioThread (const juce::var& arguments) KOBU_NONBLOCKING;

    /** Audio thread: queues the delivery of what it sent, unless one waits already, without
        allocating or locking.
    */
    void queueAudioThreadDelivery() KOBU_NONBLOCKING;

    /** The same from any thread; on the script thread the pool runs the delivery at once
        (which allocates and locks), so that only the audio thread's entry carries the mark.
    */
    void queueDeliveryOfAudioThreadValues();

    /** With the write side held: takes what the audio thread sent into the last values. */
    void takeAudioThreadValues (bool mayAllocate);

    /** The queued delivery without own values, on the script thread: takes what the audio
        thread sent and delivers the newest values (always, or only where they hold a change
        that no delivery has carried and the broadcaster is not bypassed, or in realtime mode).
    */
    juce::Result deliverNewestValues (bool always);

    void queueAsyncDelivery();
    void setLastResult (const juce::Result& r);
    void timerCallback() override;
    void registerScriptMethods();

    bool forceSync = false;
    bool sendForUndefinedArgs = false;
    Metadata metadata;
    bool bypassed = false;
    bool realtimeMode = false;
    bool enableQueue = false;
    bool resendInProgress = false;

    /** Guards the pending delayed call against the delayed calls' timer callbacks. */
    juce::CriticalSection delayedCallLock;
    std::unique_ptr<DelayedFunction> pendingDelayedCall;

    std::atomic<bool> asyncPending { false };

    /** What a delivery task from the audio thread holds: the task is a plain pointer to it
        (small enough for the task function to keep in place, so making it allocates nothing),
        with a reference taken for it; the broadcaster clears the owner when it goes. Where the
        pool drops the task, the token waits in the pool for another try, which queues the
        delivery again.
    */
    struct AsyncToken : public JavascriptThreadPool::DroppedTaskRetry
    {
        void retryDroppedTask() override
        {
            if (auto* b = owner.load())
                b->queueDeliveryOfAudioThreadValues();
        }

        std::atomic<ScriptBroadcaster*> owner { nullptr };
    };

    juce::ReferenceCountedObjectPtr<AsyncToken> asyncToken;
    juce::var pendingDelayedArgs;

    juce::Array<juce::Identifier> argumentIds;
    mutable ReadWriteSpinLock argumentLock;
    juce::Array<juce::var> defaultValues;
    juce::Array<juce::var> lastValues;
    bool replaceThisReference = true;

    /** What the audio thread sent and no writer has taken yet, and (under the write side)
        whether the last values hold a change that no delivery has carried yet: one taken from
        the audio thread, or one of an asynchronous send.
    */
    std::unique_ptr<AudioThreadValues> audioThreadValues;
    bool undeliveredChange = false;

    LambdaBroadcaster<ItemBase*, juce::String> errorBroadcaster;
    juce::OwnedArray<ListenerBase> sources;
    juce::OwnedArray<TargetBase> targets;

    /** Removed targets that a running delivery may still hold, and the number of those. */
    juce::OwnedArray<TargetBase> retiredTargets;
    std::atomic<int> activeDeliveries { 0 };

    /** Guards the last result and the last error, which senders on any thread write. */
    mutable juce::SpinLock resultLock;
    juce::Result lastResult = juce::Result::ok();
    ItemBase* lastErrorItem = nullptr;
    juce::String lastErrorMessage;

    friend struct DelayedFunction;
    friend struct InterfaceSizeListener;
    friend struct MouseEventListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (ScriptBroadcaster)
};

} // namespace kobu::ScriptingObjects
