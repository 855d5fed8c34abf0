// The state's one script engine between a job and the message thread: each takes the
// script lock for its use, so that the two never run in the engine at once.

#include "multipage/factory/ui/HttpRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::multipage::test
{

TEST (MultipageScriptEngine, JobsAndTheMessageThreadTakeTurnsStress)
{
    State::Ptr state (new State (juce::JSON::parse (R"({"Children": [{"Type": "List"}]})")));
    std::atomic<bool> done { false };

    // The job side: a request whose address is none still runs its code in the shared engine.
    std::thread job ([&]
    {
        for (int i = 0; i < 30; ++i)
        {
            factory::BackgroundTask::WaitJob request (*state, juce::JSON::parse (
                R"({"Source": "none", "Code": "var counter = 0; for (var k = 0; k < 50; ++k) counter += k; function onResponse(s, o) { return ''; };"})"));

            try
            {
                (void) factory::HttpRequest::performTaskStatic (request);
            }
            catch (const juce::Result&)
            {
            }
        }

        done = true;
    });

    int runs = 0;

    while (! done)
    {
        const juce::ScopedLock sl (state->getJavascriptLock());
        auto& engine = state->createJavascriptEngine();
        EXPECT_TRUE (engine.execute ("var mine = []; for (var k = 0; k < 20; ++k) mine.push(k);").wasOk());
        ++runs;
    }

    job.join();
    EXPECT_GT (runs, 0);
    state->shutDown();
}

} // namespace kobu::multipage::test
