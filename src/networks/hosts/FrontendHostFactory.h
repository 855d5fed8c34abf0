#pragma once

#include "nodegraph/NodeFactory.h"
#include "nodegraph/dll/StaticLibraryHostFactory.h"

#include <memory>

namespace kobu
{

/** The node family "project": the product's compiled networks as node types of a network,
    so that a network can hold a compiled network as one node ("project.Reverb").

    Each entry of the static library becomes one item of the mono list (there is no
    polyphonic list: a polyphonic network gets the entry's polyphonic form through the
    library). A node made here holds its compiled network in its opaque node, gets a data
    holder when the network uses complex data, joins the module's runtime targets and leaves
    them again when it goes.
*/
class FrontendHostFactory : public vantra::NodeFactory
{
public:
    /** The family over the library that every host of compiled networks takes (the
        installed creator's, project::createNetworkFactory(): the product's own unless another
        was installed).
    */
    explicit FrontendHostFactory (vantra::DspNetwork* network);

    /** The family over another library; one that is not a static-library factory (or null)
        leaves the family empty.
    */
    FrontendHostFactory (vantra::DspNetwork* network, std::unique_ptr<vantra::dll::FactoryBase> library);

    ~FrontendHostFactory() override;

    juce::Identifier getId() const override;

    vantra::dll::StaticLibraryHostFactory* getLibrary() const noexcept { return library.get(); }

    /** Installs the editors that the family's nodes show (WrapperNode::setEditorCreators):
        the editor of a compiled network's complex data and the drag handle of a network
        with a modulation output; and the filter graph of the interpreted filter nodes. Defined on the interface side (networks/hosts/ui), which
        the engine does not include; the product's editor calls it at start-up. Only the
        first call installs; later calls do nothing. Message thread.
    */
    static void installEditorCreators();

private:
    vantra::NodeBase* createNode (int index, vantra::DspNetwork* network, juce::ValueTree tree);

    /** Shared with every node made from it, which may outlive the family. */
    std::shared_ptr<vantra::dll::StaticLibraryHostFactory> library;

    JUCE_DECLARE_NON_COPYABLE (FrontendHostFactory)
};

} // namespace kobu
