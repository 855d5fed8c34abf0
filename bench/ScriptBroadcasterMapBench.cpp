// The map of a broadcaster in the debugger, painted.
//
// BM_BroadcasterMapBesideLabels: the map of a broadcaster with 20 targets (20 rows of text
// with their switches, the caption and the value editor) painted into an image of its size,
// beside 20 juce::Labels of the same texts, stacked in a component of that size and painted
// into an image of the same size. Counters: "oursNs", "besideNs", "ratio" (ours over the
// labels' time).
//
// BM_BroadcasterItemMapBesideLabels: the item map of the same broadcaster (20 item views, each
// its title over the body of its target's text) painted into an image of its size, beside two
// juce::Labels per view (the title and the text) at the same places, painted into an image of
// the same size. Same counters.
//
//   build/bench/kobu_benchmarks --benchmark_filter=BroadcasterMap

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/api/broadcaster/ui/BroadcasterItemMap.h"
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::scriptBroadcasterMapBench
{

// Shared by both benchmarks: it sets how many targets join the broadcaster and, in the first
// benchmark, how many labels stand beside them, so the two sides keep showing the same number of
// rows.
constexpr int numTargets = 20;

// All setup happens before the loop. Each round then paints the map and the labels one after the
// other, so both sides run under the same conditions, and only the spans between the clock
// readings go into the sums.
void BM_BroadcasterMapBesideLabels (benchmark::State& state)
{
    using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    {
        // The block opened here ends before the main synth chain is cleared, so the broadcaster
        // reference, the map and the images are gone while the script processor's tree still
        // stands.
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (script, juce::Array<juce::var> { "a", "b" }));
        juce::StringArray texts;

        for (int i = 0; i < numTargets; ++i)
        {
            // The strings run from "target 1" to "target 20". They are kept in the array because
            // the labels below must draw exactly the same characters.
            texts.add ("target " + juce::String (i + 1));
            ScriptBroadcaster::ScriptTarget::add (*broadcaster, texts[i], texts[i], {});
        }

        // The message carries two values, as many as the names given to the constructor, and it is
        // sent before the map is created.
        broadcaster->sendMessageInternal (juce::var (juce::Array<juce::var> { 1, 2 }), true);

        ScriptBroadcaster::Display map (broadcaster.get());
        // No message loop runs in this function to fire a timer, so the update is called by hand.
        // It comes before the size is read, so any change it makes to the map's size reaches the
        // labels and both images.
        map.timerCallback();

        juce::Component labels;
        labels.setSize (map.getWidth(), map.getHeight());
        // addAndMakeVisible does not take ownership, so this array deletes the labels. It is
        // declared after their parent and therefore destroyed first; a juce::Component leaves its
        // parent when it is deleted.
        juce::OwnedArray<juce::Label> rows;

        for (int i = 0; i < numTargets; ++i)
        {
            auto* l = rows.add (new juce::Label ({}, texts[i]));
            l->setFont (ScriptBroadcaster::Display::getMonospacedFont());
            l->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.7f));
            // The top 28 pixels stay free, then each label takes 28: label 0 starts at 28, and
            // label 19 starts at 560 and ends at 588.
            l->setBounds (0, 28 + i * 28, labels.getWidth(), 28);
            labels.addAndMakeVisible (l);
        }

        juce::Image ours (juce::Image::ARGB, map.getWidth(), map.getHeight(), true);
        juce::Image theirs (juce::Image::ARGB, labels.getWidth(), labels.getHeight(), true);

        // The braces start both sums at zero; a duration declared without them would hold an
        // undefined value.
        std::chrono::steady_clock::duration oursTime {}, theirsTime {};

        for (auto _ : state)
        {
            // Clearing comes before the first clock reading, so it is not timed. Without it the
            // labels' text at 0.7 alpha would build up over the rounds: two layers already cover 1
            // - 0.3 * 0.3 = 0.91.
            ours.clear (ours.getBounds());
            theirs.clear (theirs.getBounds());

            const auto start = std::chrono::steady_clock::now();
            {
                // The inner block destroys the Graphics before the next clock reading, so whatever
                // drawing it finishes on destruction still counts for this side.
                juce::Graphics g (ours);
                map.paintEntireComponent (g, true);
            }
            // One reading ends our span and starts the labels' span, so no time falls between the
            // two.
            const auto middle = std::chrono::steady_clock::now();
            {
                juce::Graphics g (theirs);
                labels.paintEntireComponent (g, true);
            }
            const auto end = std::chrono::steady_clock::now();

            oursTime += middle - start;
            theirsTime += end - middle;
        }

        // No heap calls are counted in this benchmark, so the 0 passed here is not a measurement,
        // and the counter is removed before the results are printed.
        bench::reportBeside (state, oursTime, theirsTime, 0);
        state.counters.erase ("allocations");
    }

    // Locals are destroyed in reverse order, so root would go before mc. The chain is taken out of
    // the controller while both still exist.
    mc.setMainSynthChain (nullptr);
}

// The time the library prints covers the whole loop body, clearing and both paintings included;
// the cost of one side is found in the counters.
BENCHMARK (BM_BroadcasterMapBesideLabels)->Unit (benchmark::kMicrosecond);

// Follows the same pattern as the benchmark above, but the label side is derived from the finished
// map: each view's bounds and title are read back and rebuilt as two labels.
void BM_BroadcasterItemMapBesideLabels (benchmark::State& state)
{
    using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    {
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (script, juce::Array<juce::var> { "a", "b" }));

        for (int i = 0; i < numTargets; ++i)
        {
            const auto text = "target " + juce::String (i + 1);
            ScriptBroadcaster::ScriptTarget::add (*broadcaster, text, text, {});
        }

        ScriptingObjects::BroadcasterItemMap map (&mc, *broadcaster);

        juce::Component labels;
        labels.setSize (map.getWidth(), map.getHeight());
        juce::OwnedArray<juce::Label> texts;

        for (int i = 0; i < map.getNumChildrenWithPreferredSize(); ++i)
        {
            auto* view = map.getView (i);

            // A child without a view gets no labels, while the index still advances, so later
            // views keep the number that belongs to them.
            if (view == nullptr)
                continue;

            const auto area = view->getBounds();
            auto* title = texts.add (new juce::Label ({}, view->getTitle()));
            title->setFont (StaticTypefaces::getDefaultFont (14.0f));
            title->setBounds (area.withHeight (ScriptingObjects::BroadcasterItemView::headerHeight));
            // The text is rebuilt from the view's index, so view 3 gets "target 4". This relies on
            // the map listing its views in the order in which the targets were added.
            auto* body = texts.add (new juce::Label ({}, "target " + juce::String (i + 1)));
            body->setFont (StaticTypefaces::getDefaultFont (14.0f));
            body->setJustificationType (juce::Justification::centred);
            // The title takes the top headerHeight pixels and the body the rest, so the two labels
            // fill the view's area without overlapping.
            body->setBounds (area.withTrimmedTop (ScriptingObjects::BroadcasterItemView::headerHeight));

            for (auto* l : { title, body })
            {
                l->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.7f));
                labels.addAndMakeVisible (l);
            }
        }

        juce::Image ours (juce::Image::ARGB, map.getWidth(), map.getHeight(), true);
        juce::Image theirs (juce::Image::ARGB, labels.getWidth(), labels.getHeight(), true);

        std::chrono::steady_clock::duration oursTime {}, theirsTime {};

        for (auto _ : state)
        {
            ours.clear (ours.getBounds());
            theirs.clear (theirs.getBounds());

            const auto start = std::chrono::steady_clock::now();
            {
                juce::Graphics g (ours);
                map.paintEntireComponent (g, true);
            }
            const auto middle = std::chrono::steady_clock::now();
            {
                juce::Graphics g (theirs);
                labels.paintEntireComponent (g, true);
            }
            const auto end = std::chrono::steady_clock::now();

            oursTime += middle - start;
            theirsTime += end - middle;
        }

        bench::reportBeside (state, oursTime, theirsTime, 0);
        state.counters.erase ("allocations");
    }

    mc.setMainSynthChain (nullptr);
}

BENCHMARK (BM_BroadcasterItemMapBesideLabels)->Unit (benchmark::kMicrosecond);

} // namespace kobu::scriptBroadcasterMapBench
