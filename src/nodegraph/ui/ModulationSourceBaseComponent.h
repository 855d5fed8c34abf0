#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/update/PooledUIUpdater.h"

namespace vantra
{

/** The drag handle of a node's modulation output: a strip with the drag-source icon from
    which a connection to a parameter is started.

    It shows the handle and the dragging-hand cursor; starting a connection by dragging comes
    with the connection editing of the graph. Its pooled timer runs from construction on and
    does nothing here; displays built on the handle tick through it.
*/
class ModulationSourceBaseComponent : public juce::Component,
                                      public kobu::PooledUIUpdater::SimpleTimer
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 28;

    /** Colour id of the handle's icon (the node colour, set by the hosting editor). */
    enum ColourIds { iconColourId = 1 };

    explicit ModulationSourceBaseComponent (kobu::PooledUIUpdater* updater);
    ~ModulationSourceBaseComponent() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override {}

    /** The drag-source icon fitted into the area (centred, square). */
    static juce::Path createDragIcon (juce::Rectangle<float> area);

private:
    JUCE_DECLARE_NON_COPYABLE (ModulationSourceBaseComponent)
};

} // namespace vantra
