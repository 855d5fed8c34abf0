#pragma once

#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

/** Where a control finds the converter of its value's texts when another object gives it one
    (an effect slot gives each knob the texts of its network's parameter): the control, its
    widget and its host parameter share the source from the start, and the converter may
    arrive, change or go at any time, on any thread.

    @code
    auto source = slider.getValueTextSource();
    source->setConverter (slot.getKnobTexts()->createKnobConverter (0));

    if (auto c = source->getConverter())
        text = c->getText (value);
    @endcode
*/
class ValueTextSource : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueTextSource>;

    ValueTextSource();
    ~ValueTextSource() override;

    /** The converter of the texts from now on (null: the control's own texts again). */
    void setConverter (ValueToTextConverter::CustomConverter::Ptr newConverter);

    /** The converter, or null while the control shows its own texts. */
    ValueToTextConverter::CustomConverter::Ptr getConverter() const;

private:
    mutable juce::SpinLock lock;
    ValueToTextConverter::CustomConverter::Ptr converter;

    JUCE_DECLARE_NON_COPYABLE (ValueTextSource)
};

} // namespace kobu
