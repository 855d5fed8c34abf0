// A script broadcaster delivering to inline functions.
//
// BM_BroadcasterSendBesideListenerList: 10^5 synchronous sends of a broadcaster in realtime
// mode to three inline-function targets, beside juce::ListenerList calling three native
// listeners with the same two values and kobu::LambdaBroadcaster sending them synchronously to
// three lambdas. The counters give each side's time per send, ours over the ListenerList's
// ("ratio"), the LambdaBroadcaster's time ("lambdaNs") and the heap allocations of the
// broadcaster and the ListenerList after one warm-up send, which must stay 0.

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "update/LambdaBroadcaster.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::scriptBroadcasterBench
{

// Sends per benchmark iteration. It is even, so the two alternating messages are each sent 50,000
// times; the counters are divided by it to get the time of one send.
constexpr int numSends = 100000;

struct NativeListener
{
    virtual ~NativeListener() = default;
    virtual void valuesChanged (int a, int b) = 0;
};

struct SummingListener : public NativeListener
{
    // The int is wide enough: one iteration adds 50,000 * 3 + 50,000 * 7 = 500,000, so the three
    // iterations registered below end at 1,500,000.
    void valuesChanged (int a, int b) override     { sum += a + b; }
    int sum = 0;
};

// Target object for the lambdas. The macro lets a juce::WeakReference point to it and turn null
// once it is destroyed.
struct Receiver
{
    int sum = 0;
    JUCE_DECLARE_WEAK_REFERENCEABLE (Receiver)
};

void BM_BroadcasterSendBesideListenerList (benchmark::State& state)
{
    using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* script = new JavascriptMidiProcessor (&mc, "Script");
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    // Each exit after setMainSynthChain() has to go through here: it detaches root from mc while
    // root still exists, since root is declared later and so destroyed before mc. A null error
    // means a normal end.
    auto finish = [&] (const char* error)
    {
        if (error != nullptr)
            state.SkipWithError (error);

        mc.setMainSynthChain (nullptr);
    };

    auto* onInit = script->getSnippet (JavascriptMidiProcessor::onInit);

    if (onInit == nullptr)
        return finish ("the script processor has no init callback");

    // Each function adds to a register of its own, so the three targets do the same amount of work
    // as the three native listeners, without sharing a sum.
    onInit->replaceContentWithoutUndo ("reg s1 = 0; reg s2 = 0; reg s3 = 0;\n"
                                       "inline function first(a, b) { s1 = s1 + a + b; }\n"
                                       "inline function second(a, b) { s2 = s2 + a + b; }\n"
                                       "inline function third(a, b) { s3 = s3 + a + b; }\n");

    bool compiled = false;
    script->compileScript ([&compiled] (const JavascriptProcessor::SnippetResult& r) { compiled = r.r.wasOk(); });

    // The engine is checked too, because evaluate() is called on it below.
    if (! compiled || script->getScriptEngine() == nullptr)
        return finish ("the script did not compile");

    {
        // On the normal path this block closes before finish (nullptr), so the broadcaster and the
        // listeners are gone before the chain is detached. The two names match the two values in
        // each message and the two parameters of each function.
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (script, juce::Array<juce::var> { "a", "b" }));
        broadcaster->setRealtimeMode (true);

        // The name serves twice: as the text passed to add(), and as the expression that evaluates
        // to the inline function itself.
        for (auto* name : { "first", "second", "third" })
            if (! ScriptBroadcaster::ScriptTarget::add (*broadcaster, 0, name, script->getScriptEngine()->evaluate (name)))
                return finish ("an inline function was refused");

        // Declared before the list, which stores bare pointers, so the listeners outlive it. The
        // loop below has to take references, or the list would point at a temporary copy.
        SummingListener listeners[3];
        juce::ListenerList<NativeListener> listenerList;

        for (auto& l : listeners)
            listenerList.add (&l);

        Receiver receivers[3];
        LambdaBroadcaster<int, int> lambdaBroadcaster;

        for (auto& r : receivers)
            lambdaBroadcaster.addListener (r, [] (Receiver& x, int a, int b) { x.sum += a + b; }, false);

        // Built ahead of the loop, so creating the arrays adds neither time nor allocations to the
        // sends.
        const juce::var messages[] = { juce::var (juce::Array<juce::var> { 1, 2 }), juce::var (juce::Array<juce::var> { 3, 4 }) };
        broadcaster->sendMessageInternal (messages[0], true); // warm-up

        bench::BesideTimer timer;
        std::chrono::steady_clock::duration lambdaTime {};

        for (auto _ : state)
        {
            for (int i = 0; i < numSends; ++i)
            {
                const auto& m = messages[i & 1];
                // Gives the native sides the same values as the message: 1 and 2 for even i, 3 and
                // 4 for odd i. Consecutive sends in the loop thus always differ, also from one
                // iteration to the next, as the last i is odd.
                const int a = 1 + 2 * (i & 1), b = a + 1;

                timer.time ([&] { broadcaster->sendMessageInternal (m, true); },
                            [&] { listenerList.call ([a, b] (NativeListener& l) { l.valuesChanged (a, b); }); });

                // The third side is timed by hand, since the timer takes a pair; its time goes
                // only into "lambdaNs".
                const auto start = std::chrono::steady_clock::now();
                lambdaBroadcaster.sendMessage (juce::sendNotificationSync, a, b);
                lambdaTime += std::chrono::steady_clock::now() - start;
            }
        }

        // Must come before the divisions below, which read back the counters it sets. "ratio"
        // needs no such scaling, because the factor is the same on both sides and cancels out.
        timer.report (state);
        const auto n = (double) state.iterations() * numSends;
        state.counters["oursNs"] = state.counters["oursNs"].value / numSends;
        state.counters["besideNs"] = state.counters["besideNs"].value / numSends;
        // n already includes numSends, so this is per send at once: 60,000,000 ns over 3 * 100,000
        // sends would give 200. The test avoids dividing by zero when no iteration ran.
        state.counters["lambdaNs"] = n > 0 ? (double) std::chrono::duration_cast<std::chrono::nanoseconds> (lambdaTime).count() / n : 0.0;
        benchmark::DoNotOptimize (listeners[0].sum + receivers[0].sum);
    }

    finish (nullptr);
}

// The count is fixed at three iterations, or 300,000 sends for each side. The time column shows
// milliseconds for a whole iteration with all three sides, while the counters hold nanoseconds per
// send.
BENCHMARK (BM_BroadcasterSendBesideListenerList)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace kobu::scriptBroadcasterBench
