#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The display of "control.bipolar": the node's curve, output = 0.5 + Scale * shape(input -
    0.5) with the shape bent by Gamma, over a unit square, dashed, with the stretch from the
    centre towards the current "Value" solid.

    The square is the largest one centred in the editor. The curve (one point per unit of the
    square's width) is built only when a watched value (Value, Scale, Gamma) changes, so a
    resize moves the square at once and the curve at the next change.

    256 x 256; the control family wraps it with the output's drag handle below. Message
    thread only.
*/
class bipolar_editor : public VantraExtraComponent<mothernode>,
                       public ParameterWatcherBase
{
public:
    bipolar_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~bipolar_editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Builds both paths from the watched values and repaints. */
    void rebuildPaths();

    juce::Rectangle<float> getArea() const noexcept         { return area; }
    const juce::Path& getFullPath() const noexcept          { return fullPath; }
    const juce::Path& getValuePath() const noexcept         { return valuePath; }

private:
    juce::Path fullPath, valuePath;
    juce::Rectangle<float> area;

    JUCE_DECLARE_NON_COPYABLE (bipolar_editor)
};

} // namespace vantra::control
