// The script interface on screen, beside plain JUCE widgets doing the same work:
// - BM_ScriptInterfaceBuildBesideJuceWidgets: the content component builds the widgets of a
//   300-component interface (150 knobs, 150 buttons), lays them out and paints once, against
//   making the same number of juce::Slider, juce::ToggleButton, juce::Label and juce::ComboBox
//   objects directly, laying them out and painting once;
// - BM_ScriptInterfaceDispatcherTickBesideValueTree: 300 property changes ("x" of every
//   component) written as a script writes them and applied by one tick of the content's update
//   dispatcher, against 300 juce::ValueTree::setProperty calls whose listener moves the same
//   JUCE widgets at once.
// Counters: oursNs and besideNs per iteration, ratio (ours over JUCE's).
//
//   xvfb-run -a build/bench/kobu_benchmarks --benchmark_filter=ScriptInterface

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace scriptInterfaceBench
{
    using Clock = std::chrono::steady_clock;

    // Has to match the 300 written in the script text below; both benchmarks stop with an error if
    // the script made another number.
    constexpr int numComponents = 300;

    /** The root chain with a sine generator and the script processor "Interface", compiled
        with an interface of 150 knobs and 150 buttons on a grid.
    */
    struct Interface
    {
        // The order matters: the root is made known to the controller before the modules are
        // added, and the script has its owner and its onInit text before it is compiled.
        Interface()
        {
            root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
            mc.setMainSynthChain (root.get());
            root->getHandler()->add (new SineSynth (&mc, "Sine", 8), nullptr);

            script = new JavascriptMidiProcessor (&mc, "Interface");
            script->setOwnerSynth (root.get());
            root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

            // A grid of 20 columns, 75 apart, and rows 60 apart. Component 45 lands at x = 5 * 75
            // = 375, y = 2 * 60 = 120, and the last one, 299, at 1425, 840. Even indices are knobs
            // and odd ones buttons, 150 of each.
            const juce::String onInit = "Content.makeFrontInterface(1500, 1000);\n"
                                        "for (i = 0; i < 300; i++)\n"
                                        "{\n"
                                        "    if (i % 2 == 0) Content.addKnob(\"Knob\" + i, (i % 20) * 75, Math.floor(i / 20) * 60);\n"
                                        "    else Content.addButton(\"Button\" + i, (i % 20) * 75, Math.floor(i / 20) * 60);\n"
                                        "}\n";

            script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (onInit);
            // The benchmarks read the flag right after construction, so they depend on this
            // callback having run by then.
            script->compileScript ([this] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });
        }

        // Script work is stopped first, then the controller lets go of the root chain, and after
        // that the members are destroyed.
        ~Interface()
        {
            mc.getJavascriptThreadPool().cancelAndStop();
            mc.setMainSynthChain (nullptr);
        }

        // Declared before root, so it is destroyed after it; the modules were built with a pointer
        // to this controller.
        MainController mc;
        std::unique_ptr<ModulatorSynthChain> root;
        // Not owned here: the processor was handed to the root's MIDI chain.
        JavascriptMidiProcessor* script = nullptr;
        bool compiled = false;
    };

    /** The same number of JUCE widgets, a quarter of each kind, on the same grid. */
    struct JuceWidgets : public juce::ValueTree::Listener
    {
        JuceWidgets()
        {
            parent.setSize (1500, 1000);

            for (int i = 0; i < numComponents; ++i)
            {
                std::unique_ptr<juce::Component> c;

                // With 300 components each kind is made 75 times.
                switch (i % 4)
                {
                    case 0:  c = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight); break;
                    case 1:  c = std::make_unique<juce::ToggleButton> ("Button"); break;
                    case 2:  c = std::make_unique<juce::Label> ("Label", "Label"); break;
                    default:
                    {
                        // Kept as a ComboBox until its items are in, because the juce::Component
                        // pointer has no addItem. Item IDs start at 1 as JUCE reserves 0 for no
                        // selection.
                        auto box = std::make_unique<juce::ComboBox>();
                        box->addItem ("One", 1);
                        box->addItem ("Two", 2);
                        c = std::move (box);
                        break;
                    }
                }

                parent.addAndMakeVisible (*c);
                // The widgets are 128 wide on columns 75 apart, so neighbours in a row overlap.
                c->setBounds ((i % 20) * 75, (i / 20) * 60, 128, 48);
                // The array owns the widget; the parent just refers to it. The widget and its tree
                // share one index, which the listener relies on.
                widgets.add (c.release());

                juce::ValueTree t ("Component");
                t.setProperty ("x", (i % 20) * 75, nullptr);
                trees.add (t);
            }

            // Done after the array is full: JUCE attaches listeners to the single ValueTree object
            // and not to its copies, so a tree copied while the array grows would lose them. The
            // loop takes references for the same reason.
            for (auto& t : trees)
                t.addListener (this);
        }

        ~JuceWidgets() override
        {
            for (auto& t : trees)
                t.removeListener (this);
        }

        // Runs inside setProperty, so the widget has moved when that call returns. The linear
        // search for the tree is part of the measured time.
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override
        {
            const auto index = trees.indexOf (t);

            // OwnedArray gives nullptr for an index out of range, so a tree that is not found (-1)
            // is ignored.
            if (auto* w = widgets[index])
                w->setTopLeftPosition ((int) t[id], w->getY());
        }

        // Declared first and so destroyed last: the widgets leave a parent that still exists.
        juce::Component parent;
        juce::OwnedArray<juce::Component> widgets;
        juce::Array<juce::ValueTree> trees;
    };

    // Draws the component and its children into an image of its own size, which needs no window on
    // screen.
    void paintOnce (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
    }
}

//==============================================================================
void BM_ScriptInterfaceBuildBesideJuceWidgets (benchmark::State& state)
{
    using namespace scriptInterfaceBench;

    // Built once outside the loop, so compiling the script is not measured.
    Interface interface;

    if (! interface.compiled || interface.script->getScriptingContent()->getNumComponents() != numComponents)
    {
        state.SkipWithError ("the interface script did not make its components");
        return;
    }

    Clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        const auto start = Clock::now();

        {
            // The inner block ends before the clock is read, so destroying the widgets counts too,
            // as it does for the JUCE side.
            ScriptContentComponent content (interface.script);
            content.setBounds (0, 0, 1500, 1000);
            paintOnce (content);
            benchmark::DoNotOptimize (content.getNumWrappers());
        }

        const auto middle = Clock::now();

        {
            // The time on this side includes making the 300 value trees and attaching their
            // listeners.
            JuceWidgets widgets;
            paintOnce (widgets.parent);
            benchmark::DoNotOptimize (widgets.widgets.size());
        }

        const auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
    }

    reportBeside (state, ours, theirs, 0);
}

BENCHMARK (BM_ScriptInterfaceBuildBesideJuceWidgets)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_ScriptInterfaceDispatcherTickBesideValueTree (benchmark::State& state)
{
    using namespace scriptInterfaceBench;

    Interface interface;
    auto* content = interface.script->getScriptingContent();

    if (! interface.compiled || content->getNumComponents() != numComponents)
    {
        state.SkipWithError ("the interface script did not make its components");
        return;
    }

    // Has to exist before the loop, since the tick is checked by the position of its widgets.
    ScriptContentComponent shown (interface.script);
    shown.setBounds (0, 0, 1500, 1000);

    // The dispatcher is ticked by hand here.
    content->getUpdateDispatcher()->stopDispatching();

    JuceWidgets widgets;
    Clock::duration ours {}, theirs {};
    // Shifts the positions by 1, 2 ... 6, 0 and so on, so two rounds in a row differ. ValueTree
    // does not call its listeners for an equal value, and a fixed position would leave the JUCE
    // side with nothing to do after the first round.
    int round = 0;

    for (auto _ : state)
    {
        ++round;
        const auto start = Clock::now();

        // In round 9, component 45 gets 375 + 9 % 7 = 377. The JUCE loop below writes the same
        // numbers.
        for (int i = 0; i < numComponents; ++i)
            if (auto* c = content->getComponent (i))
                c->setPropertyValueByIndex (ScriptingApi::Content::ScriptComponent::x, (i % 20) * 75 + round % 7, 1);

        // Applies the changes written above. It lies inside our span, so writing and applying are
        // measured together.
        content->getUpdateDispatcher()->timerCallback();
        const auto middle = Clock::now();

        for (int i = 0; i < numComponents; ++i)
            widgets.trees.getReference (i).setProperty ("x", (i % 20) * 75 + round % 7, nullptr);

        const auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
    }

    // Checks the last widget against its component's "x" after the loop, so a tick that moved
    // nothing ends as an error instead of a fast result.
    if (auto* w = shown.getWrapper (numComponents - 1); w == nullptr || w->getComponent() == nullptr
         || w->getComponent()->getX() != (int) content->getComponent (numComponents - 1)->getPropertyValueByIndex (ScriptingApi::Content::ScriptComponent::x))
        state.SkipWithError ("the tick did not move the widgets");

    reportBeside (state, ours, theirs, 0);
}

BENCHMARK (BM_ScriptInterfaceDispatcherTickBesideValueTree)->Unit (benchmark::kMicrosecond);

} // namespace kobu::bench
