#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "markdown/ui/ComponentWithDocumentation.h"
#include "ui/laf/KobuShapeButton.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

/** The box of one node in the graph.

    Boxes that lay themselves out (DefaultParameterNodeComponent and the other derived boxes,
    made with withExtraComponent false) show a 24 pixel header: the node's name, the power
    button (not for the graph's current root), a parameter button for containers, the delete
    button and, for errors that the editor can mend (codes 1, 18 and 19), an "Auto Fix"
    button. A click on the header selects the node in the network, a drag of 26 pixels or
    more moves the box, a double click folds the node and F2 renames it. The box is outlined
    in the node colour (red while the node has an error, whose message covers the body), the
    selection in green.

    The plain box made with its editor (withExtraComponent true) is the node's extra
    component (its editor), made through the node's editor factory and handed the node once
    made; a container whose "Locked" property is set shows a LockedContainerExtraComponent
    instead. Its header stays hidden and the editor fills the box.

    Editors inside find it by walking up their parents: it is their ParameterSourceObject,
    answering with its node's tree, undo manager, specs and parameter values, and it gives
    them the node colour under VantraExtraComponentBase::nodeColourId, following the node's
    "NodeColour" synchronously (an integer as it is, a text as hexadecimal after "0x" and as
    decimal otherwise, 0 - fully transparent - when missing).

    Every box listens to its node's help (HelpManager): a comment that is loaded, edited or
    cleared lays the enclosing graph out again (DspNetworkGraph::resizeNodes()), so that the
    boxes make room for the help, and a new help colour repaints the container that draws the
    help. Its documentation link names the page of the node's type, which the graph opens for
    the selected node on F1.

    Message thread only. The component keeps its node alive.
*/
class NodeComponent : public juce::Component,
                      public DspNetwork::SelectionListener,
                      public kobu::ComponentWithDocumentation,
                      public ParameterSourceObject,
                      private HelpManager::Listener
{
public:
    /** The header strip of a box: title, buttons, selection, drag, rename. A modulation
        source dropped on the power button of a soft-bypass container drives its bypass.
    */
    class Header : public juce::Component,
                   public juce::Button::Listener,
                   public juce::SettableTooltipClient,
                   public juce::DragAndDropTarget
    {
    public:
        explicit Header (NodeComponent& parent);
        ~Header() override;

        /** Opens the rename editor over the header (nothing when one is open). */
        void setShowRenameLabel (bool shouldShow);

        /** Removes the errors that the editor can mend from its node (1; 18 and 19, which set
            the network's "AllowCompilation") and prepares the network again.
        */
        void autoFix();

        bool isDraggingNode() const noexcept                { return isDragging; }

        /** The icon source of the header (and of the box's copy marker). */
        const NodeComponentFactory& getFactory() const noexcept { return factory; }
        juce::TextEditor* getRenameEditor() const noexcept  { return renameEditor.get(); }

        juce::Button& getPowerButton() noexcept             { return powerButton; }
        juce::Button& getDeleteButton() noexcept            { return deleteButton; }
        juce::Button& getParameterButton() noexcept         { return parameterButton; }
        juce::Button& getFixButton() noexcept               { return fixButton; }

        /** The rounded distance a press must move before the box is dragged. */
        static constexpr int dragThreshold = 26;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        bool keyPressed (const juce::KeyPress& k) override;
        void buttonClicked (juce::Button* b) override;

        /** Shows the fix button for the node's error codes 1, 18 and 19. */
        void errorChanged (NodeBase* n, const Error& e);

        /** True for a soft-bypass container (and not for a cable editor's drag): its power
            button takes a modulation source as the bypass switch.
        */
        bool isInterestedInDragSource (const SourceDetails& details) override;
        void itemDragEnter (const SourceDetails& details) override;
        void itemDragMove (const SourceDetails& details) override;
        void itemDragExit (const SourceDetails& details) override;

        /** Connects the source dropped on the power button to the node's bypass. */
        void itemDropped (const SourceDetails& details) override;

        /** A drag is over the power button. */
        bool isBypassHovered() const noexcept               { return bypassHover; }

        /** The title the header draws: the name, " [poly]" for a polyphonic node and, while
            the network shows CPU usage, the share of the block's duration the node took.
        */
        juce::String getTitle() const;

    private:
        void updatePowerButtonVisibility();
        void commitRename();

        std::unique_ptr<juce::TextEditor> renameEditor;
        NodeComponent& parent;
        NodeComponentFactory factory;
        kobu::valuetree::RecursiveTypedChildListener networkListener;
        kobu::valuetree::PropertyListener bypassListener, parameterListener;
        kobu::KobuShapeButton powerButton, deleteButton, parameterButton;
        juce::TextButton fixButton { "Auto Fix" };
        bool isDragging = false;
        juce::ComponentDragger dragger;
        bool bypassHover = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Header)
        JUCE_DECLARE_NON_COPYABLE (Header)
    };

    /** The component of the node; without the editor when withExtraComponent is false. */
    NodeComponent (NodeBase* node, kobu::PooledUIUpdater* updater, bool withExtraComponent = true);
    ~NodeComponent() override;

    /** The component that the graph shows for a node: the node type's own component where it
        has one (the "specs" node's), else a NodeComponent with the node's editor.
    */
    static std::unique_ptr<NodeComponent> createFor (NodeBase* node, kobu::PooledUIUpdater* updater);

    NodeBase* getNode() const noexcept                      { return node.get(); }

    /** The node colour as ARGB (0 until the node has one). */
    juce::uint32 getColour() const noexcept                 { return colour; }

    /** The node's editor, or null when its type has none. */
    juce::Component* getExtraComponent() const noexcept     { return extraComponent.get(); }

    /** The first NodeComponent among the component's parents (or the component itself). */
    static NodeComponent* findEnclosing (juce::Component* c);

    /** The name, text and icon of the header drawn over the box (see the class comment). */
    Header& getHeader() noexcept                            { return header; }

    /** Whether the network has this node in its selection. */
    bool isSelected() const noexcept                        { return selected; }

    /** The box outline: red for an error, the node colour, else grey. */
    virtual juce::Colour getOutlineColour() const;

    /** The message of the node's error, or empty. */
    juce::String getErrorMessage() const;

    /** The graph whose root box this is (or null). */
    NodeBase* getGraphRoot() const;

    static constexpr int headerHeight = 24;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& k) override;
    void resized() override;
    void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection) override;

    /** The documentation page of the node's type: "vantra/list/" followed by the family and
        the node id of its "FactoryPath" as two folder levels ("container.chain" gives
        "vantra/list/container/chain/"); an empty link without a node.
    */
    kobu::MarkdownLink getLink() const override;

    /** The address of the documentation page of a link (the node browser's help uses the
        same base address): the base, the link's path and ".html".
    */
    static juce::URL getDocumentationURL (const kobu::MarkdownLink& link);

    /** The items of the box's menu; the chosen one goes to handlePopupMenuResult(). */
    virtual void fillContextMenu (juce::PopupMenu& m);
    virtual void handlePopupMenuResult (int) {}

    //==============================================================================
    juce::ValueTree getValueTree() const override;
    juce::UndoManager* getUndoManager() const override;
    PrepareSpecs getCurrentSpecs() const override;
    double getParameterValue (int index) const override;
    ParameterRange getParameterRange (int index) const override;

private:
    void nodeColourChanged (const juce::var& value);

    void helpChanged (float newWidth, float newHeight) override;
    void repaintHelp() override;

    bool selected = false;
    NodeBase::Ptr node;
    juce::WeakReference<DspNetwork> network;
    juce::uint32 colour = 0;
    std::unique_ptr<juce::Component> extraComponent;
    kobu::valuetree::PropertyListener colourListener;
    kobu::valuetree::PropertyListener repaintListener;
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    Header header;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeComponent)

    JUCE_DECLARE_NON_COPYABLE (NodeComponent)
};

} // namespace vantra
