// The global routing and matrix nodes per stereo block of 512 samples at 48 kHz, each beside
// JUCE's way of doing comparable work in the same loop: "ratio" is ours over theirs.
//   GlobalSendReceive  routing.global_send in one network, routing.global_receive in another
//                      beside a juce::dsp::DelayLine delaying the block by one block
//   Matrix/0, /1       routing.matrix beside a juce::dsp::Panner: the default routing (each
//                      channel to itself, which the node leaves alone), and the channels
//                      crossed (0 -> 1, 1 -> 0)
//   CableFanOut        one value through a global cable to 100 targets
//                      beside a juce::ListenerList calling 100 listeners with it
// The "allocations" counter must stay 0.

#include "core/effects/dynamic_matrix.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace vantra::globalRoutingBench
{

// Sizes the blocks as a template argument, so it must be a compile-time constant. It is also the
// delay length in GlobalSendReceive: 512 / 48000 s, about 10.7 ms.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

struct StereoBlock : public kobu::bench::StereoBenchBlock<blockSize>
{
    StereoBlock() : StereoBenchBlock (1.0f) {}
};

// The result is a view of the block's own channel pointers, not a copy: processing it writes into
// s, which must outlive it.
juce::dsp::AudioBlock<float> audioBlockOf (StereoBlock& s)
{
    return juce::dsp::AudioBlock<float> (s.channels, 2, (size_t) blockSize);
}

struct Host : public DspNetwork::Holder
{
    kobu::MainController* getMainController() const override  { return &mc; }
    // Mutable because the const getter above has to hand out a non-const pointer.
    mutable kobu::MainController mc;
};

// The tree joins the network's "Nodes" child before the node is made from it; a ValueTree is a
// shared handle, so both refer to the same data. The path doubles as ID, so a second node with the
// same path in one network would repeat the ID.
NodeBase* addNode (DspNetwork& n, const char* path, const char* connection)
{
    juce::ValueTree tree ("Node", { { "ID", path }, { "FactoryPath", path } });
    n.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (tree, nullptr);
    auto* node = n.createFromValueTree (false, tree);
    node->setNodeProperty ("Connection", connection);
    return node;
}

//==============================================================================
void GlobalSendReceive (benchmark::State& state)
{
    // Declared before the networks, which are given its address, so that it is destroyed after
    // them.
    Host host;
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork a (juce::ValueTree ("Network", { { "ID", "a" } }), &host), b (juce::ValueTree ("Network", { { "ID", "b" } }), &host);
    auto* send = addNode (a, "routing.global_send", "bus");
    auto* receive = addNode (b, "routing.global_receive", "bus");

    for (auto* n : { &a, &b })
    {
        n->setNumChannels (2);
        n->prepareToPlay (sampleRate, blockSize);
    }

    // The constructor takes the longest delay allowed, 513 samples here, so the 512 set below is
    // within range.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> delay (blockSize + 1);
    delay.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    delay.setDelay ((float) blockSize);

    kobu::bench::runBlocksBeside<StereoBlock> (state, [&] (StereoBlock& s)
    {
        auto d = s.data();
        // The nodes are called directly, not through their networks, so the time covers the two
        // nodes alone. Both work on the same channel data.
        send->process (d);
        receive->process (d);
    },
    [&] (StereoBlock& s)
    {
        // Needs a name, as the replacing context binds to a non-const reference and uses the block
        // as both input and output.
        auto block = audioBlockOf (s);
        delay.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void Matrix (benchmark::State& state)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode node;
    node.create<routing::dynamic_matrix>();
    node.initialise (nullptr);
    node.prepare ({ sampleRate, blockSize, 2 });

    if (state.range (0) != 0)
    {
        // The cast is unchecked and relies on create() above having made this very type.
        auto& m = static_cast<routing::dynamic_matrix*> (node.getObjectPtr())->getMatrix();
        m.addConnection (0, 1);
        m.addConnection (1, 0);
        // Called once after both edits, which were made on the matrix itself and not through the
        // node.
        static_cast<routing::dynamic_matrix*> (node.getObjectPtr())->updateFromMatrix();
    }

    juce::dsp::Panner<float> panner;
    panner.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    // Off centre, so the channels get different gains: with the default balanced rule, 0.75 left
    // and 1.0 right.
    panner.setPan (0.25f);

    kobu::bench::runBlocksBeside<StereoBlock> (state, [&] (StereoBlock& s)
    {
        auto d = s.data();
        node.process (d);
    },
    [&] (StereoBlock& s)
    {
        auto block = audioBlockOf (s);
        panner.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

//==============================================================================
struct Sink : public routing::GlobalRoutingManager::CableTargetBase
{
    // The same for all 100 sinks; they are added and removed by address.
    juce::String getTargetId() const override       { return "sink"; }
    void sendValue (double v) override              { value.store (v, std::memory_order_relaxed); }
    std::atomic<double> value { 0.0 };
};

// Does the same relaxed store as Sink, so the two sides differ in how the call reaches the object,
// not in the work done there.
struct SinkListener
{
    void valueChanged (double v)                    { value.store (v, std::memory_order_relaxed); }
    std::atomic<double> value { 0.0 };
};

void CableFanOut (benchmark::State& state)
{
    routing::GlobalRoutingManager manager;
    auto* cable = dynamic_cast<routing::GlobalRoutingManager::Cable*> (manager.getSlotBase ("c", routing::GlobalRoutingManager::SlotType::Cable).get());
    // Sized once and never grown: the atomic member makes a Sink immovable, and the cable is given
    // pointers to the elements.
    std::vector<Sink> sinks (100);
    std::vector<SinkListener> listeners (100);
    juce::ListenerList<SinkListener> list;

    for (auto& s : sinks)
        cable->addTarget (&s);

    for (auto& l : listeners)
        list.add (&l);

    kobu::bench::BesideTimer timer;
    int i = 0;

    for (auto _ : state)
    {
        // Runs 0.001, 0.002 up to 0.999, then 0.0 at the 1000th pass, so consecutive values always
        // differ.
        const double v = (double) (++i % 1000) / 1000.0;
        timer.time ([&] { cable->sendValue (nullptr, v); },
                    [&] { list.call ([v] (SinkListener& l) { l.valueChanged (v); }); });
        benchmark::ClobberMemory();
    }

    timer.report (state);

    // The sinks are destroyed before the manager, which was declared first, so they are taken off
    // the cable here. The listener list needs no such step, as it goes before its listeners.
    for (auto& s : sinks)
        cable->removeTarget (&s);
}

BENCHMARK (GlobalSendReceive);
// The argument is what state.range (0) returns: 0 keeps the default routing, 1 crosses the
// channels.
BENCHMARK (Matrix)->Arg (0)->Arg (1);
BENCHMARK (CableFanOut);

} // namespace vantra::globalRoutingBench
