#pragma once

#include <juce_core/juce_core.h>

#include "update/LambdaBroadcaster.h"
#include "tools/debug/ApiProviderBase.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{

class ApiClass;
class JavascriptProcessor;
class KobuJavascriptPreprocessor;
class MainController;

/** The interpreter of the script language.

    The engine owns its root object (KobuJavascriptEngine::RootObject), which parses a script
    into a tree of statement and expression nodes and performs that tree directly. Every error
    that a script makes, while it is read or while it runs, is a script error with the file,
    line and column where it happened; no text, however damaged, makes the interpreter crash or
    hang:

    - the parser and the tree it builds are nested at most maxNestingDepth levels deep;
    - script function calls are nested at most maxCallDepth levels deep and use at most
      maxCallStackBytes of stack, and never more than the calling thread's stack allows
      (a thread with a small stack keeps a reserve free); a call past either bound is a
      script error at the call;
    - every loop pass and every script function call checks the maximum execution time;
    - an array that a script makes longer holds at most 1,048,576 elements, a text at most
      32 MiB (RootObject::GrowthLimits): the statement that would pass a limit fails before
      it takes the memory.

    Values that scripts store are nested at most maxNestingDepth levels deep, however the
    chain is built (upwards, by wrapping a value in new containers, or downwards, by storing
    into the innermost container); a container keeps the greatest depth it was ever stored at.
    Reference
    cycles between script values (`o.self = o`) are broken when the engine ends: the objects,
    arrays and function objects of those cycles are emptied then, also those that the host still
    holds.

    An engine runs on one thread at a time.

    Function values that a script made keep working wherever they are stored (in the globals
    object that every script of the program shares, say) while the engine lives; once it has
    ended, calling them is a script error in the calling script.

    The engine answers the editor's script tools (ApiProviderBase) from its root data's watch
    list; hover texts and token look-ups evaluate the token as an expression on the calling
    thread, so an expression with side effects performs them.

    A new engine's root holds the built-in functions, the three notification constants
    ("AsyncNotification" 912, "AsyncHiPriorityNotification" 913, "SyncNotification" 911) and
    the built-in objects; Math is an API class of the root data. Native code runs script
    functions through invokeScriptFunction(), which turns every failure into an error text.
*/
class KobuJavascriptEngine : public ApiProviderBase
{
public:
    class RootObject;
    class CyclicReferenceCheckBase;

    /** A stop at a breakpoint: thrown while a script runs and caught where the run started,
        which reports it as a failure ("Breakpoint 3 was hit") and tells the listeners.
    */
    struct Breakpoint
    {
        /** Told which breakpoint was hit; the engine holds its listeners weakly. */
        class Listener
        {
        public:
            virtual ~Listener() = default;

            /** The index of the breakpoint in its processor's list, from 0. */
            virtual void breakpointWasHit (int index) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        /** Copies the variables seen where the breakpoint was hit (all but "this") into the
            root, lets go of them, and rebuilds the watch list so that they show there.
        */
        static void copyBreakpointLocals (Breakpoint& b, RootObject* root);

        juce::Identifier snippetId;
        int line = -1;
        int column = -1;
        int offset = -1;
        int index = -1;
        juce::String file;
        bool hit = false;
        juce::DynamicObject::Ptr localScope;
    };

    /** The values of the script constants that choose how a message is delivered. */
    enum NotificationConstant
    {
        SyncNotification = 911,
        AsyncNotification = 912,
        AsyncHiPriorityNotification = 913
    };

    /** How deep brackets, blocks, operators and prefixes may nest in a script. */
    static constexpr int maxNestingDepth = 256;

    /** How deep script functions may call each other, and how much stack a run's calls may
        use (whichever ends first; on a thread whose stack is smaller, what it leaves above
        a reserve, see RootObject::Scope).
    */
    static constexpr int maxCallDepth = 256;
    static constexpr int maxCallStackBytes = 1024 * 1024;

    /** An engine of that script processor (may be null), which its root data names. The
        engines of one main controller share its preprocessor; without a main controller the
        engine has a preprocessor of its own.
    */
    explicit KobuJavascriptEngine (JavascriptProcessor* owningProcessor = nullptr, MainController* mc = nullptr);

    /** Takes the script apart in a fixed order: the destruction broadcaster sends true first
        (synchronously), running scripts time out, then the watch list, API classes, root
        inline functions, root constants and callbacks are emptied (each last to first), the
        globals are let go, and only then the root.
    */
    ~KobuJavascriptEngine() override;

    //==============================================================================
    /** Appends an API class to the root data, under its object name. Two objects of the same
        name are both kept, in call order; the parser binds a name to the one registered last.
    */
    void registerApiObject (ApiClass* object);

    /** Sets the root property of that name to the object. */
    void registerNativeObject (const juce::Identifier& name, juce::DynamicObject* object);

    /** The names of the built-in root properties (and of the objects processors register),
        which the watch list never shows; the same list for every engine of the process.
    */
    static const juce::Array<juce::Identifier>& getBuiltInRootNames();

    /** Sends true, synchronously, when the engine ends, before anything is released. */
    LambdaBroadcaster<bool>& getShutdownBroadcaster() noexcept      { return shutdownBroadcaster; }

    /** The preprocessor that this engine's scripts are read with. */
    KobuJavascriptPreprocessor* getPreprocessor() const noexcept;

    //==============================================================================
    /** Runs a function value (a script function or an inline function) at the top scope of
        the root with the this-value and arguments of the record; void for any other value.
        Errors pass.
    */
    juce::var invokeFunctionObject (const juce::var& function, const juce::var::NativeFunctionArgs& args);

    /** invokeFunctionObject(), with every script failure caught: the result is void then, and
        the error text (with the call stack, under the name "function" for every kind of
        function) goes to errorText when one is given; after a success errorText is empty. A
        breakpoint hit inside an inline function shows its parameters and locals.
    */
    juce::var invokeScriptFunction (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                                    juce::String* errorText = nullptr);

    //==============================================================================
    /** Adds a listener of hit breakpoints (held weakly). */
    void addBreakpointListener (Breakpoint::Listener* listener);

    /** Tells every listener that is still alive, in the order they were added. */
    void sendBreakpointMessage (int breakpointIndex);

    //==============================================================================
    /** A native object that keeps a script function as a callback, with what it does with
        the object's debug entry.
    */
    struct CallbackSource
    {
        juce::WeakReference<DebugableObjectBase> owner;
        std::function<void (juce::ReferenceCountedObjectPtr<DebugInformationBase>)> function;
    };

    void addCallbackSource (CallbackSource source)                  { callbackSources.add (std::move (source)); }

    /** Builds the watch list anew from the root data (after a compile or a stop of the
        debugger) and gives each callback source that still lives the first new entry that
        describes its object; a source without one is not called.
    */
    void refreshDebugInformation();
    const juce::Array<CallbackSource>& getCallbackSources() const noexcept { return callbackSources; }

    /** Runs a script text. A failure carries the error text with its location. */
    juce::Result execute (const juce::String& code);

    /** Evaluates one expression; a failure is reported through the result pointer. */
    juce::var evaluate (const juce::String& expression, juce::Result* result = nullptr);

    /** Runs the callback at that index of the root's callbacks with the values as its
        parameters (those past its number of parameters are ignored). A callback that the
        script did not define, or an index outside the list, does nothing. Afterwards, also
        after a failure, the callback's locals and parameters are void. A failure carries the
        error text that RootObject::formatErrorWithCallstack() makes under the callback's name
        ("onNoteOn() - Line 3, column 5: message "); a hit breakpoint is reported to the
        listeners and fails with "Breakpoint n was hit".
    */
    juce::Result runRootCallback (int callbackIndex, const juce::var* arguments, int numArguments);

    /** The one runner of every script callback: stores the values into the callback's
        parameters and runs it. The outcome goes to the result when one is given: ok, or the
        error text as above; a callback that is not defined only has its run values cleared,
        and an index outside the list does nothing, both leaving the result as it was.
        Script errors never leave this function. Takes no lock: callers on the script thread
        hold the ScriptLock; callers on the audio thread rely on the compile stopping the
        voices before it replaces the engine. Returns what the callback's `return` gave
        (undefined without one, and after a failure).
    */
    juce::var runRootCallback (int callbackIndex, const juce::var* arguments, int numArguments, juce::Result* result);

    /** The longest time a call of execute() or evaluate() may run before its loops and calls
        raise a time-out error (15 seconds unless set otherwise).
    */
    void setMaximumExecutionTime (juce::RelativeTime newTime);
    juce::RelativeTime getMaximumExecutionTime() const noexcept;

    /** While set, the callers that give their callbacks a limit of their own (a panel's paint
        routine gets 5 seconds) leave the limit set here as it is: a script that needs longer
        than that for one of them, or a debugging session that must not be cut short, keeps
        its time. Off when the engine is made.
    */
    void setKeepsOwnTimeLimit (bool shouldKeep) noexcept     { keepOwnTimeLimit.store (shouldKeep); }
    bool keepsOwnTimeLimit() const noexcept                   { return keepOwnTimeLimit.load(); }

    /** The root object, whose properties are the script's top-level variables. */
    RootObject* getRootObject() const noexcept;

    //==============================================================================
    /** The watch list of the root data, read under its debug lock. */
    int getDebugEntryCount() const override;
    DebugInformationBase::Ptr getDebugEntry (int index) const override;

    /** The letter of kinds 0 to 8 is the character of "RVCIGFAFN" at the kind; any other kind
        is shown as a variable. The colours are the kinds' base colours at alpha 0x99 and
        brightness 0.8.
    */
    void getTypeColourAndLetter (int kind, juce::Colour& colour, char& letter) const override;

    /** "token: value" when the token evaluates to a value whose text differs from the token;
        empty for a literal and for a token that fails to parse or to evaluate.
    */
    juce::String getHoverText (const juce::String& token) override;

    /** The object of the watch entry of that name; else, by evaluating the token, the
        "Array" or "String" entry's object for an array or a string, a debuggable object
        itself, or a new view of a plain object named after the token, which the caller owns.
        None for anything else and for errors.
    */
    FoundObject findDebugObject (const juce::String& token) override;

private:
    juce::ReferenceCountedObjectPtr<KobuJavascriptPreprocessor> preprocessor;
    LambdaBroadcaster<bool> shutdownBroadcaster;
    juce::ReferenceCountedObjectPtr<RootObject> root;
    juce::Array<juce::WeakReference<Breakpoint::Listener>> breakpointListeners;
    juce::Array<CallbackSource> callbackSources;
    std::atomic<bool> keepOwnTimeLimit { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (KobuJavascriptEngine)
    JUCE_DECLARE_NON_COPYABLE (KobuJavascriptEngine)
};

} // namespace kobu
