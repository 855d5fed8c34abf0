#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ValueTextSource.h"
#include "core/modulation/ModulationDisplayValue.h"
#include "update/ui/DummyProfiledComponent.h"
#include "update/PooledUIUpdater.h"
#include "ui/widgets/MacroControlledObject.h"
#include "ui/widgets/SliderWithShiftTextBox.h"
#include "ui/widgets/TouchAndHoldComponent.h"

namespace kobu
{

class GlobalModulationLinks;

/**
    The framework's slider for module attributes: a juce::Slider bound to one attribute of
    one module through MacroControlledObject.

    A display mode gives it a range, a unit suffix, its texts and a remembered value per mode
    (switching modes brings back the value last shown in that mode). A drag writes the module
    attribute as it goes and ends with one undo step from the value at drag start to the end
    value. Modifier clicks (shift-click text entry, double-click reset, right-click automation
    menu) are those of SliderWithShiftTextBox. A ModUpdater on the main controller's pooled
    timer shows live modulation by writing the ModulationDisplayValue into the component
    properties that the look-and-feels draw from ("valueNormalized", "scaledValue", ...).

    @code
    KoSlider s ("Cutoff");
    s.setMode (KoSlider::Frequency);     // 20 ... 20000 Hz, centre 1500
    s.setup (filter, cutoffIndex, "Cutoff");
    @endcode
*/
class KoSlider : public juce::Slider,
                 public SliderWithShiftTextBox,
                 public MacroControlledObject,
                 public juce::Slider::Listener,
                 public dummy::DummyProfiledComponent,
                 public TouchAndHoldComponent,
                 public juce::DragAndDropTarget
{
public:
    enum Mode
    {
        Frequency = 0,
        Decibel,
        Time,
        TempoSync,
        Linear,
        Discrete,
        Pan,
        NormalizedPercentage,
        numModes
    };

    //==============================================================================
    /** Shows the modulation of the bound attribute: asks the query function at every tick of
        the pooled updater and writes the record into the slider's properties when something
        it shows changed (or the smoothed value is more than 0.01 from its target).
    */
    class ModUpdater : public PooledUIUpdater::SimpleTimer
    {
    public:
        ModUpdater (KoSlider& owner, PooledUIUpdater* updater);
        ~ModUpdater() override;

        /** Stores the query function; starts the timer with one, stops it without. */
        void setUpdateFunction (ModulationDisplayValue::QueryFunction::Ptr newFunction);

        ModulationDisplayValue::QueryFunction::Ptr getUpdateFunction() const { return queryFunction; }

        void timerCallback() override;

        /** The values last written. */
        const ModulationDisplayValue& getLastValues() const noexcept { return last; }

    private:
        ModulationDisplayValue::QueryFunction::Ptr queryFunction;
        KoSlider& slider;
        ModulationDisplayValue last;

        JUCE_DECLARE_NON_COPYABLE (ModUpdater)
    };

    class HoverPopupLookandFeel;
    class HoverPopup;

    //==============================================================================
    /** A slider with JUCE's default text box (left, editable, 80 x 20), or with none until
        setTextBoxStyle() chooses one: an owner that sets the style at once spares the box that
        it would throw away.
    */
    explicit KoSlider (const juce::String& name = {}, bool withDefaultTextBox = true);
    ~KoSlider() override;

    /** Switches the display mode: the mode's range, suffix and remembered value. Nothing
        happens when the mode is the current one.
    */
    void setMode (int newMode);

    /** Switches the mode with a range of its own. */
    void setModeAndRange (int newMode, juce::NormalisableRange<double> newRange);

    int getMode() const noexcept                                    { return mode; }

    static juce::NormalisableRange<double> getRangeForMode (int m);
    static juce::String getSuffixForMode (int m, float value);

    /** Writes the seven display properties into the set. */
    static void writeToDynamicObject (const ModulationDisplayValue& v, juce::NamedValueSet& target);

    //==============================================================================
    void setup (Processor* p, int attributeIndex, const juce::String& parameterName) override;
    void updateValue (juce::NotificationType n) override;
    juce::NormalisableRange<double> getRange() const override;
    ValueToTextConverter getValueToTextConverter() const override;

    /** The texts of the source's converter, while it has one, win over the mode's: the value's
        text, and the value of a text typed into the slider (a text that names none leaves the
        value as it is).
    */
    void setValueTextSource (ValueTextSource::Ptr newSource)        { valueTextSource = std::move (newSource); }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    /** While false, value changes of the user reach neither the module nor a macro. */
    void setValueChangeEnabled (bool shouldBeEnabled) noexcept      { valueChangeEnabled = shouldBeEnabled; }

    ModUpdater* getModUpdater() const noexcept                      { return modUpdater.get(); }

    /** Whether the updater has a query function: only then is modulation shown and dropped. */
    bool showsModulation() const;

    //==============================================================================
    /** Opens the hover popup with the connections of the container's matrix data that end at
        the slider's target (nothing when there are none); with false, closes it.
    */
    void showModHoverPopup (bool shouldShow);

    /** Opens the hover popup with the given rows (replacing an open one). */
    HoverPopup* openHoverPopup (const juce::ValueTree& matrixData, const juce::String& targetId,
                                const juce::Array<int>& sourceIndexes, const juce::StringArray& sourceNames);

    /** The open hover popup, or null. */
    HoverPopup* getHoverPopup() const noexcept;

    /** Fades the open popup out and deletes it. */
    void closeCurrentPopup();

    /** The id that names the slider's target in the matrix data: the module's matrix target
        id of the bound attribute (Processor::getMatrixTargetId).
    */
    juce::String getMatrixTargetId() const;

    HoverPopupLookandFeel& getDefaultPopupLookAndFeel() noexcept    { return *defaultPopupLookAndFeel; }

    //==============================================================================
    /** True for a drag of a modulation source that is not yet connected to this slider's
        target, on a slider that shows modulation (its updater has a query function); tells
        the container's drag broadcaster either way (Hover, or DisabledHover for a source that
        is connected already).
    */
    bool isModulationDropTarget (const juce::var& dragDescription);

    bool isInterestedInDragSource (const SourceDetails& details) override { return isModulationDropTarget (details.description); }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

    /** Tells the container's drag broadcaster of the drop, connects the source through the
        module's matrix-connection hook and shows the hover popup.
    */
    void itemDropped (const SourceDetails& details) override;

    //==============================================================================
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType cause) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    void touchAndHold (juce::Point<int>) override                   { showAutomationPopup(); }
    void onTextValueChange (double newValue) override;

private:
    enum DropState { noDrop, canDrop, connectedAlready };

    DropState getDropState (const juce::var& dragDescription) const;
    /** The first source of global modulation of the slider's module tree (the global
        modulator container), or null.
    */
    GlobalModulationLinks* getGlobalModulationSource() const;

    ValueTextSource::Ptr valueTextSource;
    std::unique_ptr<juce::Component> currentPopup;
    std::unique_ptr<ModUpdater> modUpdater;
    bool valueChangeEnabled = true;
    int mode = numModes;
    double modeValues[numModes] = {};
    double dragStartValue = 0.0;
    std::unique_ptr<HoverPopupLookandFeel> defaultPopupLookAndFeel;
    bool inDoubleClickOrWheel = false;

    JUCE_DECLARE_NON_COPYABLE (KoSlider)
};

} // namespace kobu
