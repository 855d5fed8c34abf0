#pragma once

#include "scripting/engine/RootObject.h"

#include <cstdint>

namespace kobu
{

/** The context of an evaluation: the calling scope, the root, the object that receives the
    `var` declarations of the running function (or of top-level code), and the for-in loops
    running in this scope.

    A for-in loop keeps the state of each of its runs (the iterated value and the position) in
    a ForInRun on its own stack frame and links it into the scope while it runs, so that a
    function that recurses through its own loop does not disturb the outer pass. The iterator
    name finds the innermost run of its loop in this scope or a calling one.
*/
struct KobuJavascriptEngine::RootObject::Scope
{
    /** The state of one run of a for-in loop. */
    struct ForInRun
    {
        const LoopStatement* loop = nullptr;
        juce::var currentObject;
        int index = 0;
        ForInRun* previous = nullptr;
    };

    Scope (const Scope* parentScope, RootObject* rootObject, juce::DynamicObject* scopeObject) noexcept;

    /** Raises a script error at the call's location when a call from this scope would nest
        deeper than maxCallDepth or use more than maxCallStackBytes of stack since the outermost
        scope.
    */
    void checkCallDepth (const ScriptLocation& callLocation) const;

    /** The innermost run of the loop in this scope or a calling one, or null. */
    ForInRun* findLoopRun (const LoopStatement* loop) const noexcept;

    const Scope* parent = nullptr;
    RootObject::Ptr root;
    juce::DynamicObject::Ptr scope;

    /** The innermost for-in run of this scope; null when a scope is made. */
    mutable ForInRun* currentLoopStatement = nullptr;

    /** How many script function calls lead to this scope. */
    int callDepth = 0;

    /** The stack address where the outermost scope of this run lives. Calls compare it with
        their own stack position to bound the stack that a run uses.
    */
    std::uintptr_t stackBase = 0;
};

} // namespace kobu
