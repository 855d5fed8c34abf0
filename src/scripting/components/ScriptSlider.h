#pragma once

#include "complexdata/ValueTextSource.h"
#include "scripting/components/ScriptComponent.h"

#include <memory>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A knob or fader of a script interface ("ScriptSlider", made by Content.addKnob): one
    continuous value with a display mode, a style, a middle position that skews the range, a
    filmstrip, per-action mouse modifiers, a value-popup function and a two-value "Range"
    style.

    Its properties follow the 29 base ones (indexes 29 to 45, see Properties). A mode brings a
    default range, interval, skew and suffix:

    | index | mode                   | range          | interval | middle | suffix      |
    |-------|------------------------|----------------|----------|--------|-------------|
    | 0     | "Frequency"            | 20 ... 20000   | 1        | 1500   | " Hz"       |
    | 1     | "Decibel"              | -100 ... 0     | 0.1      | -18    | " dB"       |
    | 2     | "Time"                 | 0 ... 20000    | 1        | 1000   | " ms"       |
    | 3     | "TempoSync"            | 0 ... 18       | 1        |        |             |
    | 4     | "Linear"               | 0 ... 1        | 0.01     |        |             |
    | 5     | "Discrete"             | 0 ... 1        | 1        |        |             |
    | 6     | "Pan"                  | -100 ... 100   | 1        |        | "R" above 0, else "L" |
    | 7     | "NormalizedPercentage" | 0 ... 1        | 0.01     |        | "%"         |

    setMode() takes the new mode's range, interval, suffix and middle only while the slider
    still has the old mode's own range without a skew: a range that a script set, or a skewed
    one, stays. "mode" is the slider's priority property: given together with a range in one
    object, the mode is applied first and the range wins.
*/
class Content::ScriptSlider : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptSlider>;

    enum Properties
    {
        mode = ScriptComponent::numProperties,
        style,
        stepSize,
        middlePosition,
        suffix,
        filmstripImage,
        numStrips,
        isVertical,
        scaleFactor,
        mouseSensitivity,
        dragDirection,
        showValuePopup,
        showTextBox,
        scrollWheel,
        enableMidiLearn,
        sendValueOnDrag,
        matrixTargetId,
        numSliderProperties
    };

    /** The slider styles of the widget toolkit's sliders. */
    enum StyleId
    {
        linearBarStyle = 2,
        linearBarVerticalStyle = 3,
        rotaryHorizontalVerticalDragStyle = 7,
        twoValueHorizontalStyle = 9
    };

    //==============================================================================
    /** The constants of Slider.createModifiers(): the five action names and the modifier
        flags (shift 1, ctrl 2, alt 4, cmd 8, right button 32, double click 512, no key 1024;
        0 switches an action off).
    */
    class ModifierObject : public ConstScriptingObject
    {
    public:
        explicit ModifierObject (ProcessorWithScriptingContent* processor);
        juce::Identifier getObjectName() const override     { return "Modifiers"; }
    };

    /** The link of a slider to the modulation matrix ("matrixTargetId"). */
    class MatrixConnectionBase;
    class MatrixCableConnection;
    class MultiMatrixModulatorConnection;

    //==============================================================================
    ScriptSlider (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptSlider() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptSlider"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    //==============================================================================
    /** The range, interval and skew of a mode index (0 ... 1, interval 0, no skew outside the
        table).
    */
    static juce::NormalisableRange<double> getRangeForMode (int modeIndex);

    /** The suffix of a mode for a value. */
    static juce::String getSuffixForMode (int modeIndex, float value);

    static const juce::StringArray& getModeNames();

    void setMode (const juce::String& modeName);
    void setStyle (const juce::String& styleName);

    /** -1 switches the middle off; a value strictly inside the range is kept; any other value
        becomes the centre of the range.
    */
    void setMidPoint (double newMiddle);

    /** "min" and "max" without notification, then "stepSize" with notification. */
    void setRange (double newMin, double newMax, double newStepSize);

    int getModeIndex() const noexcept                        { return modeIndex; }
    int getStyleId() const noexcept                          { return styleId; }
    bool isRangeStyle() const noexcept                       { return styleId == twoValueHorizontalStyle; }

    /** The two values of the "Range" style (0 and 1, and nothing changes, in other styles). */
    void setMinValue (double v);
    void setMaxValue (double v);
    double getMinValue() const noexcept                      { return isRangeStyle() ? minimum : 0.0; }
    double getMaxValue() const noexcept                      { return isRangeStyle() ? maximum : 1.0; }
    bool contains (double v) const noexcept                  { return isRangeStyle() && minimum <= v && v <= maximum; }

    /** Shows the modulation of a module parameter on the slider: the display query of the
        parameter (by its id; "GainModulation" and "PitchModulation" for a sound generator's
        gain and pitch chains) is registered for the slider with its script processor, and
        with a global modulator container the widget's menu offers the parameter's matrix
        connections. An unknown module removes the slider's query; an index is ignored.
    */
    void connectToModulatedParameter (const juce::String& processorId, const juce::var& parameterId);

    /** The image of "filmstripImage" (empty for the default skin or an image that cannot be
        loaded).
    */
    const PooledImage& getFilmstripImage() const noexcept    { return image; }

    /** The matrix connection that "matrixTargetId" made, or null. */
    MatrixConnectionBase* getMatrixConnection() const noexcept  { return matrixConnection.get(); }

    /** Where the slider's texts come from when another object gives them (an effect slot
        gives its knobs the texts of its network's parameters): the widget and the host
        parameter read them there, on any thread. The same source for the slider's life.
    */
    ValueTextSource::Ptr getValueTextSource() const noexcept { return valueTextSource; }

    juce::var getValuePopupFunction() const                  { return valuePopupFunction; }
    void setValuePopupFunction (const juce::var& f);

    /** One member of the modifiers object (made on first use). */
    void setModifiers (const juce::String& action, const juce::var& setting);
    juce::var getModifiers() const                           { return modifierSettings; }

    //==============================================================================
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    /** With the "Range" style the tree also holds "rangeMin" and "rangeMax". */
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** "defaultValue" through a float (0 for values that are not normal). */
    void resetValueToDefault() override;

    bool isAutomatable() const override                      { return true; }

    void setValueNormalized (double normalizedValue) override;
    double getValueNormalized() const override;

    juce::Array<std::pair<juce::Identifier, juce::var>> getLinkProperties() const override;
    ValueToTextConverter getValueToTextConverter() const override;

protected:
    /** A slider can be a host parameter: "isPluginParameter" shows. */
    void deactivateDefaultProperties() override;

private:
    int modeIndex = 4;
    int styleId = rotaryHorizontalVerticalDragStyle;
    juce::var valuePopupFunction;
    const ValueTextSource::Ptr valueTextSource { new ValueTextSource() };
    juce::var modifierSettings;
    double minimum = 0.0, maximum = 1.0;
    PooledImage image;
    std::unique_ptr<MatrixConnectionBase> matrixConnection;

    /** Builds, keeps or deletes the matrix connection for the current "matrixTargetId". */
    void updateMatrixConnection();

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptSlider)
    JUCE_DECLARE_NON_COPYABLE (ScriptSlider)
};

} // namespace kobu::ScriptingApi
