// Repaint requests of script panels from an audio thread, beside the plain JUCE way of handing
// items to another thread:
// - BM_PanelRepaintRequestsBesideAbstractFifo: 1000 panels each asking for a repaint through
//   the script thread pool's pending-repaint queue, against 1000 single writes of a pointer
//   through a juce::AbstractFifo of the same capacity. The queue is emptied (by a pass of the
//   pool, as the script thread does) outside the timed part.
// Counters: oursNs and besideNs per iteration, ratio (ours over JUCE's), allocations (0).
//
//   build/bench/kobu_benchmarks --benchmark_filter=PanelRepaint

#include "BesideCounters.h"

#include "frontend/controller/JavascriptThreadPool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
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

} // namespace kobu::bench
