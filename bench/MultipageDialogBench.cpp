// Multi-page dialogs: a page of 200 elements built and laid out by the dialog, beside
// juce::FlexBox laying out 200 plain components; and the "$" expansion of 10,000 texts beside
// juce::String::replace doing one known substitution in the same texts.
//
//   build/bench/kobu_benchmarks --benchmark_filter=Multipage
//
// Counters (per iteration): "oursNs", "besideNs" and "ratio" (ours over the other).

#include "multipage/State.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace kobu::bench
{

namespace multipageBench
{
    using Clock = std::chrono::steady_clock;

    // Builds the dialog's description as nested objects: the outer object's "Children" holds one
    // "List" page, whose own "Children" are the 200 elements. Even indices become "SimpleText" and
    // odd ones "TextInput", so e0 is a text, e1 an input, and there are 100 of each.
    juce::var makePageOf200()
    {
        juce::Array<juce::var> children;

        for (int i = 0; i < 200; ++i)
        {
            // DynamicObject is reference-counted: the juce::var made from the raw pointer below
            // takes a reference and frees the object with the last one, so nothing here is deleted
            // by hand.
            auto* e = new juce::DynamicObject();
            e->setProperty ("Type", i % 2 == 0 ? "SimpleText" : "TextInput");
            e->setProperty ("ID", "e" + juce::String (i));
            e->setProperty ("Text", "Element " + juce::String (i));
            children.add (juce::var (e));
        }

        auto* page = new juce::DynamicObject();
        page->setProperty ("Type", "List");
        page->setProperty ("Children", children);

        auto* d = new juce::DynamicObject();
        d->setProperty ("Children", juce::Array<juce::var> { juce::var (page) });
        return juce::var (d);
    }

    // Turns the two summed times into averages per iteration, so it must run after the timing
    // loop. 6 ms summed over 3 iterations gives 2,000,000 ns. The jmax keeps the divisor at 1 or
    // more, and the ratio is 0 when the other side measured no time.
    void report (benchmark::State& state, Clock::duration ours, Clock::duration theirs)
    {
        const auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
        const auto ns = [n] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / n; };
        state.counters["oursNs"] = ns (ours);
        state.counters["besideNs"] = ns (theirs);
        state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
    }
}

static void MultipagePageOf200BesideFlexBox (benchmark::State& state)
{
    using namespace multipage;
    const auto description = multipageBench::makePageOf200();
    // The dialog is given a reference to this state, so the state is declared first and outlives
    // it.
    State::Ptr s (new State (description));
    Dialog dialog (description, *s);
    dialog.loadStyleFromLayoutData();

    juce::OwnedArray<juce::Component> plain;
    juce::Component parent;

    // OwnedArray::add returns the pointer it was given, so each component is owned by the array
    // and only shown by the parent.
    for (int i = 0; i < 200; ++i)
        parent.addAndMakeVisible (plain.add (new juce::Component()));

    multipageBench::Clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        const auto t0 = multipageBench::Clock::now();
        dialog.refreshCurrentPage();
        dialog.setSize (800, 600 + (int) (state.iterations() % 2));
        const auto t1 = multipageBench::Clock::now();

        juce::FlexBox box;
        box.flexDirection = juce::FlexBox::Direction::column;

        // The flex items are created anew in each iteration, inside the timed span, so the FlexBox
        // side pays for building its list as well as for the layout.
        for (auto* c : plain)
            box.items.add (juce::FlexItem (*c).withWidth (760.0f).withHeight (32.0f).withMargin (5.0f));

        // The height fits the column exactly: 200 items of 32 plus a margin of 5 above and below
        // make 200 * 42 = 8400, so no item has to shrink. The width of 760 + 10 also stays within
        // 800.
        box.performLayout (juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 8400.0f));
        const auto t2 = multipageBench::Clock::now();

        ours += t1 - t0;
        theirs += t2 - t1;
        if (auto* first = plain.getFirst())
            benchmark::DoNotOptimize (first->getBounds());
    }

    multipageBench::report (state, ours, theirs);
    s->shutDown();
}
BENCHMARK (MultipagePageOf200BesideFlexBox)->Unit (benchmark::kMillisecond);

static void MultipageExpandStateVariablesBesideReplace (benchmark::State& state)
{
    using namespace multipage;
    // The two values equal the literals in the replace calls below; change them together, or the
    // two sides no longer substitute the same text.
    State::Ptr s (new State (juce::JSON::parse (R"({"GlobalState": {"user": "Ann", "folder": "/data/samples"}})")));

    juce::StringArray texts;

    for (int i = 0; i < 10000; ++i)
        texts.add ("Hello $user, the files go to $folder/Library " + juce::String (i));

    multipageBench::Clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        const auto t0 = multipageBench::Clock::now();
        // Both loops add their string lengths to this one sum, which goes to DoNotOptimize, so
        // neither side's work can be dropped as unused. At about 50 characters for each of 20,000
        // results it stays near one million, far inside an int.
        int length = 0;

        for (const auto& t : texts)
            length += multipage::factory::expandStateVariables (t, s.get()).length();

        const auto t1 = multipageBench::Clock::now();

        for (const auto& t : texts)
            length += t.replace ("$user", "Ann").replace ("$folder", "/data/samples").length();

        const auto t2 = multipageBench::Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
        benchmark::DoNotOptimize (length);
    }

    multipageBench::report (state, ours, theirs);
}
BENCHMARK (MultipageExpandStateVariablesBesideReplace)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
