// A background task's runProcess() with a program that writes 100 kB in lines of 100 bytes,
// beside JUCE's ChildProcess reading all output of the same program.

#include "BesideCounters.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include "CompiledScriptProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace kobu::backgroundTaskBench
{

using kobu::bench::CompiledScriptProcessor;

// fold breaks the 100000 characters after each 99 and adds a newline, so full lines are 100 bytes:
// 1010 of them and a last piece of 10 characters, 101010 bytes in all. Both sides of the
// comparison run this same text through /bin/sh.
static const char* const program = "head -c 100000 /dev/zero | tr '\\0' 'x' | fold -w 99";

void BM_RunProcessBesideChildProcess (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    CompiledScriptProcessor fixture ("var task = Engine.createBackgroundTask(\"bench\");\n"
                                     "var received = 0;\n"
                                     "function onLog(t, isFinished, data) { if (!isFinished) received += data.length; }\n");
    auto* script = fixture.script;

    // Lets the early exits below report and return in one statement; a null error reports nothing.
    auto finish = [&state] (const char* error)
    {
        if (error != nullptr)
            state.SkipWithError (error);
    };

    if (fixture.error != nullptr)
        return finish (fixture.error);

    {
        // The cast gives null when the script's task is not a background task object, which is
        // tested before the loop. The enclosing block releases the task and the function before
        // the fixture is destroyed.
        ScriptingObjects::ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptingObjects::ScriptBackgroundTask*> (script->getScriptEngine()->evaluate ("task").getObject()));
        const auto logFunction = script->getScriptEngine()->evaluate ("onLog");
        const juce::Array<juce::var> args { "-c", program };

        if (task == nullptr)
            return finish ("no task");

        Clock::duration ours {}, theirs {};

        for (auto _ : state)
        {
            const auto t0 = Clock::now();
            task->runProcess ("/bin/sh", juce::var (args), logFunction);

            // The run is timed up to the end of the task, not just to the return of runProcess().
            // Sleeping for 0 ms gives up the time slice, so the wait adds little of its own.
            while (task->isRunning())
                juce::Thread::sleep (0);

            const auto t1 = Clock::now();

            juce::ChildProcess child;
            child.start (juce::StringArray { "/bin/sh", "-c", program });
            // Reads until the program closes its output, so this side also covers the whole run
            // from start to end.
            const auto output = child.readAllProcessOutput();
            benchmark::DoNotOptimize (output.length());
            const auto t2 = Clock::now();

            ours += t1 - t0;
            theirs += t2 - t1;
        }

        bench::reportBeside (state, ours, theirs, 0);
    }

    finish (nullptr);
}

// The count is fixed, as each iteration starts two shells with their pipelines.
BENCHMARK (BM_RunProcessBesideChildProcess)->Unit (benchmark::kMillisecond)->Iterations (20);

} // namespace kobu::backgroundTaskBench
