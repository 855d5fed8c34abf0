#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class Processor;

/** A change of one module attribute that the control undo manager can take back: performing
    sets the attribute to the new value, undoing to the old one, each followed by the
    attribute's change message (unless the module suppresses them).

    The module is held weakly: once it is gone, both do nothing and report failure (the undo
    manager then drops the step). The event never merges with others. Widgets know it as
    MacroControlledObject::UndoableControlEvent; script components make it for their
    processor's attributes.
*/
class UndoableControlEvent : public juce::UndoableAction
{
public:
    UndoableControlEvent (Processor* module, int attributeIndex, float newValue, float oldValue);
    ~UndoableControlEvent() override;

    bool perform() override;
    bool undo() override;

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    /** Sets the attribute and announces it asynchronously (unless the module suppresses
        attribute messages); false without a module or for a negative index.
    */
    static bool apply (Processor* module, int attributeIndex, float value);

private:
    juce::WeakReference<Processor> processor;
    const int parameterIndex;
    const float newValue, oldValue;

    JUCE_DECLARE_NON_COPYABLE (UndoableControlEvent)
};

} // namespace kobu
