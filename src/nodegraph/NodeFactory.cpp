/*
 * Turns a node tree's "FactoryPath" into a new node. The static createNode() splits the path,
 * hands the network to each living factory it reaches, and asks those of the matching family
 * through the member createNode(), which looks the id up in the lists that registerNode() filled.
 * The creator receives the network stored in the factory, so setNetwork() has to come before that
 * lookup.
 */
#include "nodegraph/NodeFactory.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

NodeFactory::NodeFactory (DspNetwork* n) : network (n) {}

NodeFactory::~NodeFactory()
{
    // Weak references to the factory read null from here on, before its creators are released.
    masterReference.clear();
    network = nullptr;
    polyNodes.clear();
    monoNodes.clear();
}

void NodeFactory::registerNode (const juce::Identifier& id, CreateCallback monoCreator)
{
    // Checked in debug builds only; otherwise a duplicate id is appended too, and find() keeps
    // returning the earlier entry.
    jassert (find (monoNodes, id) == nullptr);
    monoNodes.add ({ std::move (monoCreator), id });
}

void NodeFactory::registerNode (const juce::Identifier& id, CreateCallback monoCreator, CreateCallback polyCreator)
{
    jassert (find (polyNodes, id) == nullptr);
    polyNodes.add ({ std::move (polyCreator), id });
    registerNode (id, std::move (monoCreator));
}

// The result points into the list, so it holds only until the list changes.
const NodeFactory::Item* NodeFactory::find (const juce::Array<Item>& list, const juce::Identifier& id)
{
    for (const auto& item : list)
        if (item.id == id)
            return &item;

    return nullptr;
}

std::unique_ptr<NodeBase> NodeFactory::createNode (const juce::Identifier& id, const juce::ValueTree& tree, bool polyphonic) const
{
    if (id.isNull())
        return {};

    const Item* item = nullptr;

    if (polyphonic && ! polyNodes.isEmpty())
        item = find (polyNodes, id);

    if (item == nullptr)
        item = find (monoNodes, id);

    if (item == nullptr || ! item->cb)
        return {};

    return std::unique_ptr<NodeBase> (item->cb (network.get(), tree));
}

DspNetwork* NodeFactory::getNetwork() const noexcept
{
    return network.get();
}

void NodeFactory::setNetwork (DspNetwork* n) noexcept
{
    network = n;
}

std::pair<juce::String, juce::String> NodeFactory::splitPath (const juce::String& path)
{
    // "a.b.c" gives "a" and "b.c"; without a dot the whole text is the family and the id stays
    // empty.
    const int dot = path.indexOfChar ('.');

    if (dot < 0)
        return { path, {} };

    return { path.substring (0, dot), path.substring (dot + 1) };
}

std::unique_ptr<NodeBase> NodeFactory::createNode (const juce::Array<juce::WeakReference<NodeFactory>>& factories,
                                                   DspNetwork* network, const juce::ValueTree& tree,
                                                   bool polyphonic, juce::String& errorText)
{
    const auto path = tree.getProperty ("FactoryPath").toString();
    const auto [family, id] = splitPath (path);

    for (const auto& f : factories)
    {
        auto* factory = f.get();

        if (factory == nullptr)
            continue;

        // Comes before the family check, so factories passed over switch to this network too.
        factory->setNetwork (network);

        // "core" and "core." both leave the id empty, and a juce::Identifier must not be made from
        // empty text.
        if (factory->getId().toString() != family || id.isEmpty())
            continue;

        if (auto node = factory->createNode (juce::Identifier (id), tree, polyphonic))
        {
            errorText = {};
            return node;
        }
    }

    errorText = "Can't create node with factory path `" + path + "`";
    return {};
}

} // namespace vantra
