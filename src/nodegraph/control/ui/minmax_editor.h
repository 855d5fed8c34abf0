#pragma once

#include "nodegraph/control/ui/curve_editor.h"
#include "nodegraph/ranges/ParameterRange.h"
#include "nodegraph/ranges/RangePresets.h"
#include "ui/laf/VantraComboBoxLookAndFeel.h"

namespace vantra::control
{

/** The display of "control.minmax": the node's output curve over the normalised input,
    dashed, with the stretch up to the current "Value" solid; the output range as text
    ("[20 Hz - 20.0 kHz]", written with the text converter of the node's "Minimum"); and a box
    of range presets.

    Picking a preset rewrites the node's parameters through its tree and undo manager: the
    range and converter of "Minimum" and "Maximum", their values (swapped for an inverted
    preset), "Skew", "Step" and "Polarity", and the converter of "Value"
    ("NormalizedPercentage"). The curve follows at the next poll.

    The curve is built when a watched value changes and on resize (sampled every 3 pixels),
    never while painting; Polarity does not change it. 256 x 100, no drag handle. Message
    thread only.
*/
class minmax_editor : public curve_editor
{
public:
    minmax_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~minmax_editor() override;

    void initialise (ObjectWithValueTree* node) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Builds both paths and the range from the watched values and repaints. */
    void rebuildPaths() override;

    /** Writes the preset of that name into the node (nothing without a node). */
    void applyPreset (const juce::String& presetName);

    /** "[start - end]" of the range last built, with the converter of "Minimum". */
    juce::String getRangeText() const;

    juce::ComboBox& getPresetBox() noexcept                 { return combo; }
    const ParameterRange& getRange() const noexcept         { return range; }

private:
    ObjectWithValueTree* source = nullptr;
    kobu::VantraComboBoxLookAndFeel comboLookAndFeel;
    juce::ComboBox combo;
    ParameterRange range;
    RangePresets presets;

    JUCE_DECLARE_NON_COPYABLE (minmax_editor)
};

} // namespace vantra::control
