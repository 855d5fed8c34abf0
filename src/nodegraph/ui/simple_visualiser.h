#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra
{

/** The base of the small displays that plot a node's transfer or effect curve from its
    current parameter values (the bitcrush, sample-and-hold, phase-delay and reverb displays,
    the map display ...).

    At every tick of the pooled UI updater the paths are cleared and rebuildPath() fills them
    again in any coordinates it likes; the base then stretches each non-empty path onto the
    bounds less a 4-pixel margin (proportions not kept; a path of zero width or height stays
    as built), turns the dashed path into its dashed outline and repaints. A display reads
    its node's values itself, through findParameterSource().

    It has no node object: the displays are made from the updater alone.
*/
class simple_visualiser : public VantraExtraComponent<mothernode>
{
public:
    explicit simple_visualiser (kobu::PooledUIUpdater* updater);
    ~simple_visualiser() override;

    /** Rebuilds and rescales the paths and repaints, changed or not. */
    void timerCallback() override;

    /** Appends the curve to the (cleared) value path; may also fill the dashed and shadow
        paths.
    */
    virtual void rebuildPath (juce::Path& valuePath) = 0;

    void paint (juce::Graphics& g) override;

    /** An editor factory for the editor-creator map: a display of that size made from the
        updater (the node object is not needed, the display reads its parameters itself).
    */
    template <class DisplayType, int Width, int Height>
    static juce::Component* createSized (void*, kobu::PooledUIUpdater* updater)
    {
        auto* e = new DisplayType (updater);
        e->setSize (Width, Height);
        return e;
    }

    /** The value of the node's parameter, through the nearest parameter source; 0 without one. */
    double getParameter (int index) const;

    /** The thickness of one whole device pixel at that scale factor (1 below one pixel). */
    static float getOnePixelThickness (float physicalScale) noexcept;

    juce::Path dashedPath;      // a reference shape, drawn dashed
    juce::Path shadowPath;      // a secondary shape, a thin translucent black line
    juce::Path valuePath;       // the curve
    bool drawBackground = true;
    float valueThickness = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (simple_visualiser)
};

} // namespace vantra
