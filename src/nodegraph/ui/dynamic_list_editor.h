#pragma once

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

#include <functional>

namespace vantra::parameter::ui
{

/** The editors of a multi-output list's outputs (parameter::dynamic_list).

    For now it holds the drag handle of one output, which the editors of nodes with a fixed
    set of outputs (the XY pad) place themselves.
*/
struct dynamic_list_editor
{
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
};

} // namespace vantra::parameter::ui
