#pragma once

#include "nodegraph/ranges/ParameterRange.h"
#include "nodegraph/ranges/RangePresets.h"
#include "nodegraph/ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantra
{

/** The range editor that lies over a parameter's knob.

    A bar stands for the parameter's range: its edges move the minimum and maximum (each
    stops 0.05 of the range before the other; command snaps to quarters), a vertical drag in
    it changes the skew (up by the editor's height less 18 pixels doubles it), a click beside
    it sets the value, shift-click types a number for the zone under the mouse and the right
    button opens a menu of presets, reset, inversion and converters. Every change goes to the
    parameter's tree with the node's undo manager.

    A range that the parameter could not use (a minimum at or above the maximum, a typed
    middle value whose skew is not a finite positive number, anything not finite) is refused
    and the range stays as it was.

    A temporary editor (opened with alt over the knob) closes by itself half a second after
    the mouse left it; a sticky one (from the range button, or made so) stays. While it shows
    the knob fades out. The knob owns the editor; the editor is a child of the knob's parent.

    Message thread only.
*/
class ParameterSlider::RangeComponent : public juce::Component,
                                        public juce::Timer,
                                        public juce::TextEditor::Listener
{
public:
    enum class MousePosition { Value = 0, Middle, Minimum, Maximum, Nothing };

    RangeComponent (ParameterSlider& slider, bool temporary);
    ~RangeComponent() override;

    /** Non-zero: starts the closing fade. Zero: removes the editor, on the message thread. */
    void close (int fadeTime);

    /** Opens the text field for a zone (Nothing removes it). */
    void createLabel (MousePosition position);

    /** The bar in the editor; clamped to the box unless asked otherwise. */
    juce::Rectangle<float> getBarArea (bool clampToUnit) const;

    /** The zone under a point (Nothing outside the editor). */
    MousePosition getZone (juce::Point<float> p) const;

    /** Writes the range to the parameter (and keeps it as the current one when committing).
        A range the parameter cannot use is refused: nothing is written and false returned.
    */
    bool applyRange (ParameterRange range, bool commit);

    /** The bar's range in parameter units, applied. */
    void applyWorkingRange (bool commit);

    void setValueFromPosition (int x);

    /** The knob's range with the parameter's inversion. */
    ParameterRange getSliderRange() const;

    /** The value at a position 0 ... 1 (inverted, skewed, truncated to the interval). */
    static double positionToValue (const ParameterRange& r, double position);

    /** The position of a value (skewed, inverted). */
    static double valueToProportion (const ParameterRange& r, double value);

    /** The value at the range's centre. */
    static double getMiddleValue (const ParameterRange& r);

    //==============================================================================
    enum MenuIds
    {
        makeStickyId = 1, damagedPresetsId = 2, saveRangePresetId = 3, resetRangeId = 4, invertRangeId = 5, resetSkewId = 6,
        copyRangeToSourceId = 7, setAsDefaultId = 8, converterOffset = 5000, externalModulationOffset = 6000,
        presetOffset = 9000
    };

    /** The title of the message that tells why a range preset was not saved. */
    static constexpr const char* presetNotSavedTitle = "Range preset not saved";

    /** The right-click menu of range operations. A file of saved presets that cannot be read
        adds a greyed-out line saying so under the presets.
    */
    juce::PopupMenu createMenu() const;

    /** Carries out a choice of the menu (0: dismissed). "Save Range Preset" over a damaged
        file of saved presets shows why instead of asking for a name, and a save that fails
        shows its reason: the file is never replaced without the presets in it.
    */
    void handleMenuResult (int result);

    /** Stores the current range as a user preset of that name, listed after the built-in
        presets from then on.
    */
    juce::Result saveRangePreset (const juce::String& name);

    /** The file of the saved range presets, in the application data folder. */
    static juce::File getUserPresetFile();

    /** The trees that "Copy range to source" writes to. */
    juce::Array<juce::ValueTree> getCopyTargets() const;

    bool isTemporary() const noexcept                       { return temporary; }
    bool isClosing() const noexcept                         { return closing; }
    float getFadeAlpha() const noexcept                     { return alpha; }
    const ParameterRange& getWorkingRange() const noexcept  { return workingRange; }
    juce::TextEditor* getLabel() const noexcept             { return label.get(); }
    const RangePresets& getPresets() const noexcept         { return presets; }

    /** Whether the saved presets were read when the presets were last loaded (the reason when not). */
    const juce::Result& getUserPresetsState() const noexcept { return userPresetsState; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    float getScale() const;
    void setAlphas();
    void postLabelRemoval();
    void showMenu();

    /** The built-in presets followed by the saved ones, read again from the file. */
    void loadPresets();

    ParameterSlider* parent;
    RangePresets presets;
    juce::Result userPresetsState = juce::Result::ok();
    juce::ValueTree connectionSource;
    bool closing = false;
    bool fadingIn = true;
    float alpha = 0.0f;
    bool temporary;
    juce::uint32 exitTime = 0;
    double skew = 1.0;
    MousePosition currentPosition = MousePosition::Nothing;
    ParameterRange dragStartRange, workingRange, currentRange, originalRange;
    MousePosition labelPosition = MousePosition::Nothing;
    std::unique_ptr<juce::TextEditor> label;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RangeComponent)
    JUCE_DECLARE_NON_COPYABLE (RangeComponent)
};

} // namespace vantra
