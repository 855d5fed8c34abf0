// One sampler voice with gain, pitch and low-pass envelope tables beside the same voice
// without tables: 512-sample blocks at 48 kHz of a sample held in memory, the note restarted
// whenever it ends. "ratio" is the cost of the voice with tables over the one without;
// "allocations" must stay 0: this is the audio thread's work.

#include "BesideCounters.h"

#include "update/events/KobuEventBuffer.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "complexdata/Table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace kobu::samplerEnvelopeBench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int sampleSeconds = 4;

/** A mono 48 kHz WAV of a decaying tone, written once per run. */
juce::File benchSampleFile()
{
    static const auto file = []
    {
        auto f = juce::File::createTempFile ("sampler-envelope-bench.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), sampleRate, 1, 32, {}, 0));
        const int length = (int) sampleRate * sampleSeconds;
        juce::AudioBuffer<float> buffer (1, length);

        for (int i = 0; i < length; ++i)
        {
            const double t = (double) i / sampleRate;
            buffer.setSample (0, i, (float) (0.5 * std::exp (-t) * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
        }

        writer->writeFromAudioSampleBuffer (buffer, 0, length);
        return f;
    }();

    return file;
}

/** A curve that rises over the sample, as text. */
juce::String risingCurve()
{
    SampleLookupTable t;
    const Table::GraphPoint points[] = { { 0.0f, 0.3f, 0.5f }, { 1.0f, 0.8f, 0.3f } };
    t.setGraphPoints (points, 2, juce::dontSendNotification);
    return t.exportData();
}

/** A sampler with one voice playing the bench sample, with or without the three tables. */
struct OneVoiceSampler
{
    OneVoiceSampler (MainController& mc, bool withTables)
        : sampler (&mc, withTables ? "WithTables" : "Plain", 1)
    {
        sampler.addDefaultEnvelope();
        sampler.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        sampler.setAttribute (ModulatorSampler::PreloadSize, -1.0f, dispatch::dontDispatch);
        sampler.prepareToPlay (sampleRate, blockSize);

        auto* chain = sampler.getGainChain();

        for (int i = 0; i < chain->getNumChildProcessors(); ++i)
            if (auto* e = dynamic_cast<SimpleEnvelope*> (chain->getChildProcessor (i)))
                e->setAttribute (SimpleEnvelope::Attack, 0.0f, dispatch::dontDispatch);

        juce::ValueTree sample ("sample");
        sample.setProperty ("FileName", benchSampleFile().getFullPathName(), nullptr);
        sample.setProperty ("LoKey", 0, nullptr);
        sample.setProperty ("HiKey", 127, nullptr);
        sample.setProperty ("Root", 60, nullptr);
        sample.setProperty ("LoVel", 0, nullptr);
        sample.setProperty ("HiVel", 127, nullptr);
        sample.setProperty ("RRGroup", 1, nullptr);

        if (withTables)
            for (const auto* id : { "GainTable", "PitchTable", "LowPassTable" })
                sample.setProperty (id, risingCurve(), nullptr);

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Bench", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        map.appendChild (sample, nullptr);
        sampler.getSampleMap()->loadFromTree (map);
    }

    /** One block; a note starts whenever none sounds. */
    void render (juce::AudioBuffer<float>& out)
    {
        events.clear();

        if (sampler.getNumActiveVoices() == 0)
        {
            KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
            on.setEventId (++eventId);
            events.addEvent (on);
        }

        out.clear();
        sampler.renderWithModulators (out, events);
    }

    ModulatorSampler sampler;
    KobuEventBuffer events;
    uint16_t eventId = 0;
};

void BM_SamplerVoiceWithEnvelopeTables (benchmark::State& state)
{
    MainController mc;
    OneVoiceSampler withTables (mc, true);
    OneVoiceSampler plain (mc, false);

    if (withTables.sampler.getNumSamplerSounds() != 1 || plain.sampler.getNumSamplerSounds() != 1
        || withTables.sampler.getEnvelopeFilters() == nullptr)
    {
        state.SkipWithError ("the bench sample map did not load");
        return;
    }

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);

    // The first blocks start the notes; every later one must not allocate.
    withTables.render (a);
    plain.render (b);

    using Clock = std::chrono::steady_clock;
    Clock::duration ours {}, theirs {};
    int64_t allocations = 0;

    for (auto _ : state)
    {
        test::ScopedAllocationCounter counter;

        auto t = Clock::now();
        withTables.render (a);
        auto next = Clock::now();
        ours += next - t;

        plain.render (b);
        theirs += Clock::now() - next;

        allocations += counter.getCount();
        mc.advanceUptime ((double) blockSize / sampleRate);
        benchmark::DoNotOptimize (a.getReadPointer (0)[blockSize - 1]);
        benchmark::DoNotOptimize (b.getReadPointer (0)[blockSize - 1]);
    }

    bench::reportBeside (state, ours, theirs, allocations);
}

BENCHMARK (BM_SamplerVoiceWithEnvelopeTables)->Unit (benchmark::kMicrosecond);

} // namespace kobu::samplerEnvelopeBench
