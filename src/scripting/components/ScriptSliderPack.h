#pragma once

#include "complexdata/SliderPackData.h"
#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A row of sliders of a script interface ("ScriptSliderPack"), showing a slider pack's data.

    It shows its own data until registerAtParent() connects it to a slider pack of its
    processor. "sliderAmount" sets the number of sliders of the data, "min", "max" and
    "stepSize" its range. Its saved value is the data's values (their Base64 text); a pack
    without a saved value gets every slider at the data's default value.

    The built-in MIDI processors build it from C++; the script function "addSliderPack" does
    not make one yet.
*/
class Content::ScriptSliderPack : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptSliderPack>;

    ScriptSliderPack (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptSliderPack() override;

    static juce::Identifier getStaticObjectName()           { return "ScriptSliderPack"; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Shows slider pack index of the processor (its complex data), with the component's
        number of sliders and range. False, and nothing changes, when the processor has no such
        slider pack.
    */
    bool registerAtParent (int index);

    /** The data shown (never null). */
    SliderPackData* getSliderPackData() const noexcept      { return data.get(); }

    /** Sets every slider to the number, or the sliders from an array of numbers. */
    void setAllValues (const juce::var& value);

    /** The value of slider i, 0 outside the data. */
    float getSliderValue (int index) const noexcept;

    /** Applies "sliderAmount", "min", "max" and "stepSize" to the data as well. */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** A "Control" tree whose "value" is the data's Base64 text. */
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Every slider at the data's default value. */
    void resetValueToDefault() override;

private:
    void applyPropertiesToData();

    juce::ReferenceCountedObjectPtr<SliderPackData> data;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptSliderPack)
    JUCE_DECLARE_NON_COPYABLE (ScriptSliderPack)
};

} // namespace kobu::ScriptingApi
