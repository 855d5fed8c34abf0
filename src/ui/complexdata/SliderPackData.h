#pragma once

#include "ui/complexdata/ComplexDataUIBase.h"

namespace kobu
{

/** An array of values that an editor shows as a row of sliders.

    The values share one range and step size; new sliders start at the default value. Values
    change under the data lock, so the audio thread reads them consistently; a change with undo
    goes through the undo manager that the owner gave the object.
*/
class SliderPackData : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SliderPackData>;

    static constexpr int defaultNumSliders = 16;

    SliderPackData();
    ~SliderPackData() override;

    /** Resizes the pack; new sliders get the default value. Sends a content change. */
    void setNumSliders (int numSliders);
    int getNumSliders() const;

    /** Sets one slider. With undo requested and an undo manager, the change is an undoable
        action; otherwise it is written under the lock and announced as asked. Indexes outside
        the pack are ignored.
    */
    void setValue (int sliderIndex, float value, juce::NotificationType notify, bool useUndoManager = false);

    /** One slider's value, or 0 outside the pack. */
    float getValue (int sliderIndex) const;

    void setRange (double minValue, double maxValue, double stepSize);
    juce::Range<double> getRange() const noexcept      { return { minimum, maximum }; }
    double getStepSize() const noexcept                { return step; }

    void setDefaultValue (float newDefault) noexcept   { defaultValue = newDefault; }
    float getDefaultValue() const noexcept             { return defaultValue; }

private:
    struct SliderPackAction;

    void setValueInternal (int sliderIndex, float value);

    juce::Array<float> values;
    double minimum = 0.0, maximum = 1.0, step = 0.01;
    float defaultValue = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (SliderPackData)
};

} // namespace kobu
