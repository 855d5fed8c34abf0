#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class Processor;

/** A change of one module attribute that the control undo manager can take back: performing
    sets the attribute to the new value, undoing to the old one, each followed by the
    attribute's change message (unless the module suppresses them).

    The module is held weakly: once it is gone, both do nothing and report failure. The event
    never merges with others.
*/
class UndoableControlEvent : public juce::UndoableAction
{
public:
    UndoableControlEvent (Processor* module, int attributeIndex, float newValue, float oldValue);
    ~UndoableControlEvent() override;

    bool perform() override;
    bool undo() override;

private:
    bool setTo (float v);

    juce::WeakReference<Processor> processor;
    const int parameterIndex;
    const float newValue, oldValue;

    JUCE_DECLARE_NON_COPYABLE (UndoableControlEvent)
};

} // namespace kobu
