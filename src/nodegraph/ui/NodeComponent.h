#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/ui/HelpManager.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

/** The component that shows one node in the graph: for now the node's extra component (its
    editor), made through the node's editor factory and handed the node once made; a
    container whose "Locked" property is set shows a LockedContainerExtraComponent instead.

    Editors inside find it by walking up their parents: it is their ParameterSourceObject,
    answering with its node's tree, undo manager, specs and parameter values, and it gives
    them the node colour under VantraExtraComponentBase::nodeColourId, following the node's
    "NodeColour" synchronously (an integer as it is, a text as hexadecimal after "0x" and as
    decimal otherwise, 0 - fully transparent - when missing).

    A wrapper node's component also holds the node's comment button (HelpManager), shown
    while the help is collapsed.

    Message thread only. The component keeps its node alive.
*/
class NodeComponent : public juce::Component,
                      public ParameterSourceObject
{
public:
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

    /** The ARGB colour that a "NodeColour" value stands for. */
    static juce::uint32 parseColour (const juce::var& value);

    void resized() override;

    //==============================================================================
    juce::ValueTree getValueTree() const override;
    juce::UndoManager* getUndoManager() const override;
    PrepareSpecs getCurrentSpecs() const override;
    double getParameterValue (int index) const override;
    ParameterRange getParameterRange (int index) const override;

private:
    void nodeColourChanged (const juce::var& value);

    NodeBase::Ptr node;
    juce::uint32 colour = 0;
    std::unique_ptr<juce::Component> extraComponent;
    kobu::valuetree::PropertyListener colourListener;
    juce::SharedResourcePointer<HelpManager::Registry> helps;

    JUCE_DECLARE_NON_COPYABLE (NodeComponent)
};

} // namespace vantra
