// The host setting the interface's parameters on its audio thread: 64 calls of setValue() per
// block on scripted control parameters, beside as many calls on juce::AudioParameterFloat.

#include "BesideCounters.h"

#include "frontend/ScriptedParameterTestHelpers.h"

#include <benchmark/benchmark.h>

namespace kobu::bench
{

static void BM_ScriptedParameterSetValue64BesideJuceFloat (benchmark::State& state)
{
    auto fp = test::makeProcessor (test::scriptedParameterTest::makeTree());

    ScriptedControlAudioParameter* ours[] = { &test::scriptedParameterTest::findParameter (*fp, "Freq"),
                                                    &test::scriptedParameterTest::findParameter (*fp, "Amount"),
                                                    &test::scriptedParameterTest::findParameter (*fp, "Switch") };

    juce::AudioParameterFloat theirs[] = { { juce::ParameterID ("a", 1), "A", { 20.0f, 20000.0f, 0.0f, 0.2f }, 1000.0f },
                                           { juce::ParameterID ("b", 1), "B", { 0.0f, 10.0f, 1.0f }, 0.0f },
                                           { juce::ParameterID ("c", 1), "C", { 0.0f, 1.0f, 1.0f }, 0.0f } };

    // This thread renders, as a host's audio thread does.
    const auto thisThread = juce::Thread::getCurrentThreadId();
    fp->getEngineLocks().addAudioThread (thisThread);

    BesideTimer timer;
    int block = 0;

    for (auto _ : state)
    {
        ++block;

        timer.time ([&]
        {
            for (int i = 0; i < 64; ++i)
                ours[i % 3]->setValue ((float) ((block + i) % 97) / 96.0f);
        },
        [&]
        {
            for (int i = 0; i < 64; ++i)
                static_cast<juce::AudioProcessorParameter&> (theirs[i % 3]).setValue ((float) ((block + i) % 97) / 96.0f);
        });

        benchmark::DoNotOptimize (theirs[0].get());
    }

    timer.report (state);
    fp->getEngineLocks().removeAudioThread (thisThread);
}

} // namespace kobu::bench

BENCHMARK (kobu::bench::BM_ScriptedParameterSetValue64BesideJuceFloat);
