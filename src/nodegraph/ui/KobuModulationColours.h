#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The ten colours a modulation source can be drawn in, chosen by index ("ModColour"). */
struct KobuModulationColours
{
    static constexpr int numColours = 10;

    /** The colour of an index (0 ... 9; others give the first). */
    static juce::Colour getColour (int index) noexcept;

    /** The property row of a "ModColour": ten swatches, the current one outlined. A click on
        a swatch stores its index; a click beside them stores nothing.
    */
    class Selector : public juce::PropertyComponent
    {
    public:
        Selector (juce::ValueTree data, const juce::Identifier& property, juce::UndoManager* um);

        /** The swatch under an x position, or numColours when none is. */
        int getIndexAt (int x) const;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void refresh() override                         { repaint(); }

        juce::Value value;
        int hoverIndex = numColours;

    private:
        juce::Rectangle<int> getSwatchArea() const;
    };
};

} // namespace kobu
