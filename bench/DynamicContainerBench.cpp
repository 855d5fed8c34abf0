// A dynamic container of 200 widgets built from its JSON description to the live widget tree
// (the model, the root and every slider, button and label the factory makes, laid out), beside
// the same 200 JUCE components made and placed directly.
//
//   build/bench/kobu_benchmarks --benchmark_filter=DynamicContainer
//
// Counters (per iteration): "oursNs", "juceNs" and "ratio" (ours over JUCE's).

#include "scripting/components/dynamic/Data.h"
#include "scripting/components/dynamic/ui/Factory.h"
#include "scripting/components/dynamic/ui/Root.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace juce
{
// Declared by hand so that the benchmark can pump the queue itself; namespace, name and parameter
// must match JUCE's own definition for it to link.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::bench
{

namespace dynamicContainerBench
{
    using Clock = std::chrono::steady_clock;

    juce::var makeDescription (int numWidgets)
    {
        juce::Array<juce::var> list;
        static const char* const types[] = { "Slider", "Button", "Label" };

        // The types take turns, which makes 67 sliders, 67 buttons and 66 labels out of 200
        // widgets.
        for (int i = 0; i < numWidgets; ++i)
        {
            // The var made from this pointer below holds a counted reference, so the object is
            // freed with the description.
            auto* o = new juce::DynamicObject();
            o->setProperty ("type", types[i % 3]);
            o->setProperty ("id", "W" + juce::String (i));
            // Twenty widgets fill a row at a pitch of 30 pixels. Widget 47 is at x = 7 * 30 = 210
            // and y = 2 * 30 = 60, and 200 widgets take ten rows, exactly the 600 x 300 area used
            // below.
            o->setProperty ("x", (i % 20) * 30);
            o->setProperty ("y", (i / 20) * 30);
            o->setProperty ("width", 28);
            o->setProperty ("height", 28);
            o->setProperty ("text", "W" + juce::String (i));
            list.add (juce::var (o));
        }

        return list;
    }

    void dispatchAll()
    {
        // Passing true makes the call return false on an empty queue instead of waiting. Messages
        // posted by a handled message are dispatched too, before the loop ends.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
} // namespace dynamicContainerBench

// Our side is finished once all 200 child widgets exist and the last one has a width. The count is
// tested first, so the last child is not asked for while the list is still empty, and the limit on
// the rounds keeps an incomplete build from hanging the run.
void BM_DynamicContainerBesideJuceComponents (benchmark::State& state)
{
    using namespace dynamicContainerBench;
    constexpr int numWidgets = 200;

    const auto description = makeDescription (numWidgets);
    Clock::duration ours {}, juceTime {};

    for (auto _ : state)
    {
        {
            const auto start = Clock::now();

            dyncomp::Data::Ptr data (new dyncomp::Data (nullptr, description, { 0, 0, 600, 300 }));
            dyncomp::Root root (data, data->dataTree, new dyncomp::Factory());
            root.setSize (600, 300);

            // The children arrive from the message loop, their bounds with the next delivery.
            for (int spins = 0; spins < 100000 && (root.getChildWidgets().size() < numWidgets
                                                   || root.getChildWidgets().getLast()->getWidth() == 0); ++spins)
                dispatchAll();

            // The clock is read before the scope closes, so destroying the tree is not timed; the
            // JUCE side does the same.
            ours += Clock::now() - start;
            benchmark::DoNotOptimize (root.getNumChildComponents());
        }

        {
            const auto start = Clock::now();

            juce::Component parent;
            parent.setSize (600, 300);
            // Declared after the parent, so the owned components are deleted first and leave a
            // parent that still exists.
            juce::OwnedArray<juce::Component> made;

            for (int i = 0; i < numWidgets; ++i)
            {
                juce::Component* c = nullptr;
                const auto text = "W" + juce::String (i);

                // The cases follow the order of the type names in the description, so both sides
                // build the same mix.
                switch (i % 3)
                {
                    case 0:
                    {
                        auto* s = new juce::Slider (text);
                        s->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                        // Without a text box the slider does not create a label of its own inside.
                        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
                        s->setRange (0.0, 1.0, 0.01);
                        c = s;
                        break;
                    }
                    case 1:  c = new juce::ToggleButton (text); break;
                    default: c = new juce::Label (text, text); break;
                }

                made.add (c);
                parent.addAndMakeVisible (c);
                // This is the grid of the description again; the two formulas must change
                // together.
                c->setBounds ((i % 20) * 30, (i / 20) * 30, 28, 28);
            }

            juceTime += Clock::now() - start;
            benchmark::DoNotOptimize (parent.getNumChildComponents());
        }
    }

    // The iteration count is fixed at five where the benchmark is registered, so the divisions
    // below do not meet a zero.
    const auto n = (double) state.iterations();
    const auto oursNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (ours).count() / n;
    const auto juceNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (juceTime).count() / n;
    state.counters["oursNs"] = oursNs;
    state.counters["juceNs"] = juceNs;
    state.counters["ratio"] = juceNs > 0.0 ? oursNs / juceNs : 0.0;
}

BENCHMARK (BM_DynamicContainerBesideJuceComponents)->Unit (benchmark::kMillisecond)->Iterations (5);

} // namespace kobu::bench
