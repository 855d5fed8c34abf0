#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kobu::multipage
{

/** One property change of a dynamic object, for a dialog's undo manager.

    A void new value removes the property; undoing either kind sets the old value again. When
    a lock is given, the object is changed only while holding it, so that a job thread that
    reads the same object under that lock never sees it half-changed.
*/
class UndoableVarAction : public juce::UndoableAction
{
public:
    enum class Kind
    {
        SetProperty,
        RemoveProperty
    };

    UndoableVarAction (const juce::var& parent, const juce::Identifier& name, const juce::var& newValue,
                       juce::CriticalSection* lock = nullptr);

    bool perform() override;
    bool undo() override;

    const Kind kind;

private:
    void setValue (const juce::var& v, bool remove);

    juce::var parent;
    juce::Identifier name;
    juce::var oldValue, newValue;
    juce::CriticalSection* lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableVarAction)
};

} // namespace kobu::multipage
