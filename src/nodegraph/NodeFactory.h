#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace vantra
{

class DspNetwork;
class NodeBase;

/** The creators of one family of node types, by node id.

    A node type is named by its factory path, the family id and the node id joined by "."
    ("core.gain"). A family registers a creator per node id: a type without a polyphonic
    variant in the mono list only; a type with one in both lists under the same id (the poly
    list is searched first when a polyphonic network asks for polyphonic variants).

    @code
    struct MyFamily : public NodeFactory
    {
        MyFamily (DspNetwork* n) : NodeFactory (n)
        {
            registerNode ("gain", createMonoGain, createPolyGain);
            registerNode ("meter", createMeter);
        }

        juce::Identifier getId() const override { static const juce::Identifier id ("my"); return id; }
    };

    auto node = NodeFactory::createNode (factories, network, tree, true, errorText);
    @endcode

    Factories are made, filled and used on the message thread.
*/
class NodeFactory
{
public:
    /** Makes a new node for a node tree of the network (owned by the caller), or none. */
    using CreateCallback = std::function<NodeBase* (DspNetwork*, juce::ValueTree)>;

    struct Item
    {
        CreateCallback cb;
        juce::Identifier id;
    };

    explicit NodeFactory (DspNetwork* network);
    virtual ~NodeFactory();

    /** The family id ("core", "math", ...). */
    virtual juce::Identifier getId() const = 0;

    //==============================================================================
    /** Registers a type without a polyphonic variant. */
    void registerNode (const juce::Identifier& id, CreateCallback monoCreator);

    /** Registers a type with a polyphonic variant (same id in both lists). */
    void registerNode (const juce::Identifier& id, CreateCallback monoCreator, CreateCallback polyCreator);

    /** Creates a node by id from this family's lists: with polyphonic set, the poly list when
        it has the id, else the mono list. None when no item has the id or the creator of the
        item found gives none (the mono creator is not asked in place of a poly one that
        refused: the next factory is).
    */
    std::unique_ptr<NodeBase> createNode (const juce::Identifier& id, const juce::ValueTree& tree, bool polyphonic) const;

    /** Creates a node for a tree by its "FactoryPath" ("family.id"): the factories are asked
        in order, a dead one skipped; each one asked first gets the network. The first that
        gives a node ends the search. Without one the error text is set to
        "Can't create node with factory path `<path>`".
    */
    static std::unique_ptr<NodeBase> createNode (const juce::Array<juce::WeakReference<NodeFactory>>& factories,
                                                 DspNetwork* network, const juce::ValueTree& tree,
                                                 bool polyphonic, juce::String& errorText);

    /** Splits a factory path at its first "." into family and node id. */
    static std::pair<juce::String, juce::String> splitPath (const juce::String& path);

    //==============================================================================
    const juce::Array<Item>& getMonoNodes() const noexcept  { return monoNodes; }
    const juce::Array<Item>& getPolyNodes() const noexcept  { return polyNodes; }

    /** The network that uses the factory; none once that network is gone. */
    DspNetwork* getNetwork() const noexcept;
    void setNetwork (DspNetwork* n) noexcept;

protected:
    juce::Array<Item> monoNodes;
    juce::Array<Item> polyNodes;

private:
    static const Item* find (const juce::Array<Item>& list, const juce::Identifier& id);

    juce::WeakReference<DspNetwork> network;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeFactory)
    JUCE_DECLARE_NON_COPYABLE (NodeFactory)
};

} // namespace vantra
