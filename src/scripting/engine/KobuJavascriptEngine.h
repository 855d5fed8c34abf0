#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class JavascriptProcessor;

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
    - every loop pass and every script function call checks the maximum execution time.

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
*/
class KobuJavascriptEngine
{
public:
    class RootObject;
    class CyclicReferenceCheckBase;

    /** How deep brackets, blocks, operators and prefixes may nest in a script. */
    static constexpr int maxNestingDepth = 256;

    /** How deep script functions may call each other, and how much stack a run's calls may
        use (whichever ends first; on a thread whose stack is smaller, what it leaves above
        a reserve, see RootObject::Scope).
    */
    static constexpr int maxCallDepth = 256;
    static constexpr int maxCallStackBytes = 1024 * 1024;

    /** An engine of that script processor (may be null), which its root data names. */
    explicit KobuJavascriptEngine (JavascriptProcessor* owningProcessor = nullptr);
    ~KobuJavascriptEngine();

    /** Runs a script text. A failure carries the error text with its location. */
    juce::Result execute (const juce::String& code);

    /** Evaluates one expression; a failure is reported through the result pointer. */
    juce::var evaluate (const juce::String& expression, juce::Result* result = nullptr);

    /** Runs the callback at that index of the root's callbacks with the values as its
        parameters (those past its number of parameters are ignored). A callback that the
        script did not define, or an index outside the list, does nothing. Afterwards, also
        after a failure, the callback's locals and parameters are void. A failure carries the
        callback's name and the error text with its location.
    */
    juce::Result runRootCallback (int callbackIndex, const juce::var* arguments, int numArguments);

    /** The longest time a call of execute() or evaluate() may run before its loops and calls
        raise a time-out error (15 seconds unless set otherwise).
    */
    void setMaximumExecutionTime (juce::RelativeTime newTime);
    juce::RelativeTime getMaximumExecutionTime() const noexcept;

    /** The root object, whose properties are the script's top-level variables. */
    RootObject* getRootObject() const noexcept;

private:
    juce::ReferenceCountedObjectPtr<RootObject> root;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KobuJavascriptEngine)
    JUCE_DECLARE_NON_COPYABLE (KobuJavascriptEngine)
};

} // namespace kobu
