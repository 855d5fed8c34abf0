#pragma once

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/ui/Factory.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/MultiOutputDragSource.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "ui/laf/KobuShapeButton.h"

#include <functional>
#include <memory>

namespace vantra::parameter::ui
{

/** The strip that shows the outputs of a multi-output list (parameter::dynamic_list) beside
    a node's own controls (the crossfader, the branch cable, the slider bank): an "add" and a
    "delete" button above one drag handle per output.

    "add" sets the node's "NumParameters" to the number of outputs + 1 (at most 8), "delete"
    to the number - 1 (at least 0), through the node's undo manager; the list adds or removes
    its outputs and the next tick of the pooled updater builds the handles again. The handles
    are made at the first tick, not in the constructor. "edit" shows the connections of every
    output that has any side by side in one popup (MultiConnectionEditor); a right click on a
    handle shows its output's connections alone.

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

    /** The colour of output i of n: hue 0.2 + 0.6 i / n, saturation 0.3, brightness 1
        (transparent black for n = 0).
    */
    static juce::Colour getOutputColour (int outputIndex, int numOutputs);

    /** The drag handle of output `index` of a list: dragging it onto a parameter connects
        that output (the drag carries { "ID": node id, "ParameterId": the index,
        "SwitchTarget": true }). It shows what its text function gives for the index.
    */
    class DragComponent : public ModulationSourceBaseComponent,
                          public MultiOutputDragSource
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

        NodeBase* getDragSourceNode() const override;
        int getNumDragOutputs() const override;
        int getDragOutputIndex() const override             { return index; }
        bool isDragOutputConnectedTo (const Parameter& p) const override;

        /** Places the 20 x 20 drag icon (centred in a width of at least 40) and the text (under
            the icon when the handle is taller than wide, else right of it), and publishes
            where a cable starts on the handle ("circleOffsetX" from its centre, "circleOffsetY"
            from its bottom edge: the middle of its drag icon).
        */
        void resized() override;

        /** A dark pill with the "drag" icon and the text in the output's colour (alpha 0.5,
            0.6 under the mouse, 0.2 more while pressed).
        */
        void paint (juce::Graphics& g) override;

        juce::Rectangle<float> getIconArea() const noexcept     { return iconArea; }
        juce::Rectangle<float> getTextArea() const noexcept     { return textArea; }

        /** A right click shows the connections of the handle's output. */
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        juce::WeakReference<dynamic_list> list;
        const int index;
        TextFunction textFunction;
        juce::Path dragPath;
        juce::Rectangle<float> iconArea, textArea;

        JUCE_DECLARE_NON_COPYABLE (DragComponent)
    };

    /** Makes one handle per output when the count changed, and hands the handles their texts. */
    void timerCallback() override;
    void resized() override;

    /** Texts for the handles by output index (an empty function keeps the default, the
        output number); applied at every tick.
    */
    void setTextFunction (int outputIndex, DragComponent::TextFunction f);

    /** The popup of the connections of a list's outputs: one scrolling list per output,
        side by side, each row showing a target ("node.parameter") with a button that
        removes the connection and one that replaces it with a pair of local cables.
    */
    class MultiConnectionEditor : public juce::Component
    {
    public:
        /** One row: a connection of an output. */
        class ConnectionEditor : public juce::Component,
                                 private juce::Button::Listener
        {
        public:
            ConnectionEditor (int outputIndex, int numOutputs, NodeBase* node, const juce::ValueTree& connection);
            ~ConnectionEditor() override;

            void paint (juce::Graphics& g) override;
            void resized() override;

            juce::Button& getDeleteButton() noexcept        { return deleteButton; }
            juce::Button& getLocalButton() noexcept         { return localButton; }
            juce::String getText() const;

            static constexpr int width = 400, height = 24;

        private:
            void buttonClicked (juce::Button* b) override;

            const int outputIndex, numOutputs;
            juce::WeakReference<NodeBase> node;
            juce::ValueTree connection;
            Factory factory;
            kobu::KobuShapeButton deleteButton, localButton;

            JUCE_DECLARE_NON_COPYABLE (ConnectionEditor)
        };

        /** The rows of an output, following its "Connections" (rebuilt after each change, and
            when the child is replaced: each rebuild takes the output's current child).
        */
        class OutputEditor : public juce::Component,
                             private juce::ValueTree::Listener,
                             private juce::AsyncUpdater
        {
        public:
            OutputEditor (int outputIndex, int numOutputs, NodeBase* node, const juce::ValueTree& switchTarget);
            ~OutputEditor() override;

            void rebuildConnectionEditors();

            int getNumRows() const noexcept                 { return rows.size(); }
            ConnectionEditor* getRow (int index) const;

        private:
            /** True for a change of the rows: in the watched "Connections", or of the child itself. */
            bool changesRows (const juce::ValueTree& parent, const juce::ValueTree& child) const;

            void valueTreeChildAdded (juce::ValueTree& p, juce::ValueTree& c) override          { if (changesRows (p, c)) triggerAsyncUpdate(); }
            void valueTreeChildRemoved (juce::ValueTree& p, juce::ValueTree& c, int) override   { if (changesRows (p, c)) triggerAsyncUpdate(); }
            void valueTreeChildOrderChanged (juce::ValueTree& p, int, int) override             { if (p == connections) triggerAsyncUpdate(); }
            void handleAsyncUpdate() override               { rebuildConnectionEditors(); }

            const int outputIndex, numOutputs;
            juce::WeakReference<NodeBase> node;
            juce::ValueTree switchTarget, connections;
            juce::OwnedArray<ConnectionEditor> rows;

            JUCE_DECLARE_NON_COPYABLE (OutputEditor)
        };

        /** The rows of an output in a view that scrolls past 500 pixels; named "Output n". */
        class WrappedOutputEditor : public juce::Component
        {
        public:
            WrappedOutputEditor (NodeBase* node, const juce::ValueTree& switchTarget);

            void resized() override                         { viewport.setBounds (getLocalBounds()); }

            bool hasConnections() const noexcept            { return connected; }
            OutputEditor* getOutputEditor() const;

            static constexpr int width = 416, maxHeight = 500;

        private:
            bool connected = false;
            int outputIndex = -1;
            juce::Viewport viewport;

            JUCE_DECLARE_NON_COPYABLE (WrappedOutputEditor)
        };

        /** The lists of every output of the node that has connections. */
        explicit MultiConnectionEditor (NodeBase* node);

        void resized() override;

        int getNumLists() const noexcept                    { return editors.size(); }
        WrappedOutputEditor* getList (int index) const;

    private:
        juce::OwnedArray<WrappedOutputEditor> editors;

        JUCE_DECLARE_NON_COPYABLE (MultiConnectionEditor)
    };

    /** Shows a popup over an area of a component in the enclosing zoomable view (which owns
        it); without one the popup is deleted. True when shown.
    */
    static bool showPopup (juce::Component& over, juce::Rectangle<int> area, std::unique_ptr<juce::Component> popup);

    /** Opens the connections of every output (the "edit" button). */
    void showConnectionEditor();

    juce::Button& getEditButton() noexcept                  { return editButton; }

    int getNumDragComponents() const noexcept               { return dragComponents.size(); }
    DragComponent* getDragComponent (int index) const noexcept { return dragComponents[index]; }
    juce::Button& getAddButton() noexcept                   { return addButton; }
    juce::Button& getDeleteButton() noexcept                { return deleteButton; }

private:
    void buttonClicked (juce::Button* b) override;

    /** Writes "NumParameters" of the list's node (PropertyHelpers::setNodePropertyValue). */
    void setNumOutputs (int numOutputs);

    juce::Array<DragComponent::TextFunction> textFunctions;
    Factory factory;
    kobu::KobuShapeButton addButton, deleteButton, editButton;
    juce::OwnedArray<DragComponent> dragComponents;

    JUCE_DECLARE_NON_COPYABLE (dynamic_list_editor)
};

} // namespace vantra::parameter::ui
