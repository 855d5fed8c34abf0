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

    /** The innermost run of the loop in this scope or a calling one, or null. */
    ForInRun* findLoopRun (const LoopStatement* loop) const noexcept;

    const Scope* parent = nullptr;

    /** The root. The outermost scope of a run keeps it alive (rootHolder); the scopes of
        calls, which live inside that run, only point at it.
    */
    RootObject* root = nullptr;
    RootObject::Ptr rootHolder;

    /** The object that receives the `var` declarations. A scope only points at it: whoever
        makes the scope keeps it alive for longer (the run's root, the call's own scope object),
        so that making a scope for each call costs no counting.
    */
    juce::DynamicObject* scope = nullptr;

    /** The innermost for-in run of this scope; null when a scope is made. */
    mutable ForInRun* currentLoopStatement = nullptr;

    /** How many script function calls lead to this scope. */
    int callDepth = 0;

    /** The stack address where the outermost scope of this run lives. */
    std::uintptr_t stackBase = 0;

    /** The lowest stack address that calls of this run may reach: maxCallStackBytes below
        the outermost scope, but never closer than minimumStackReserve to the end of the
        calling thread's stack, so that a thread with a small stack gets a script error
        instead of an overflow. Calls compare it with their own stack position.
    */
    std::uintptr_t stackLimit = 0;

    /** The stack that is kept free below the deepest call, for the native code that a call
        runs and for raising the error.
    */
    static constexpr std::uintptr_t minimumStackReserve = 128 * 1024;

    /** True when the stack position of the caller lies below the limit of this run. */
    bool isStackExhausted() const noexcept;
};

} // namespace kobu
