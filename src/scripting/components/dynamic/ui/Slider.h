#pragma once

#include "frontend/controller/ControlledObject.h"
#include "scripting/components/dynamic/ui/Base.h"
#include "ui/widgets/SliderWithShiftTextBox.h"

namespace kobu::dyncomp
{

/** A slider ("Slider"): a knob ("style" "Knob"), a bar ("Horizontal") or a horizontal slider
    ("Vertical") over "min" to "max" with "stepSize" and the skew of "middlePosition"; its
    value is a double. With "processorId" (and "parameterId", a name or an index) naming a
    module parameter, the inner slider is connected to it as the framework's sliders are.
    Absent properties take the defaults of dyncomp::getDefaultProperty().
*/
class Slider : public Base,
               public ControlledObject,
               public juce::Slider::Listener
{
public:
    Slider (Data::Ptr data, const juce::ValueTree& node);
    ~Slider() override;

    static const juce::Array<juce::Identifier>& getPropertyIds();

    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue);

    /** Installs a new inner slider (taking ownership). */
    void setSlider (juce::Slider* newSlider);

    void updateValue (const juce::var& newValue) override;
    void sliderValueChanged (juce::Slider*) override;
    void lookAndFeelChanged() override;
    void resized() override;
    bool isWrapper() const override                     { return true; }

    juce::Slider* getInnerSlider() const noexcept       { return slider.get(); }

    /** The inner slider of a slider that no module parameter drives. */
    struct UnconnectedSlider : public SliderWithShiftTextBox,
                               public juce::Slider
    {
        explicit UnconnectedSlider (const juce::String& name);
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
    };

private:
    valuetree::PropertyListener propertyListener;
    std::unique_ptr<juce::Slider> slider;

    JUCE_DECLARE_NON_COPYABLE (Slider)
};

} // namespace kobu::dyncomp
