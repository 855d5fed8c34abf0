/*
 * Binds each node id of this group to the function that creates the node. Node types that work on
 * complex data are wrapped in wrap::data together with the holder for that data, while the others
 * are created from the node type alone. The output type is chosen here as well: a single dynamic
 * parameter, or a dynamic list where a node has several outputs.
 */
#include "nodegraph/control/CableDataNodes.h"

#include "nodegraph/NodeFactory.h"
#include "nodegraph/control/branch_cable.h"
#include "nodegraph/control/cable_data/cable_pack.h"
#include "nodegraph/control/cable_data/cable_table.h"
#include "nodegraph/control/cable_data/pack_resizer.h"
#include "nodegraph/control/cable_data/pack_writer.h"
#include "nodegraph/control/cable_data/sliderbank.h"
#include "nodegraph/control/cable_data/sliderbank_pack.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/control/forwarders/locked_mod.h"
#include "nodegraph/control/forwarders/locked_mod_unscaled.h"
#include "nodegraph/control/forwarders/normaliser.h"
#include "nodegraph/control/forwarders/unscaler.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/data/DynamicT.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/wrap/data.h"

namespace vantra::control
{

namespace
{
    using C = InterpretedCableNode;
    using H = parameter::dynamic_base_holder;
    using List = parameter::dynamic_list;
    using Pack = data::dynamic::sliderpack;

    // Expands to one registration per N, in ascending order because a comma fold runs left to
    // right. N = 0 registers pack_writer<2>, and N = 6 registers pack_writer<8>. The id comes from
    // the type itself, so it can't drift from the size.
    template <int... N>
    void registerPackWriters (NodeFactory& factory, std::integer_sequence<int, N...>)
    {
        (factory.registerNode (pack_writer<N + 2>::getStaticId(), C::createNode<wrap::data<pack_writer<N + 2>, Pack>>), ...);
    }
} // namespace

void registerCableDataNodes (NodeFactory& factory)
{
    factory.registerNode ("pack_resizer", C::createNode<wrap::data<pack_resizer, Pack>>);
    // The first creator makes the one-voice form, the second the 256-voice form.
    factory.registerNode ("branch_cable", C::createNode<branch_cable<1, List>>, C::createNode<branch_cable<256, List>>);
    registerPackWriters (factory, std::make_integer_sequence<int, 7>());
    // Uses its own holder, sliderbank_pack, where the other slider pack nodes here use the plain
    // one.
    factory.registerNode ("sliderbank", C::createNode<wrap::data<sliderbank<List>, sliderbank_pack>>);
    factory.registerNode ("cable_pack", C::createNode<wrap::data<cable_pack<H>, Pack>>);
    // The data here is a lookup table, so the holder is the generic one instantiated for
    // SampleLookupTable.
    factory.registerNode ("cable_table", C::createNode<wrap::data<cable_table<H>, data::pimpl::dynamicT<kobu::SampleLookupTable>>>);
    factory.registerNode ("normaliser", C::createNode<normaliser<H>>);
    factory.registerNode ("unscaler", C::createNode<unscaler<H>>);
    factory.registerNode ("locked_mod", C::createNode<locked_mod<H>>);
    factory.registerNode ("locked_mod_unscaled", C::createNode<locked_mod_unscaled<H>>);
}

} // namespace vantra::control
