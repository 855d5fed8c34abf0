#pragma once

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

#include <functional>

namespace vantra::parameter::ui
{

/** The strip that shows the outputs of a multi-output list (parameter::dynamic_list) beside
    a node's own controls (the crossfader, the branch cable, the slider bank): an "add" and a
    "delete" button above one drag handle per output.

    "add" sets the node's "NumParameters" to the number of outputs + 1 (at most 8), "delete"
    to the number - 1 (at least 0), through the node's undo manager; the list adds or removes
    its outputs and the next tick of the pooled updater builds the handles again. The handles
    are made at the first tick, not in the constructor. Editing the connections of all outputs
    in one popup is not part of this strip.

    The nested DragComponent is also usable on its own (the XY pad places two of them).

    Message thread only.
*/
class dynamic_list_editor : public VantraExtraComponent<dynamic_list>,
                            private juce::Button::Listener
{
public:
    /** The largest number of outputs that "add" asks for. */
    static constexpr int maxNumOutputs = 8;

    dynamic_list_editor (dynamic_list* list, kobu::PooledUIUpdater* updater);
    ~dynamic_list_editor() override;

    /** The drag handle of output `index` of a list: dragging it onto a parameter connects
        that output (the drag carries { "ID": node id, "ParameterId": index as text,
        "SwitchTarget": true }). It shows what its text function gives for the index.
    */
    class DragComponent : public ModulationSourceBaseComponent
    {
    public:
        using TextFunction = std::function<juce::String (int)>;

        DragComponent (dynamic_list* list, int outputIndex);
        ~DragComponent() override;

        void setTextFunction (TextFunction f)               { textFunction = std::move (f); repaint(); }

        juce::String getText() const override;
        juce::var getDragDescription() const override;

        int getOutputIndex() const noexcept                 { return index; }

        /** The list, or null once it is gone. */
        dynamic_list* getList() const noexcept              { return list.get(); }

    private:
        juce::WeakReference<dynamic_list> list;
        const int index;
        TextFunction textFunction;

        JUCE_DECLARE_NON_COPYABLE (DragComponent)
    };

    /** Makes one handle per output when the count changed, and hands the handles their texts. */
    void timerCallback() override;
    void resized() override;

    /** Texts for the handles by output index (an empty function keeps the default, the
        output number); applied at every tick.
    */
    void setTextFunction (int outputIndex, DragComponent::TextFunction f);

    int getNumDragComponents() const noexcept               { return dragComponents.size(); }
    DragComponent* getDragComponent (int index) const noexcept { return dragComponents[index]; }
    juce::Button& getAddButton() noexcept                   { return addButton; }
    juce::Button& getDeleteButton() noexcept                { return deleteButton; }

private:
    void buttonClicked (juce::Button* b) override;

    /** Writes "NumParameters" of the list's node through the node's undo manager. */
    void setNumOutputs (int numOutputs);

    juce::Array<DragComponent::TextFunction> textFunctions;
    juce::ShapeButton addButton, deleteButton;
    juce::OwnedArray<DragComponent> dragComponents;

    JUCE_DECLARE_NON_COPYABLE (dynamic_list_editor)
};

} // namespace vantra::parameter::ui
