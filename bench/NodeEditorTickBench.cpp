// One tick of the pooled interface updater over 100 node editors (map, cross-fader, min-max
// and converter displays in their node components, 25 of each), each painted into an image afterwards,
// beside 100 juce::Slider whose values move as much and which are painted into the same image
// the same way. Between the timed ticks the nodes' parameters move (untimed), so that every
// editor polls a change, rebuilds what it draws and repaints.

#include "BesideCounters.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/PooledUIUpdater.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{

using namespace vantra;

/** The editors shown, in turn, by the 100 node components. */
const char* const editorPaths[] = { "math.map", "control.xfader", "control.minmax", "control.converter" };

struct EditorTickBench
{
    static constexpr int numEditors = 100;

    /** All four kinds in turn, or only the one at index `onlyKind` (0 ... 3). */
    explicit EditorTickBench (int onlyKind = -1)
        : image (juce::Image::ARGB, 256, 256, true)
    {
        control::Factory::installEditors();
        math::Factory::installEditors();
        network.setNumChannels (1);

        for (int i = 0; i < numEditors; ++i)
        {
            const juce::String path = editorPaths[onlyKind >= 0 ? onlyKind : i % (int) std::size (editorPaths)];
            auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "n" + juce::String (i) }, { "FactoryPath", path } }));
            nodes.push_back (node);
            components.push_back (std::make_unique<NodeComponent> (node, &updater));

            auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            s->setRange (0.0, 1.0);
            s->setBounds (0, 0, components.back()->getWidth(), components.back()->getHeight());
            sliders.push_back (std::move (s));
        }
    }

    /** Moves every node's first parameter and every slider (not timed). */
    void move (int tick)
    {
        const auto v = 0.25 + 0.5 * (double) (tick % 2);

        for (auto* n : nodes)
            n->getValueTree().getChildWithName ("Parameters").getChild (0).setProperty ("Value", v, nullptr);

        for (auto& s : sliders)
            s->setValue (v, juce::dontSendNotification);
    }

    void tickAndPaintEditors()
    {
        updater.timerCallback();
        juce::Graphics g (image);

        for (auto& c : components)
            c->paintEntireComponent (g, true);
    }

    void paintSliders()
    {
        juce::Graphics g (image);

        for (auto& s : sliders)
            s->paintEntireComponent (g, true);
    }

    NodePropertyRegistry::ScopedReference registry;
    kobu::PooledUIUpdater updater;
    DspNetwork network { juce::ValueTree ("Network"), nullptr };
    std::vector<NodeBase*> nodes;
    std::vector<std::unique_ptr<NodeComponent>> components;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    juce::Image image;
};

/** The mix of the four kinds with argument -1; one kind alone (the index into editorPaths)
    otherwise, to see which costs what.
*/
void NodeEditorTick_100EditorsBeside100Sliders (benchmark::State& state)
{
    EditorTickBench b ((int) state.range (0));
    int tick = 0;

    // A first tick builds the handles and caches both sides keep.
    b.move (tick++);
    b.tickAndPaintEditors();
    b.paintSliders();

    using Clock = std::chrono::steady_clock;
    Clock::duration ours {}, theirs {};
    int64_t ourAllocations = 0, theirAllocations = 0;

    for (auto _ : state)
    {
        b.move (tick++);

        {
            kobu::test::ScopedAllocationCounter counter;
            const auto start = Clock::now();
            b.tickAndPaintEditors();
            ours += Clock::now() - start;
            ourAllocations += counter.getCount();
        }

        {
            kobu::test::ScopedAllocationCounter counter;
            const auto start = Clock::now();
            b.paintSliders();
            theirs += Clock::now() - start;
            theirAllocations += counter.getCount();
        }
    }

    kobu::bench::reportBeside (state, ours, theirs, ourAllocations + theirAllocations);
    const auto n = (double) juce::jmax ((int64_t) 1, (int64_t) state.iterations());
    state.counters["allocationsPerTick"] = (double) ourAllocations / n;
    state.counters["sliderAllocationsPerTick"] = (double) theirAllocations / n;
}

BENCHMARK (NodeEditorTick_100EditorsBeside100Sliders)->Unit (benchmark::kMicrosecond)->Arg (-1)->DenseRange (0, 3);

} // namespace
