#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The base of the displays that draw a node's transfer curve (intensity, bipolar, min-max):
    the whole curve and the stretch that belongs to the current input, built by
    rebuildPaths() when a watched value changes (never while painting), and the square or
    area they are drawn in.

    The default paint() fills the area as a dark panel with a faint grid and draws the whole
    curve dashed and the stretch solid in the node colour. The dashes are made again only
    after a rebuild or when the display scale changed. Message thread only.
*/
class curve_editor : public VantraExtraComponent<mothernode>,
                     public ParameterWatcherBase
{
public:
    curve_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~curve_editor() override;

    /** Builds both paths from the watched values and repaints. */
    virtual void rebuildPaths() = 0;

    void paint (juce::Graphics& g) override;

    /** Polls the watched values and rebuilds the paths when one changed. */
    void timerCallback() override;

    juce::Rectangle<float> getArea() const noexcept         { return area; }
    const juce::Path& getFullPath() const noexcept          { return fullPath; }
    const juce::Path& getValuePath() const noexcept         { return valuePath; }

protected:
    /** The two curves in the node colour over what the editor drew below. */
    void paintCurves (juce::Graphics& g);

    /** Called by rebuildPaths() once the paths are new: the dashes follow, then a repaint. */
    void curvesChanged();

    juce::Path fullPath, valuePath;
    juce::Rectangle<float> area;

private:
    juce::Path dashedOutline;
    float dashedPixelSize = 0.0f;       // 0: make the dashes at the next paint

    JUCE_DECLARE_NON_COPYABLE (curve_editor)
};

} // namespace vantra::control
