#pragma once

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/faders/dynamic.h"
#include "nodegraph/control/ui/MultiOutputBase.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/multi_output_wrapper.h"
#include "update/ValueTreePropertyListeners.h"

namespace vantra::control
{

/** The editor of "control.xfader": the fade mode box and the outputs box ("2" ... "8") on
    top, and below them one filled gain curve per output (at most eight) under the node's fade
    law, with a vertical line at the node's input value and a dot where it meets each curve.

    The curves are computed with a fader of the editor's own (bound to the node's "Mode"), for
    256 inputs from 0 to 255/256, and rebuilt whenever a property named "NumParameters" or
    "Value" changes anywhere in the node's tree (delivered asynchronously on the message
    thread). Each curve is stretched to the body's width; the tallest fills its height and the
    others keep their height relative to it. The line and the dots follow parameter 0 at every
    tick in which it changed.

    200 x 120 pixels. Message thread only; it needs no node object (the node is handed over by
    initialise()).
*/
class xfader_editor : public VantraExtraComponent<mothernode>,
                      public MultiOutputBase
{
public:
    static constexpr int maxCurves = 8;

    xfader_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~xfader_editor() override;

    /** The editor factory of "control.xfader" (the cross-fader object is not needed). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void initialise (ObjectWithValueTree* node) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Recomputes the curves from the node's outputs and the fader's mode, and lays them out. */
    void rebuildCurves();

    /** The colour of curve i of n: hue i / n * 0.6 + 0.2, saturation 0.3, alpha 0x66. */
    static juce::Colour getCurveColour (int index, int numCurves);

    /** Where the dot of a curve sits for the value line at x between the tops y0 and y1 of
        the segment: the upper end of the part of the segment inside the curve, (0, 0) when
        it misses the curve.
    */
    static juce::Point<float> getDotPosition (const juce::Path& curve, float x, float y0, float y1);

    const juce::Array<juce::Path>& getCurves() const noexcept   { return curves; }
    double getValue() const noexcept                            { return value; }
    ComboBoxWithModeProperty& getModeBox() noexcept             { return modeBox; }
    ComboBoxWithModeProperty& getOutputsBox() noexcept          { return outputsBox; }
    faders::dynamic& getFader() noexcept                        { return fader; }

private:
    kobu::valuetree::RecursivePropertyListener treeListener;
    double value = 0.0;
    faders::dynamic fader;
    ComboBoxWithModeProperty modeBox { "Linear", "Mode" };
    ComboBoxWithModeProperty outputsBox { "2", "NumParameters" };
    juce::Array<juce::Path> curves;

    JUCE_DECLARE_NON_COPYABLE (xfader_editor)
};

/** What the graph shows in a "control.xfader" node: the editor above the drag handles of the
    node's outputs.
*/
using xfader_node_editor = parameter::ui::multi_output_wrapper<xfader<parameter::dynamic_list, faders::dynamic>, xfader_editor>;

} // namespace vantra::control
