#pragma once

#include "nodegraph/control/conversion_logic/dynamic.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/ranges/ParameterRange.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The editor of "control.converter": the conversion mode on top (a box bound to the node's
    "Mode") and below it one line with the value arriving at "Value" and what it converts to,
    each with its unit, for instance "5.ms -> 200.Hz".

    The line is computed with a conversion object of the editor's own (the node's belongs to
    the audio thread), at every paint, with the node's current sample rate and the mode the
    box shows.

    When the user picks a mode, "Value" gets a range that suits it (getRangePreset()) through
    the node's undo manager, in the same undo step as the mode. A mode that follows the node's
    property (a load, an undo) leaves the range alone.

    128 x 54 pixels; the control family wraps it with the output's drag handle below it.
    Message thread only.
*/
class converter_editor : public VantraExtraComponent<mothernode>,
                         public ParameterWatcherBase,
                         private juce::ComboBox::Listener
{
public:
    converter_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~converter_editor() override;

    void initialise (ObjectWithValueTree* nodeToUse) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The line that paint() draws for the input in the mode, at the sample rate. */
    juce::String getText (double input, const juce::String& modeName, double sampleRate);

    /** The line for the current input, mode and node (what is painted now). */
    juce::String getCurrentText();

    /** The units of a mode's input and output ("ms" and "Hz" for "Ms2Freq"); empty for a
        mode without one or a text that names no mode.
    */
    static std::pair<juce::String, juce::String> getUnits (const juce::String& modeName);

    /** The range of "Value" that picking the mode gives; false for a text that names no
        mode.
    */
    static bool getRangePreset (const juce::String& modeName, ParameterRange& range);

    ComboBoxWithModeProperty& getModeBox() noexcept        { return modeBox; }
    juce::Rectangle<float> getTextArea() const noexcept     { return textArea; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    ObjectWithValueTree* node = nullptr;
    conversion_logic::dynamic conversion;
    juce::Rectangle<float> textArea;
    ComboBoxWithModeProperty modeBox { "Ms2Freq", "Mode" };

    JUCE_DECLARE_NON_COPYABLE (converter_editor)
};

} // namespace vantra::control
