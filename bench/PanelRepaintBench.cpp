// Repaint requests of script panels from an audio thread, beside the plain JUCE way of handing
// items to another thread:
// - BM_PanelRepaintRequestsBesideAbstractFifo: 1000 panels each asking for a repaint through
//   the script thread pool's pending-repaint queue, against 1000 single writes of a pointer
//   through a juce::AbstractFifo of the same capacity. The queue is emptied (by a pass of the
//   pool, as the script thread does) outside the timed part.
// Counters: oursNs and besideNs per iteration, ratio (ours over JUCE's), allocations (0).
// - BM_PanelRepaintFromScriptBesideComponents: 100 script panels of an interface asked to
//   repaint, their routines run by the script thread (a fill, a rectangle and a line each) and
//   the recorded actions replayed by their widgets into an image, against 100 juce::Component
//   objects painting the same three calls directly into an image of the same size. One run.
//   Counters: oursNs, besideNs, ratio.
//
//   xvfb-run -a build/bench/kobu_benchmarks --benchmark_filter=PanelRepaint

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::bench
{

namespace panelRepaintBench
{
    constexpr int numPanels = 1000;

    struct BenchPanel : public JavascriptThreadPool::RepaintablePanel
    {
        void internalRepaint() override     { ++numRepaints; }
        int numRepaints = 0;
    };
} // namespace panelRepaintBench

static void BM_PanelRepaintRequestsBesideAbstractFifo (benchmark::State& state)
{
    using namespace panelRepaintBench;

    JavascriptThreadPool pool (nullptr);
    std::vector<std::unique_ptr<BenchPanel>> panels;

    for (int i = 0; i < numPanels; ++i)
        panels.push_back (std::make_unique<BenchPanel>());

    juce::AbstractFifo fifo (JavascriptThreadPool::pendingPanelRepaintCapacity);
    std::array<BenchPanel*, JavascriptThreadPool::pendingPanelRepaintCapacity> slots {};

    BesideTimer timer;
    int numAccepted = 0;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            for (auto& p : panels)
                numAccepted += pool.addPendingPanelRepaint (p.get()) ? 1 : 0;
        },
        [&]
        {
            for (auto& p : panels)
            {
                const auto scope = fifo.write (1);

                if (scope.blockSize1 > 0)
                    slots[(size_t) scope.startIndex1] = p.get();
            }
        });

        JavascriptThreadPool::ProcessorList compiled;
        pool.runPendingTasks (JavascriptThreadPool::PassKind::LowPriorityCallback, compiled);
        fifo.reset();
        benchmark::DoNotOptimize (slots.data());
    }

    benchmark::DoNotOptimize (numAccepted);
    timer.report (state);
}

BENCHMARK (BM_PanelRepaintRequestsBesideAbstractFifo);

//==============================================================================
namespace panelPaintBench
{
    using Clock = std::chrono::steady_clock;
    using ScriptPanel = ScriptingApi::Content::ScriptPanel;

    constexpr int numPanels = 100;
    constexpr int columns = 10, panelWidth = 100, panelHeight = 50;

    /** An interface of 100 panels on a grid, each painting a fill, a rectangle and a line. */
    struct PanelInterface
    {
        PanelInterface()
        {
            root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
            mc.setMainSynthChain (root.get());
            root->getHandler()->add (new SineSynth (&mc, "Sine", 8), nullptr);

            script = new JavascriptMidiProcessor (&mc, "Interface");
            script->setOwnerSynth (root.get());
            root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

            const juce::String onInit = "Content.makeFrontInterface(1000, 500);\n"
                                        "const var panels = [];\n"
                                        "for (i = 0; i < 100; i++)\n"
                                        "{\n"
                                        "    var p = Content.addPanel(\"Panel\" + i, (i % 10) * 100, Math.floor(i / 10) * 50);\n"
                                        "    p.setPaintRoutine(function(g)\n"
                                        "    {\n"
                                        "        g.fillAll(0xFF223344);\n"
                                        "        g.setColour(0xFFEEAA00);\n"
                                        "        g.drawRect([2, 2, 96, 46], 2);\n"
                                        "        g.drawLine(0, 100, 0, 50, 1);\n"
                                        "    });\n"
                                        "    panels.push(p);\n"
                                        "}\n";

            script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (onInit);
            script->compileScript ([this] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });

            if (auto* content = script->getScriptingContent())
                for (int i = 0; i < content->getNumComponents(); ++i)
                    if (auto* p = dynamic_cast<ScriptPanel*> (content->getComponent (i)))
                        panels.add (p);
        }

        ~PanelInterface()
        {
            mc.getJavascriptThreadPool().cancelAndStop();
            mc.setMainSynthChain (nullptr);
        }

        int getTotalPaintCalls() const
        {
            int n = 0;

            for (auto* p : panels)
                n += p->getNumPaintRoutineCalls();

            return n;
        }

        MainController mc;
        std::unique_ptr<ModulatorSynthChain> root;
        JavascriptMidiProcessor* script = nullptr;
        juce::Array<ScriptPanel*> panels;
        bool compiled = false;
    };

    /** A component painting what a panel's routine draws, and its widget's border. */
    struct DirectPanel : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF223344));
            g.setColour (juce::Colour (0xFFEEAA00));
            g.drawRect (juce::Rectangle<float> (2.0f, 2.0f, 96.0f, 46.0f), 2.0f);
            g.drawLine (0.0f, 0.0f, 100.0f, 50.0f, 1.0f);
            g.setColour (juce::Colour (0x30000000));
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 6.0f, 2.0f);
        }
    };

    /** Waits until the script thread has run the routines of one round; false after 5 s. */
    bool waitForPaints (PanelInterface& ui, int expectedTotal)
    {
        const auto deadline = Clock::now() + std::chrono::seconds (5);

        while (ui.getTotalPaintCalls() < expectedTotal)
        {
            if (Clock::now() > deadline)
                return false;

            std::this_thread::yield();
        }

        return true;
    }
} // namespace panelPaintBench

static void BM_PanelRepaintFromScriptBesideComponents (benchmark::State& state)
{
    using namespace panelPaintBench;

    PanelInterface ui;

    if (! ui.compiled || ui.panels.size() != numPanels)
    {
        state.SkipWithError ("the interface script did not make its panels");
        return;
    }

    ScriptContentComponent shown (ui.script);
    shown.setBounds (0, 0, columns * panelWidth, (numPanels / columns) * panelHeight);

    juce::Component parent;
    juce::OwnedArray<DirectPanel> direct;
    parent.setBounds (shown.getLocalBounds());

    for (int i = 0; i < numPanels; ++i)
    {
        auto* c = direct.add (new DirectPanel());
        c->setBounds ((i % columns) * panelWidth, (i / columns) * panelHeight, panelWidth, panelHeight);
        parent.addAndMakeVisible (c);
    }

    juce::Image ours (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
    juce::Image theirs (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);

    // The new widgets ask for their first paint: let it finish before timing.
    if (! waitForPaints (ui, numPanels))
    {
        state.SkipWithError ("the routines did not paint for the new widgets");
        return;
    }

    Clock::duration oursTime {}, theirsTime {};

    for (auto _ : state)
    {
        const auto before = ui.getTotalPaintCalls();
        const auto start = Clock::now();

        for (auto* p : ui.panels)
            p->repaint();

        if (! waitForPaints (ui, before + numPanels))
        {
            state.SkipWithError ("a round of routines did not finish");
            return;
        }

        {
            juce::Graphics g (ours);
            shown.paintEntireComponent (g, false);
        }

        const auto middle = Clock::now();

        {
            juce::Graphics g (theirs);
            parent.paintEntireComponent (g, false);
        }

        const auto end = Clock::now();
        oursTime += middle - start;
        theirsTime += end - middle;
    }

    reportBeside (state, oursTime, theirsTime, 0);
    state.counters.erase ("allocations");
}

BENCHMARK (BM_PanelRepaintFromScriptBesideComponents)->Unit (benchmark::kMillisecond)->Iterations (50);

} // namespace kobu::bench
