// The draw actions of script panels beside painting straight on a juce::Graphics: 1,000 fills
// and lines recorded into a DrawActions::Handler on this thread, flushed, and replayed into an
// image through the painter's snapshot, beside the same 1,000 calls made directly on a
// juce::Graphics of the same image, in one run. Counters: "ratio" (recording and replay over
// the direct calls), "recordNsPerAction", "replayNsPerAction", "directNsPerAction" and
// "recordAllocationsPerAction" (heap calls of the recording side: each action is one object).
//
//   build/bench/kobu_benchmarks --benchmark_filter=DrawActions

#include "scripting/graphics/DrawActions.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace drawActionsBench
{
    // The action keeps its own copy of area and colour, because it is performed after the
    // recording loop has moved on. It sets the colour itself and so does not depend on the action
    // before it.
    struct FillRect : public DrawActions::ActionBase
    {
        FillRect (juce::Rectangle<float> r, juce::Colour c) : area (r), colour (c) {}

        dispatch::HashedId getActionName() const override { return dispatch::HashedId::fromLiteral ("bench"); }

        void perform (juce::Graphics& g) override
        {
            g.setColour (colour);
            g.fillRect (area);
        }

        juce::Rectangle<float> area;
        juce::Colour colour;
    };

    struct Line : public DrawActions::ActionBase
    {
        Line (juce::Line<float> l, juce::Colour c) : line (l), colour (c) {}

        dispatch::HashedId getActionName() const override { return dispatch::HashedId::fromLiteral ("bench"); }

        void perform (juce::Graphics& g) override
        {
            g.setColour (colour);
            // The thickness must equal the one in the direct loop, or the two sides would draw
            // different lines.
            g.drawLine (line, 1.5f);
        }

        juce::Line<float> line;
        juce::Colour colour;
    };

    // The remainders spread the shapes while keeping them inside the 512 x 300 image: the right
    // edge is at most 479 + 16 = 495 and the bottom at most 279 + 12 = 291, so nothing is clipped
    // away. For i = 100, x is 700 % 480 = 220 and y is 1300 % 280 = 180.
    juce::Rectangle<float> areaOf (int i)      { return { (float) ((i * 7) % 480), (float) ((i * 13) % 280), 16.0f, 12.0f }; }
    // The product is unsigned and wraps without overflow trouble. The OR forces full alpha, so
    // every colour is opaque whatever the product gives; i = 0 is plain black.
    juce::Colour colourOf (int i)              { return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) (i * 2654435761u))); }
}

static void BM_DrawActions_ReplayBesideDirectGraphics (benchmark::State& state)
{
    using namespace drawActionsBench;
    using Clock = std::chrono::steady_clock;

    constexpr int numActions = 1000;
    juce::Image image (juce::Image::ARGB, 512, 300, true);
    // One handler serves all iterations, so every recording after the first goes into a handler
    // that has been used before.
    DrawActions::Handler handler;

    Clock::duration recordTime {}, replayTime {}, directTime {};
    int64_t recordAllocations = 0, runs = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();

        {
            // The scope ends before the replay starts, so only heap calls of adding and flushing
            // are counted.
            test::ScopedAllocationCounter counter;

            for (int i = 0; i < numActions; ++i)
            {
                // Even indices fill and odd ones draw a line, 500 of each; the direct loop below
                // must alternate in the same way.
                if ((i & 1) == 0)
                    handler.addDrawAction (new FillRect (areaOf (i), colourOf (i)));
                else
                    handler.addDrawAction (new Line ({ areaOf (i).getTopLeft(), areaOf (i).getBottomRight() }, colourOf (i)));
            }

            // The flush belongs to the recording cost and has to come before the iterator is made,
            // since the replay reads the flushed actions.
            handler.flush();
            recordAllocations += counter.getCount();
        }

        const auto recorded = Clock::now();

        {
            // The graphics context is made inside the timed part here and in the direct pass, so
            // its cost falls on both sides of the ratio.
            juce::Graphics g (image);
            DrawActions::Handler::Iterator it (&handler);

            while (auto* a = it.getNextAction())
                a->perform (g);
        }

        // Taken after the block has closed, so tearing down the iterator and the context counts as
        // replay time.
        const auto replayed = Clock::now();

        {
            juce::Graphics g (image);

            for (int i = 0; i < numActions; ++i)
            {
                g.setColour (colourOf (i));

                if ((i & 1) == 0)
                    g.fillRect (areaOf (i));
                else
                    g.drawLine ({ areaOf (i).getTopLeft(), areaOf (i).getBottomRight() }, 1.5f);
            }
        }

        const auto end = Clock::now();
        recordTime += recorded - start;
        replayTime += replayed - recorded;
        directTime += end - replayed;
        ++runs;
    }

    // The run count is captured by value, so this must stay below the loop. With 10 runs and
    // 25,000,000 ns in total it gives 25,000,000 / 10,000 = 2,500 ns per action.
    auto nsPerAction = [runs] (Clock::duration d)
    {
        return runs > 0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / (double) (runs * numActions) : 0.0;
    };

    state.counters["recordNsPerAction"] = nsPerAction (recordTime);
    state.counters["replayNsPerAction"] = nsPerAction (replayTime);
    state.counters["directNsPerAction"] = nsPerAction (directTime);
    // Recording and replay are added before dividing: 1 ms plus 2 ms over 2 ms of direct calls
    // gives 1.5.
    state.counters["ratio"] = directTime.count() > 0 ? (double) (recordTime + replayTime).count() / (double) directTime.count() : 0.0;
    state.counters["recordAllocationsPerAction"] = runs > 0 ? (double) recordAllocations / (double) (runs * numActions) : 0.0;
}

BENCHMARK (BM_DrawActions_ReplayBesideDirectGraphics)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
