#pragma once

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/ModPlotter.h"
#include "modules/modulators/ui/mpe/MatrixContent.h"
#include "update/ValueTreePropertyListeners.h"

#include <map>

namespace kobu
{

/** One connection of the table matrix: selectors for source, target and mode, the inverted
    switch, the intensity slider, the aux source's selector and slider, and the plotter of the
    connection's signal (the ring of the target's matrix modulator, or of the interface's
    slider that the target names). The plotter is the framework's modulation plotter; a
    look-and-feel of the row that draws ring-buffer displays draws it too.

    Every widget writes its property into the connection through the main controller's control
    undo manager; every property change of the connection, whoever makes it, comes back through
    a queued listener and is shown without notifying the widgets, so no edit loops.

    Message thread only.
*/
class MatrixContent::Row : public MatrixBase::RowBase,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener
{
public:
    Row (MainController* mc, const juce::ValueTree& connection, bool hasTargetFilter = false);
    ~Row() override;

    void lookAndFeelChanged() override;
    void resized() override;

    juce::String getTargetId() const override               { return data[MatrixIds::TargetId].toString(); }
    void applySearch (bool targetMatches, const juce::String& searchText) override;
    int getNumSliders() const override                      { return 1; }
    IntensitySlider* getSlider (int) override               { return &intensitySlider; }
    int getSourceIndex (int) const override                 { return (int) data[MatrixIds::SourceIndex]; }
    int getSliderMode (int) const override                  { return (int) data[MatrixIds::Mode]; }
    int getDefaultHeight() const override                   { return 48; }

    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    /** Shows a property of the connection in the widgets. */
    void updateFromProperty (const juce::Identifier& id, const juce::var& value);

    /** Gives the intensity and the aux intensity slider the JUCE slider style. */
    void setSliderStyle (int style);

    /** The width style of a column ("width: 128px;height:24px;" and so on). */
    static juce::String getColumnStyle (const juce::Identifier& id);

    /** The position of the connection among the connections of its target; -1 outside a tree. */
    int getIndexWithinTarget() const;

    juce::ValueTree getConnection() const                   { return data; }

    juce::ValueTree data;
    valuetree::PropertyListener propertyListener;
    std::map<juce::Identifier, juce::StringArray> itemLists;
    std::map<juce::Identifier, juce::ComboBox*> selectors;
    ModPlotter plotter;
    juce::ComboBox sourceSelector, targetSelector, modeSelector;
    IntensitySlider intensitySlider { MatrixIds::Intensity };
    IntensitySlider auxIntensitySlider { MatrixIds::AuxIntensity };
    juce::ToggleButton invertedButton;
    juce::ComboBox auxSourceSelector;
    juce::UndoManager* undoManager = nullptr;

private:
    void initColumnComponent (juce::Component& component, const juce::Identifier& id);

    /** Plots the display ring that a slider of the interface aimed at the target keeps for
        this connection's source; the plotter keeps its ring when there is none.
    */
    void showSliderDisplayBuffer (const juce::String& targetId);

    /** Gives the plotter a ring to plot (null: it keeps the one it has). */
    void showRing (SimpleRingBuffer* ring);

    JUCE_DECLARE_NON_COPYABLE (Row)
};

} // namespace kobu
