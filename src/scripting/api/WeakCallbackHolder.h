#pragma once

#include "update/LambdaBroadcaster.h"
#include "scripting/api/ScriptingObject.h"

#include <atomic>
#include <memory>

namespace kobu
{

class ApiClass;
class DebugableObjectBase;
class DebugInformationBase;
class KobuJavascriptEngine;
class MainController;

/** A script function that a native object keeps as a callback (a timer's function, a panel's
    paint routine, a broadcaster's listener), held weakly together with the link to the engine
    of the script that made it.

    The holder never keeps the script alive: once the script is recompiled or its engine has
    ended, the first synchronous call empties the holder and reports success without running
    anything; once the function itself is gone, calls do nothing. An anonymous function that
    nothing else holds is kept alive by the holder itself (unless the callable refuses that, as
    broadcasters do).

    callSync() runs the function at once on the calling thread and reports a script failure as
    a failed result; call() queues a copy of the holder with the values as a task of the script
    thread pool, which runs it on its own thread (or at once, by the pool's rules). The values
    are copied when the call is made; a call with fewer values than expected, or undefined
    ones, goes ahead as it is.

    An owner names its holder when it registers it as a callback source of the engine
    (registerAsCallbackSource()). A copy has no name but shares the source's two call-site
    markers (the trigger and the call marker, -1 until the engine's debug rebuild sets both to
    0 for a registered holder).

    Set up and reassign a holder on one thread; calls may come from any thread.
*/
class WeakCallbackHolder : private ScriptingObject
{
public:
    //==============================================================================
    /** A script value that native code can call: script functions, inline functions and
        broadcasters.
    */
    class CallableObject
    {
    public:
        virtual ~CallableObject();

        /** Runs the callable at once with the record's this-value and arguments; the result
            value goes to the slot when one is given. The common form runs the function through
            the engine (KobuJavascriptEngine::invokeScriptFunction) and keeps the error text as
            the last error.
        */
        virtual juce::Result performCall (KobuJavascriptEngine* engine, const juce::var::NativeFunctionArgs& args,
                                          juce::var* returnValue);

        /** Whether the callable may run on the audio thread. */
        virtual bool isRealtimeSafe() const = 0;

        /** Whether a holder may keep the callable alive. */
        virtual bool allowsStrongReference() const                          { return true; }

        /** The references to the callable that the script's code itself holds (the node of a
            function expression): they keep the callable while that code lives, but no script
            value owns it through them.
        */
        virtual int getNumCodeReferences() const noexcept                   { return 0; }

        /** Hands captured values over (swap: the set takes them) or writes them back. */
        virtual void transferCapturedLocals (juce::NamedValueSet&, bool /*swap*/) {}

        /** Notes a native object that keeps this callable as its callback of that name. */
        virtual void noteCallbackSource (DebugableObjectBase*, const juce::Identifier&) {}

        virtual juce::String getComment() const                             { return {}; }
        virtual juce::String getCallableName() const = 0;

        /** The error text of the last synchronous call; empty after a success. */
        const juce::String& getLastError() const noexcept                   { return lastError; }

    protected:
        juce::String lastError;

    private:
        /** This callable as a counted object (found once, then kept). */
        juce::ReferenceCountedObject* getSelf();

        juce::ReferenceCountedObject* self = nullptr;

        JUCE_DECLARE_WEAK_REFERENCEABLE (CallableObject)
    };

    //==============================================================================
    /** Keeps callable objects alive for a script processor, until its next compile clears
        them.
    */
    class CallableObjectManager
    {
    public:
        virtual ~CallableObjectManager();

        void addCallableObject (juce::ReferenceCountedObject* o)            { callableObjects.addIfNotAlreadyThere (o); }
        void removeCallableObject (juce::ReferenceCountedObject* o)         { callableObjects.removeObject (o); }
        int getNumCallableObjects() const noexcept                          { return callableObjects.size(); }

        /** Releases every object (the last first) and announces it with true through
            callableObjectsCleared, delivered later on the message thread to its listeners.
        */
        void clearCallableObjects();

        LambdaBroadcaster<bool> callableObjectsCleared;

    private:
        juce::ReferenceCountedArray<juce::ReferenceCountedObject> callableObjects;
    };

    //==============================================================================
    /** A holder of the callback value (empty when the value is not callable). With a parent,
        the parent lists the value as one of its callback objects; the engine is the one of
        the processor's current script.
    */
    WeakCallbackHolder (ProcessorWithScriptingContent* processor, ApiClass* parentObject,
                        const juce::var& callback, int numExpectedArguments);

    /** Links to the same processor, function, this-object and engine and shares the call-site
        markers, with the source's bound arguments added; the name and the stored result text
        stay empty.
    */
    WeakCallbackHolder (const WeakCallbackHolder& other);

    /** As the copy, but also takes the stored result text and the bound arguments over. */
    WeakCallbackHolder (WeakCallbackHolder&& other);

    /** Takes the function, links and captured values of the other holder and exchanges the
        bound arguments with it; the name and the processor link stay.
    */
    WeakCallbackHolder& operator= (WeakCallbackHolder&& other);

    ~WeakCallbackHolder() override;

    //==============================================================================
    /** Drops the engine link, the function, the weak this-object, the bound arguments and the
        strong reference: the holder does nothing from now on.
    */
    void clear();

    /** Queues a call with the values of the record as a task of the script thread pool: a
        high-priority callback task when the holder is marked so, else a low-priority one.
        Nothing happens when the function or the processor is gone.
    */
    void call (const juce::var::NativeFunctionArgs& args);
    void call (const juce::var* arguments, int numArguments);

    void callWithOneArgument (const juce::var& value);
    void callWithStringArgument (const juce::String& value)    { callWithOneArgument (value); }
    void callWithBoolArgument (bool value)                     { callWithOneArgument (value); }

    /** Calls the function at once on the calling thread. The this-value is the stored value
        when it holds an object, else the weak this-object while it lives.
    */
    juce::Result callSync (const juce::var* arguments, int numArguments, juce::var* returnValue = nullptr);

    /** Calls the function with the record. Once the engine has ended (or was rebuilt), the
        holder empties itself and answers success.
    */
    juce::Result callSyncWithArgs (const juce::var::NativeFunctionArgs& args, juce::var* returnValue = nullptr);

    /** The task body of a queued call: callSync() with the bound arguments. */
    juce::Result operator() (Processor*);

    //==============================================================================
    void bindThisObject (DebugableObjectBase* thisObject);
    void setThisValue (const juce::var& newThisValue)          { thisValue = newThisValue; }
    void setHighPriority (bool shouldBeHighPriority) noexcept  { highPriority = shouldBeHighPriority; }

    /** Lets the holder keep the function alive, when the function allows it. */
    void holdFunctionStrongly();

    /** Names the callback, lists the owner among the engine's callback sources and tells the
        function which object keeps it. A holder without a function does nothing; one without
        an engine is named and tells its function, but lists nothing. Whenever the engine
        rebuilds its debug information and finds the owner's entry, both call-site markers
        become 0.
    */
    void registerAsCallbackSource (DebugableObjectBase* owner, const juce::Identifier& callbackName);

    /** The watch-table entry of the function: while it lives, a "Callback" entry that holds it
        weakly, named "%PARENT%." and the name; otherwise a bare "Constant" entry.
    */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> createDebugObject (const juce::String& name) const;

    /** The call-site markers: -1 until the debug rebuild of a registered holder. */
    int getTriggerMarker() const noexcept;
    int getCallMarker() const noexcept;

    /** The text that callSyncWithArgs() answers with while the function is gone (empty:
        success).
    */
    void setStoredResultText (const juce::String& text)        { storedResultText = text; }

    //==============================================================================
    bool isValid() const noexcept                              { return callable.get() != nullptr; }
    bool isHighPriority() const noexcept                       { return highPriority; }
    bool holdsStrongReference() const noexcept                 { return strongReference.isObject(); }
    int getNumExpectedArguments() const noexcept               { return numExpectedArgs; }
    const juce::Identifier& getCallbackId() const noexcept     { return callbackId; }
    CallableObject* getCallable() const noexcept               { return callable.get(); }
    KobuJavascriptEngine* getEngine() const noexcept;
    const juce::Array<juce::var>& getBoundArguments() const noexcept { return boundArguments; }

private:
    /** The two markers of the places where scripts reach the callback through its owner;
        made when the holder is first registered, shared by its copies.
    */
    struct CallSiteMarkers
    {
        std::atomic<int> trigger { -1 };
        std::atomic<int> call { -1 };
    };

    /** The debug hook of a registered holder: sets both markers to 0. */
    static void resetCallSiteMarkers (CallSiteMarkers& markers) noexcept;

    /** Whether the engine of the script that made the function still runs. */
    bool hasLiveEngine() const;

    /** The main controller of the processor, or null. */
    MainController* getMainControllerOfProcessor() const;

    juce::Identifier callbackId;
    bool highPriority = false;
    int numExpectedArgs = 0;
    juce::String storedResultText;
    juce::Array<juce::var> boundArguments;
    juce::var strongReference;
    juce::NamedValueSet capturedValues;
    juce::WeakReference<CallableObject> callable;
    juce::WeakReference<DebugableObjectBase> weakThisObject;
    juce::var thisValue;
    juce::WeakReference<KobuJavascriptEngine> engine;
    std::shared_ptr<CallSiteMarkers> markers;
};

} // namespace kobu
