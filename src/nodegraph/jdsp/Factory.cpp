#include "nodegraph/jdsp/Factory.h"

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/DynamicT.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/jdsp/jchorus.h"
#include "nodegraph/jdsp/jcompressor.h"
#include "nodegraph/jdsp/jdelay_base.h"
#include "nodegraph/jdsp/jlinkwitzriley.h"
#include "nodegraph/jdsp/jpanner.h"
#include "nodegraph/wrap/data.h"
#include "nodegraph/wrap/illegal_poly.h"

namespace vantra::jdsp
{

namespace
{
    template <typename Interpolation>
    using Delay = juce::dsp::DelayLine<float, Interpolation>;

    // The two creators differ only in the voice count, 1 or 256, so one interpolation type yields
    // a matching pair under one id.
    template <typename Interpolation>
    void registerDelay (NodeFactory& f, const juce::Identifier& id)
    {
        f.registerNode (id, InterpretedNode::createNode<jdelay_base<Delay<Interpolation>, 1>>,
                            InterpretedNode::createNode<jdelay_base<Delay<Interpolation>, 256>>);
    }
} // namespace

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    namespace types = juce::dsp::DelayLineInterpolationTypes;

    registerNode ("jchorus", InterpretedNode::createNode<jchorus>, InterpretedNode::createNode<wrap::illegal_poly<jchorus>>);
    registerNode ("jlinkwitzriley", filters::Factory::createGraphNode<wrap::data<jlinkwitzriley, data::pimpl::dynamicT<kobu::FilterDataObject>>>);
    registerDelay<types::Linear> (*this, "jdelay");
    registerDelay<types::Thiran> (*this, "jdelay_thiran");
    registerDelay<types::Lagrange3rd> (*this, "jdelay_cubic");

    using Compressor = wrap::data<jcompressor, data::dynamic::displaybuffer>;
    registerNode ("jcompressor", InterpretedModNode::createDisplaySource<Compressor, true>,
                                 InterpretedModNode::createDisplaySource<wrap::illegal_poly<Compressor>, false>);
    registerNode ("jpanner", InterpretedNode::createNode<jpanner<1>>, InterpretedNode::createNode<jpanner<256>>);
}

juce::Identifier Factory::getId() const
{
    // Built on the first call; later calls copy it without making the identifier from text again.
    static const juce::Identifier id ("jdsp");
    return id;
}

} // namespace vantra::jdsp
