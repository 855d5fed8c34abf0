#include "networks/compiled/Factory.h"

#include "networks/compiled/ChorusNetwork.h"
#include "networks/compiled/DelayNetwork.h"
#include "networks/compiled/FilterNetwork.h"
#include "networks/compiled/FrameModulationNetwork.h"
#include "networks/compiled/GateNetwork.h"
#include "networks/compiled/ParallelNetwork.h"
#include "networks/compiled/StereoGainNetwork.h"
#include "nodegraph/wrap/illegal_poly.h"
#include "nodegraph/wrap/node.h"

namespace project
{

namespace
{
    template <typename Network>
    void registerWithPlaceholder (Factory& f, const juce::String& id)
    {
        f.registerPolyNode<vantra::wrap::node<Network>, vantra::wrap::illegal_poly<vantra::wrap::node<Network>>> (id);
    }
} // namespace

const juce::StringArray& Factory::getNetworkIds()
{
    static const juce::StringArray ids { "Chorus", "Delay", "Filter", "Gate", "Reverb",
                                         "Saturation", "Tone", "Width", "Wobble" };
    return ids;
}

Factory::Factory()
{
    using namespace placeholder;
    const auto& ids = getNetworkIds();

    registerNode<vantra::wrap::node<Chorus_impl::instance>> (ids[0]);
    registerWithPlaceholder<Delay_impl::instance<1>> (*this, ids[1]);
    registerWithPlaceholder<Filter_impl::instance<1>> (*this, ids[2]);
    registerWithPlaceholder<Gate_impl::instance<1>> (*this, ids[3]);
    registerWithPlaceholder<ParallelNetwork<1>::Instance> (*this, ids[4]);
    registerWithPlaceholder<StereoGainNetwork<1>> (*this, ids[5]);
    registerWithPlaceholder<StereoGainNetwork<1>> (*this, ids[6]);
    registerWithPlaceholder<StereoGainNetwork<1>> (*this, ids[7]);
    registerWithPlaceholder<FrameModulationNetwork<1>::Instance> (*this, ids[8]);
}

std::unique_ptr<vantra::dll::FactoryBase> createStaticNetworkFactory()
{
    return std::make_unique<Factory>();
}

} // namespace project
