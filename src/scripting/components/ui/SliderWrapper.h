#pragma once

#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

namespace kobu
{

class KoSlider;

namespace ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a ScriptSlider as a KoSlider bound to the script processor's attribute of the
    slider's index: a drag writes the attribute, which sets the component's value and runs its
    control callback on the script thread.

    It keeps the widget in step with the slider's range ("min", "max", "stepSize",
    "middlePosition", "mode", "suffix", "defaultValue"), style and drag direction, text box,
    colours, filmstrip, mouse sensitivity, modifier table and flags. An unusable range (a bound
    beyond +-10000000, "min" not below "max", a negative "stepSize") disables the widget and
    shows 0 to 1. While dragged, a value popup shows the value when "showValuePopup" is not
    "No"; it fades out 200 ms after the gesture ends.
*/
class SliderWrapper : public ScriptCreatedComponentWrapper,
                      public juce::Slider::Listener
{
public:
    using ScriptSlider = ScriptingApi::Content::ScriptSlider;

    SliderWrapper (Holder& holder, int componentIndex);
    ~SliderWrapper() override;

    void updateWidget() override;
    void completeWidget() override;
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;
    void updateWidgetValue (const juce::var& newValue) override;

    /** The place of the popup for "showValuePopup" (see the .cpp's table). */
    juce::Point<int> getValuePopupLocation (juce::Rectangle<int> widgetBounds) const override;

    /** The slider's value-popup function's text, else the widget's text for its value. */
    juce::String getValuePopupText() const override;

    void sliderValueChanged (juce::Slider*) override                {}
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    KoSlider* getSlider() const noexcept;

private:
    ScriptSlider* getScriptSlider() const noexcept;

    /** Gives the slider the display query of its matrix connection, when there is one. */
    void updateModulationQuery();

    void updateSliderRange();
    void updateSliderStyle();
    void updateColours();
    void updateFilmstrip();

    /** True while the component has a loaded filmstrip image. */
    bool hasFilmstrip() const;
    void updateSensitivity();
    void applyModifierSettings();

    juce::String cachedFilmstripText;
    mutable juce::String lastFunctionText;   // the popup function's last answer
    int cachedNumStrips = 0;
    bool textBoxStyleChosen = false;   // set by the style and filmstrip updates
    bool settingUpFromProperties = false;   // see updateWidgetProperty()
    bool coloursSetUp = false;              // the colours were set while setting up
    double cachedScaleFactor = 1.0;
    bool cachedIsVertical = true;
    std::unique_ptr<juce::LookAndFeel> filmstripLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (SliderWrapper)
};

} // namespace ScriptCreatedComponentWrappers
} // namespace kobu
