/*
 * Turns the entries of a static library of compiled networks into node types. The constructor
 * takes over the library and registers a creator for each named entry, which calls createNode()
 * with the entry's index. There the node is built, bound to its compiled network, given its data
 * holder or drag editor, and released to the caller.
 */
#include "networks/hosts/FrontendHostFactory.h"

#include "networks/compiled/Factory.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"

namespace kobu
{

FrontendHostFactory::FrontendHostFactory (vantra::DspNetwork* n)
    : FrontendHostFactory (n, project::createNetworkFactory())
{
}

FrontendHostFactory::FrontendHostFactory (vantra::DspNetwork* n, std::unique_ptr<vantra::dll::FactoryBase> f)
    : vantra::NodeFactory (n)
{
    // The cast comes before release(), so a factory of another type stays with f and is destroyed
    // with it; a null f gives null here too.
    if (auto* s = dynamic_cast<vantra::dll::StaticLibraryHostFactory*> (f.get()))
    {
        f.release();
        library.reset (s);
    }

    if (library == nullptr)
        return;

    for (int i = 0; i < library->getNumEntries(); ++i)
    {
        const auto id = library->getEntryId (i);

        // The creator captures the library index, not a count of registered items: with entry 1
        // unnamed, entries 0 and 2 still build 0 and 2.
        if (id.isNotEmpty())
            registerNode (juce::Identifier (id), [this, i] (vantra::DspNetwork* network, juce::ValueTree tree)
            {
                return createNode (i, network, tree);
            });
    }
}

FrontendHostFactory::~FrontendHostFactory()
{
    monoNodes.clear();
    library = nullptr;
}

juce::Identifier FrontendHostFactory::getId() const
{
    static const juce::Identifier id ("project");
    return id;
}

vantra::NodeBase* FrontendHostFactory::createNode (int index, vantra::DspNetwork* network, juce::ValueTree tree)
{
    using namespace vantra;

    const auto* item = library->getItem (index);

    if (item == nullptr || item->alternativeData.isNotEmpty())
        return nullptr;

    const bool polyphonic = network != nullptr && network->isPolyphonic();

    auto build = [&] (auto node) -> NodeBase*
    {
        node->factory = library;

        auto& opaque = node->getOpaqueNode();

        // On failure the unique pointer still owns the node and destroys it on return.
        if (! library->initialiseNode (&opaque, index, polyphonic))
            return nullptr;

        opaque.initialise (static_cast<ObjectWithValueTree*> (node.get()));

        int numDataObjects = 0;

        // Negative counts add nothing: 2, -1 and 0 give 2.
        for (auto n : opaque.numDataObjects)
            numDataObjects += juce::jmax (0, n);

        constexpr bool isModNode = std::is_same_v<std::decay_t<decltype (*node)>, InterpretedModNode>;

        if (numDataObjects > 0)
        {
            node->opaqueDataHolder = std::make_unique<OpaqueNodeDataHolder> (opaque, node.get());
            node->setOpaqueDataEditor (*node, isModNode);
        }
        else if constexpr (isModNode)
        {
            // The raw pointer outlasts the release() below, and the function that captures it is
            // stored in the very node it points to.
            WrapperNode* wrapper = node.get();

            node->extraComponentFunction = [wrapper] (void*, PooledUIUpdater* updater) -> juce::Component*
            {
                auto creator = WrapperNode::getEditorCreators().modulationDragger;
                return creator ? creator (*wrapper, updater) : nullptr;
            };
        }

        node->postInit();

        // Joined and remembered, so that the node leaves the runtime targets when it goes.
        node->connectAndStoreRuntimeTargets (*node);

        return node.release();
    };

    if (library->isModulationSource (index))
        return build (std::make_unique<InterpretedModNode> (network, tree));

    return build (std::make_unique<InterpretedNode> (network, tree));
}

} // namespace kobu
