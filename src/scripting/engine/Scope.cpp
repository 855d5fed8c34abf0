#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Scope::Scope (const Scope* parentScope, RootObject* rootObject, juce::DynamicObject* scopeObject) noexcept
    : parent (parentScope), root (rootObject), scope (scopeObject),
      callDepth (parentScope != nullptr ? parentScope->callDepth + 1 : 0),
      stackBase (parentScope != nullptr ? parentScope->stackBase : reinterpret_cast<std::uintptr_t> (this))
{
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
