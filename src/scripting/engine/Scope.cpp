#include "scripting/engine/Scope.h"

#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Scope::Scope (const Scope* parentScope, RootObject* rootObject, juce::DynamicObject* scopeObject) noexcept
    : parent (parentScope), root (rootObject), scope (scopeObject),
      callDepth (parentScope != nullptr ? parentScope->callDepth + 1 : 0),
      stackBase (parentScope != nullptr ? parentScope->stackBase : reinterpret_cast<std::uintptr_t> (this))
{
}

void RootObject::Scope::checkCallDepth (const ScriptLocation& callLocation) const
{
    // The depth of calls is bounded, and so is the stack they use: a call whose body nests
    // deeply uses more stack per level than a plain one.
    const char marker = 0;
    const auto position = reinterpret_cast<std::uintptr_t> (&marker);
    const auto stackUsed = stackBase > position ? stackBase - position : position - stackBase;

    if (callDepth >= maxCallDepth || stackUsed > (std::uintptr_t) maxCallStackBytes)
        callLocation.raiseError ("Script function calls nested deeper than " + juce::String (maxCallDepth)
                                 + " levels or " + juce::String (maxCallStackBytes / 1024) + " KB of stack");
}

RootObject::Scope::ForInRun* RootObject::Scope::findLoopRun (const LoopStatement* loop) const noexcept
{
    for (auto* s = this; s != nullptr; s = s->parent)
        for (auto* run = s->currentLoopStatement; run != nullptr; run = run->previous)
            if (run->loop == loop)
                return run;

    return nullptr;
}

} // namespace kobu
