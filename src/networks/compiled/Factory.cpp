/*
 * Registers the compiled networks under their ids and keeps one replaceable, lock-guarded creator
 * for factories of them. During static initialisation it hands the file handler three functions:
 * one to install a creator, one to get the built-in creator and one to list the ids.
 * createNetworkFactory() goes through the installed creator, whereas createStaticNetworkFactory()
 * bypasses it.
 */
#include "networks/compiled/Factory.h"

#include "networks/compiled/ChorusNetwork.h"
#include "networks/compiled/DelayNetwork.h"
#include "networks/compiled/FilterNetwork.h"
#include "networks/compiled/GateNetwork.h"
#include "networks/compiled/ReverbNetwork.h"
#include "networks/compiled/SaturationNetwork.h"
#include "networks/compiled/ToneNetwork.h"
#include "networks/compiled/WidthNetwork.h"
#include "networks/compiled/WobbleNetwork.h"
#include "nodegraph/dll/FactoryBase.h"
#include "resources/handlers/FrontendHandler.h"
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

// The constructor takes these ids by position. Swapping "Delay" and "Filter" here alone would
// register each of the two networks under the other's name.
const juce::StringArray& Factory::getNetworkIds()
{
    static const juce::StringArray ids { "Chorus", "Delay", "Filter", "Gate", "Reverb",
                                         "Saturation", "Tone", "Width", "Wobble" };
    return ids;
}

Factory::Factory()
{
    const auto& ids = getNetworkIds();

    registerNode<vantra::wrap::node<Chorus_impl::instance>> (ids[0]);
    registerWithPlaceholder<Delay_impl::instance<1>> (*this, ids[1]);
    registerWithPlaceholder<Filter_impl::instance<1>> (*this, ids[2]);
    registerWithPlaceholder<Gate_impl::instance<1>> (*this, ids[3]);
    registerWithPlaceholder<Reverb_impl::instance<1>> (*this, ids[4]);
    registerWithPlaceholder<Saturation_impl::instance<1>> (*this, ids[5]);
    registerWithPlaceholder<Tone_impl::instance<1>> (*this, ids[6]);
    registerWithPlaceholder<Width_impl::instance<1>> (*this, ids[7]);
    registerWithPlaceholder<Wobble_impl::instance<1>> (*this, ids[8]);
}

std::unique_ptr<vantra::dll::FactoryBase> createStaticNetworkFactory()
{
    return std::make_unique<Factory>();
}

namespace
{
    struct InstalledCreator
    {
        juce::CriticalSection lock;
        NetworkFactoryCreator creator { [] { return createStaticNetworkFactory(); } };
    };

    // A function-local static is made on first use, so a call from another file's static
    // initialisation finds it ready, with the default creator in place.
    InstalledCreator& getInstalledCreator()
    {
        static InstalledCreator installed;
        return installed;
    }
} // namespace

void setNetworkFactoryCreator (NetworkFactoryCreator creator)
{
    auto& installed = getInstalledCreator();
    const juce::ScopedLock sl (installed.lock);
    installed.creator = std::move (creator);
}

// The creator is copied under the lock, so a replacement on another thread cannot destroy the
// function while it runs. An empty creator gives null.
std::unique_ptr<vantra::dll::FactoryBase> createNetworkFactory()
{
    NetworkFactoryCreator creator;

    {
        auto& installed = getInstalledCreator();
        const juce::ScopedLock sl (installed.lock);
        creator = installed.creator;
    }

    // Called outside the lock: a creator may take its time.
    return creator ? creator() : nullptr;
}

} // namespace project

// The product's file handler finds the compiled networks through these functions (see
// kobu::FrontendHandler::CompiledNetworks); src/CMakeLists.txt keeps this file in every program.
extern "C" const bool kobuCompiledNetworksInstalled;
// A namespace-scope const would have internal linkage; the extern "C" declaration above makes the
// symbol visible to the linker. Its value comes from a call, and that call does the installing.
const bool kobuCompiledNetworksInstalled = kobu::FrontendHandler::installCompiledNetworks ({
    [] (kobu::FrontendHandler::NetworkFactoryCreator creator) { project::setNetworkFactoryCreator (std::move (creator)); },
    []() -> kobu::FrontendHandler::NetworkFactoryCreator { return [] { return project::createStaticNetworkFactory(); }; },
    []
    {
        juce::StringArray ids;

        // The ids come from a temporary factory of the creator installed at that moment, so they
        // follow a replacement. Without a factory the list stays empty.
        if (auto factory = project::createNetworkFactory())
            for (int i = 0; i < factory->getNumEntries(); ++i)
                ids.add (factory->getEntryId (i));

        return ids;
    } });
