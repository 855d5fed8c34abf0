#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ui/TableEditor.h"
#include "core/modules/Processor.h"
#include "modules/modulators/MPEModulator.h"
#include "ui/widgets/KoComboBox.h"
#include "ui/widgets/KoSlider.h"

namespace kobu
{

class MPEPanel;
class MPEPanelLookAndFeel;

/** The row of one MPE-connected modulator in the MPE panel's list.

    In one line, under the panel's column header: the modulator's name, its gesture, its voice
    mode (with the bipolar variants for a pan modulator), its curve (shown only), intensity,
    smoothing time and default value, a meter of its current output and a button that
    disconnects it. Each control is bound to one attribute of the modulator, so the row
    follows changes made elsewhere; it re-reads them whenever the modulator announces a change
    of its own content.

    The row holds the modulator weakly: once it is gone, painting, the meter and the buttons
    do nothing until the list is rebuilt. Message thread only; the disconnection goes through
    the kill-state handler.
*/
class MPEPanelRow : public juce::Component,
                    public juce::Button::Listener,
                    public Processor::OtherListener,
                    public juce::ComboBox::Listener,
                    public juce::Timer
{
public:
    /** The column widths from the left; the rest holds the delete button. */
    static constexpr int columnWidths[] = { 100, 80, 100, 50, 100, 100, 100, 80 };

    MPEPanelRow (MPEModulator& modulator, MPEPanel& panel);
    ~MPEPanelRow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    /** Re-reads every bound attribute and the voice mode. */
    void onOtherChange (Processor* p) override;

    void buttonClicked (juce::Button* b) override;

    /** Writes the chosen voice mode into the modulator. */
    void comboBoxChanged (juce::ComboBox* box) override;

    /** Selects the modulator's voice mode and enables the controls that a bypassed modulator
        does not use.
    */
    void updateModeSelector();

    /** Clears the panel's selection and disconnects the modulator from the MPE data. */
    void deleteThisRow();

    MPEModulator* getModulator() const noexcept             { return dynamic_cast<MPEModulator*> (mod.get()); }

    TableEditor curveDisplay;
    KoComboBox gestureSelector { "Gesture" };
    juce::ShapeButton deleteButton { "Delete", juce::Colours::white, juce::Colours::white, juce::Colours::white };
    juce::ComboBox modeSelector;
    KoSlider smoothingSlider { "Smoothing" };
    KoSlider defaultSlider { "Default" };
    KoSlider intensitySlider { "Intensity" };
    juce::Slider meter;

private:
    juce::WeakReference<Processor> mod;
    MPEPanel& panel;
    MPEPanelLookAndFeel& laf;

    JUCE_DECLARE_NON_COPYABLE (MPEPanelRow)
};

} // namespace kobu
