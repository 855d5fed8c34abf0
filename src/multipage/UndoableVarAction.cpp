#include "multipage/UndoableVarAction.h"

namespace kobu::multipage
{

UndoableVarAction::UndoableVarAction (const juce::var& p, const juce::Identifier& n, const juce::var& nv,
                                      juce::CriticalSection* l)
    : kind (nv.isVoid() ? Kind::RemoveProperty : Kind::SetProperty),
      parent (p),
      name (n),
      newValue (nv),
      lock (l)
{
    if (lock != nullptr)
    {
        const juce::ScopedLock sl (*lock);
        oldValue = parent[name];
    }
    else
    {
        oldValue = parent[name];
    }
}

void UndoableVarAction::setValue (const juce::var& v, bool remove)
{
    auto* object = parent.getDynamicObject();

    if (object == nullptr)
        return;

    const auto change = [&]
    {
        if (remove)
            object->removeProperty (name);
        else
            object->setProperty (name, v);
    };

    if (lock == nullptr)
    {
        change();
        return;
    }

    const juce::ScopedLock sl (*lock);
    change();
}

bool UndoableVarAction::perform()
{
    setValue (newValue, kind == Kind::RemoveProperty);
    return true;
}

bool UndoableVarAction::undo()
{
    setValue (oldValue, false);
    return true;
}

} // namespace kobu::multipage
