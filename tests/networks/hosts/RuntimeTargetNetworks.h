#pragma once

// Compiled networks whose runtime targets sit inside their containers, for the tests of a
// host's runtime-target connection: a global cable node ("Cable": the cable "Depth" drives a
// level), a pitch pickup ("Pitch": the host's pitch chain drives the level) and both together.
// Every network writes its level into both channels (what it plays is what its source sent).

#include "nodegraph/container/chain.h"
#include "nodegraph/core/pitch_mod.h"
#include "nodegraph/dll/StaticLibraryHostFactory.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/routing/global_cable.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/mod.h"

#include <atomic>

namespace kobu::test::runtimenets
{

constexpr const char* cableId = "Depth";

/** Fills every channel with its level: the value its source last sent (0 before). The level
    may be set from any thread.
*/
struct Level
{
    void prepare (vantra::PrepareSpecs) {}
    void reset() noexcept {}

    template <typename PD>
    void process (PD& data) noexcept
    {
        const auto v = level.load (std::memory_order_relaxed);

        for (int c = 0; c < data.numChannels; ++c)
            juce::FloatVectorOperations::fill (data.channels[c], v, data.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        for (auto& s : frame)
            s = level.load (std::memory_order_relaxed);
    }

    template <int P>
    void setParameter (double v) noexcept           { level.store ((float) v, std::memory_order_relaxed); }

    std::atomic<float> level { 0.0f };
};

using CableNode = vantra::routing::global_cable<vantra::routing::hashCableId (cableId), vantra::parameter::plain<Level, 0>>;
using PitchNode = vantra::wrap::mod<vantra::parameter::plain<Level, 0>, vantra::core::pitch_mod<1>>;

/** The level first (it fixes the channels), then the nodes that drive it. */
template <typename... Sources>
struct Network : public vantra::container::chain<vantra::parameter::empty, vantra::wrap::fix<2, Level>, Sources...>
{
    Network()
    {
        this->forEachChild ([this] (auto& child)
        {
            if constexpr (requires { child.getParameter().connect (getLevel()); })
                child.getParameter().connect (getLevel());
        });
    }

    Level& getLevel() noexcept                      { return this->template get<0>().getObject(); }
};

using CableNetwork = Network<CableNode>;
using PitchNetwork = Network<PitchNode>;

/** "Cable", "Pitch" and "Plain" (a level without any runtime target). */
class Factory : public vantra::dll::StaticLibraryHostFactory
{
public:
    Factory()
    {
        registerNode<CableNetwork> ("Cable");
        registerNode<PitchNetwork> ("Pitch");
        registerNode<Network<>> ("Plain");
    }
};

} // namespace kobu::test::runtimenets
