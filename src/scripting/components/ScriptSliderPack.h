#pragma once

#include "complexdata/SliderPackData.h"
#include "scripting/components/ComplexDataScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A row of sliders of a script interface ("ScriptSliderPack", "Content.addSliderPack"),
    showing slider-pack data: its own, a module's ("processorId" and "SliderPackIndex") or a
    data reference's (see ComplexDataScriptComponent).

    "sliderAmount" sets the number of sliders of the data shown, "min", "max" and "stepSize"
    its range, "defaultValue" its default, "flashActive" and "showValueOverlay" how the editor draws it. A new pack has 16
    sliders at 1.0 with a step of 0.01 and is 200 x 100. Its saved value is the data's values
    (their Base64 text); a pack without a saved value gets every slider at the data's default.

    The script methods: "setSliderAtIndex", "getSliderValueAt", "setAllValues",
    "setAllValuesWithUndo", "getNumSliders", "referToData", "setWidthArray",
    "registerAtParent", "setAllValueChangeCausesCallback", "setUsePreallocatedLength".
*/
class Content::ScriptSliderPack : public Content::ComplexDataScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptSliderPack>;

    ScriptSliderPack (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptSliderPack() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptSliderPack"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }
    juce::Identifier getIndexPropertyId() const override    { return "SliderPackIndex"; }

    /** The data shown; null while the holder has no slider pack at the index. Any thread. */
    SliderPackData* getSliderPackData() const noexcept;

    /** Sets the sliders from a number (every one), an array or a buffer (one each, from the
        first; the others keep their values), without undo. Afterwards the data's listeners
        hear a content change (-1) when all-value changes cause callbacks, else a display
        event (-1).
    */
    void setAllValues (const juce::var& value);

    /** The same as one undoable step (an array or buffer may also resize the data). */
    void setAllValuesWithUndo (const juce::var& value);

    /** Sets one slider; the component's value becomes the index. */
    void setSliderAtIndex (int index, double value);

    /** The value of slider i, the data's default outside the data. Any thread. */
    float getSliderValue (int index) const noexcept;

    /** Stores the relative widths of the sliders (number of sliders + 1 entries expected). */
    void setWidthArray (const juce::var& widths);
    juce::var getWidthArray() const                         { return widthArray; }

    void setAllValueChangeCausesCallback (bool shouldCauseCallback) noexcept { allValueChangeCausesCallback = shouldCauseCallback; }
    bool getAllValueChangeCausesCallback() const noexcept   { return allValueChangeCausesCallback; }

    /** Applies "sliderAmount", "defaultValue", "min", "max", "stepSize", "flashActive" and
        "showValueOverlay" to the data shown as well, each only its own setting: "min" moves
        the start of the range (the end follows when it was lower), "max" the end (never below
        the start), "stepSize" the step. The stored values that the pack starts with reach its
        own data, which it shows until "processorId" links it to a module's: a module's data
        keeps its number of sliders and its range until the pack is given one of them.
    */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** The values of the data shown, as a buffer that shares the data's storage (empty
        without data). The component's own value, which the control callback hears, is the
        index of the slider changed last (-1 for all of them): see getIndexValue().
    */
    juce::var getValue() const override;

    /** The index of the slider changed last, -1 after a change of all of them. */
    juce::var getIndexValue() const                         { return ScriptComponent::getValue(); }

    /** Stores the value as the component's own; an array also replaces the values of the
        data shown (the number of sliders becomes its length), and a buffer becomes the data's
        storage itself, shared with the script (copied, at most the preallocated length, while
        the data keeps one), without a callback. The data's holders and editors are told of
        the replaced content at once (a holder that keeps the data at its own number of
        sliders sets it back within the call).
    */
    void setValue (juce::var newValue) override;

    /** "stepSize" offers "0.01", "0.1" and "1.0". */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    /** Runs the control callback with the index of the slider changed last. */
    void changed() override;

    /** A "Control" tree with the component's value and, under "data", the data's Base64
        text.
    */
    juce::ValueTree exportAsValueTree() const override;

    /** Restores the values from "data"; a state that has none but a text as "value" (the
        form states took before) is read from that.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Every slider at the data's default value. */
    void resetValueToDefault() override;

    /** A content change of the data shown (a user's edit, setSliderAtIndex(), setAllValues())
        makes the changed index (-1 for all) the component's value and runs the control
        callback.
    */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Notified (message thread) when the width array changes. */
    LambdaBroadcaster<juce::var>& getWidthArrayBroadcaster() noexcept { return widthArrayBroadcaster; }

private:
    void applyPropertyToData (const juce::Identifier& id, const juce::var& value);

    juce::var widthArray = juce::Array<juce::var>();
    bool allValueChangeCausesCallback = true;
    LambdaBroadcaster<juce::var> widthArrayBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptSliderPack)
    JUCE_DECLARE_NON_COPYABLE (ScriptSliderPack)
};

} // namespace kobu::ScriptingApi
