#pragma once

#include "nodegraph/control/branch_cable.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/multi_output_wrapper.h"
#include "update/ValueTreeChildListeners.h"

namespace vantra::control
{

/** The editor of "control.branch_cable": the outputs box ("2" ... "8", the node's
    "NumParameters") on the left and a row of dots beside it, one per output (switch target),
    the dot of the output that the node's first parameter selects opaque in the node colour,
    the others faint.

    It follows the node's switch targets (each addition or removal arrives asynchronously on
    the message thread) and keeps the "MaxValue" of the node's "Index" parameter at the number
    of outputs minus one (from two outputs on, through the node's undo manager).

    512 x 20 pixels. Message thread only.
*/
class branch_editor : public VantraExtraComponent<mothernode>,
                      public ParameterWatcherBase
{
public:
    static constexpr float dotSize = 12.0f;

    branch_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~branch_editor() override;

    /** The editor factory of "control.branch_cable" (object: the branch cable). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void initialise (ObjectWithValueTree* node) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The squares of the dots at the current size and number of outputs. */
    juce::Array<juce::Rectangle<float>> getDotAreas() const;

    /** The output that the first parameter selects (truncated toward zero). */
    int getCurrentIndex() const;

    int getNumOutputs() const noexcept                          { return numOutputs; }
    ComboBoxWithModeProperty& getOutputsBox() noexcept          { return outputsBox; }

private:
    void targetsChanged();

    kobu::valuetree::ChildListener targetsListener;
    int numOutputs = 0;
    juce::UndoManager* undoManager = nullptr;
    juce::Rectangle<int> dotArea;
    juce::ValueTree indexParameter;
    juce::ValueTree switchTargets;
    ComboBoxWithModeProperty outputsBox { "8", "NumParameters" };

    JUCE_DECLARE_NON_COPYABLE (branch_editor)
};

/** What the graph shows in a "control.branch_cable" node (either voice count: both forms start
    with their branch_base): the editor above the drag handles of the node's outputs.
*/
using branch_node_editor = parameter::ui::multi_output_wrapper<branch_base<parameter::dynamic_list>, branch_editor>;

} // namespace vantra::control
