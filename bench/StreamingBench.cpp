// Disk streaming with the real loading thread: many voices on synthesized 16-bit WAV files or
// on the samples of a mavo monolith, at pitches from 0.7 to 2, 48 kHz, 512-sample blocks paced
// in real time.
//
// Counters: LateBuffers (voices that ended because their data was late; must be 0),
// AudioShareOfBudget (audio-thread time per block / the 10.67 ms a block lasts),
// LoadingThreadBusy (CPU time of the loading thread / wall time), and for the search
// benchmarks MaxVoicesWithoutLate at the given buffer size. BM_StretchedVoiceCost compares one
// time-stretched voice with one that is not: StretchedToUnstretched is the ratio of their
// audio-thread times per block.

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/loader/StreamingSamplerVoice.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <stdexcept>
#include <time.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int numBenchFiles = 8;
constexpr int benchFileSeconds = 20;

/** Stereo 16-bit WAVs of decaying harmonic tones, written once per run. */
const juce::Array<juce::File>& benchFiles()
{
    static const auto files = []
    {
        juce::Array<juce::File> result;
        auto folder = juce::File::createTempFile ("streaming-bench");
        folder.createDirectory();
        juce::WavAudioFormat wav;
        const int length = (int) benchRate * benchFileSeconds;

        for (int f = 0; f < numBenchFiles; ++f)
        {
            auto file = folder.getChildFile ("tone" + juce::String (f) + ".wav");
            auto stream = file.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), benchRate, 2, 16, {}, 0));
            stream.release();

            juce::AudioBuffer<float> chunk (2, 48000);
            const double frequency = 110.0 * (1.0 + f * 0.25);

            for (int start = 0; start < length; start += chunk.getNumSamples())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < chunk.getNumSamples(); ++i)
                    {
                        const double t = (start + i) / benchRate;
                        double v = 0.0;

                        for (int h = 1; h <= 5; ++h)
                            v += std::sin (2.0 * juce::MathConstants<double>::pi * frequency * h * (1.0 + 0.001 * ch) * t) / h;

                        chunk.setSample (ch, i, (float) (0.3 * std::exp (-std::fmod (t, 4.0)) * v));
                    }

                writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples());
            }

            result.add (file);
        }

        return result;
    }();

    return files;
}

/** The bench tones again, as the samples of one stereo mavo monolith channel file. */
const kobu::MavoMonolithInfo::Ptr& benchMonolith()
{
    static const auto info = []
    {
        kobu::MavoMonolithInfo::Ptr result (new kobu::MavoMonolithInfo());
        const auto file = benchFiles()[0].getSiblingFile ("Tones.ch1");
        file.deleteFile();

        mavo::KobuLosslessAudioFormat format;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), benchRate, 2, 16, {}, 0));
        juce::int64 offset = 0;

        for (const auto& wavFile : benchFiles())
        {
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
            juce::AudioBuffer<float> tone (2, (int) reader->lengthInSamples);
            reader->read (&tone, 0, tone.getNumSamples(), 0, true, true);
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            result->addSample ({ benchRate, tone.getNumSamples(), offset, 0 });
            offset += tone.getNumSamples();
        }

        writer->flush();
        writer.reset();
        result->addChannelFile (file);

        if (const auto opened = result->openReaders(); opened.failed())
            throw std::runtime_error (opened.getErrorMessage().toStdString());

        return result;
    }();

    return info;
}

double threadCpuSeconds (pthread_t thread)
{
    clockid_t id;
    timespec ts {};

    if (pthread_getcpuclockid (thread, &id) != 0 || clock_gettime (id, &ts) != 0)
        return 0.0;

    return (double) ts.tv_sec + ts.tv_nsec * 1.0e-9;
}

struct RunResult
{
    int lateBuffers = 0;
    double audioShare = 0.0;
    double loadingBusy = 0.0;
};

enum class Source { wav, monolith };

/** Plays `numVoices` voices for `seconds`, one block every 10.67 ms of wall time. */
RunResult runStreaming (int numVoices, int bufferSize, double seconds, Source kind = Source::wav)
{
    kobu::StreamingSamplerSoundPool soundPool;
    kobu::SampleThreadPool pool;
    pool.startThread (juce::Thread::Priority::highest);

    std::vector<kobu::StreamingSamplerSound::Ptr> sounds;
    const bool monolith = kind == Source::monolith;

    for (int i = 0; i < benchFiles().size(); ++i)
    {
        if (monolith)
            sounds.push_back (new kobu::StreamingSamplerSound (benchMonolith(), 0, i, &soundPool));
        else
            sounds.push_back (new kobu::StreamingSamplerSound (benchFiles()[i], &soundPool));

        sounds.back()->setPreloadSize (8192);
    }

    // Monolith samples stream as 16-bit data, single files as floats.
    const int workSize = kobu::StreamingSamplerVoice::getWorkBufferSize (benchBlock);
    mavo::MavoSampleBuffer work (! monolith, 2, workSize);
    juce::AudioBuffer<float> conversion (2, workSize);
    juce::AudioBuffer<float> output (2, benchBlock), mix (2, benchBlock);

    std::vector<std::unique_ptr<kobu::StreamingSamplerVoice>> voices;
    juce::Random random (42);

    const auto startVoice = [&] (kobu::StreamingSamplerVoice& v)
    {
        v.setUptimeDelta (0.7 + random.nextDouble() * 1.3);
        v.startNote (60, 1.0f, sounds[(size_t) random.nextInt ((int) sounds.size())].get(), 8192);
    };

    for (int i = 0; i < numVoices; ++i)
    {
        voices.push_back (std::make_unique<kobu::StreamingSamplerVoice> (&pool));
        auto& v = *voices.back();
        v.setCurrentPlaybackSampleRate (benchRate);
        v.setWorkBuffers (&work, &conversion);
        v.setLoaderBufferSize (bufferSize);
        v.getLoader().setMinimumBufferSize (8 * benchBlock);
        v.getLoader().setStreamingBufferDataType (! monolith);
        startVoice (v);
    }

    RunResult result;
    const double blockSeconds = benchBlock / benchRate;
    const int numBlocks = (int) (seconds / blockSeconds);
    const auto loadingThread = (pthread_t) pool.getThreadId();
    const double cpuStart = threadCpuSeconds (loadingThread);
    const auto wallStart = std::chrono::steady_clock::now();
    double audioSeconds = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto t0 = std::chrono::steady_clock::now();
        mix.clear();

        for (auto& v : voices)
        {
            if (! v->isActive())
                startVoice (*v);

            const double advance = v->getUptimeDelta() * benchBlock;
            const double after = v->getVoiceUptime() + advance;
            v->setBlockAdvance (advance);
            v->renderNextBlock (output, 0, benchBlock);

            // Ended without reaching the end of its sample: its buffer came too late.
            if (! v->isActive() && after < (double) benchRate * benchFileSeconds)
                ++result.lateBuffers;

            for (int ch = 0; ch < 2; ++ch)
                mix.addFrom (ch, 0, output, ch, 0, benchBlock);
        }

        const auto t1 = std::chrono::steady_clock::now();
        audioSeconds += std::chrono::duration<double> (t1 - t0).count();
        benchmark::DoNotOptimize (mix.getSample (0, 0));

        std::this_thread::sleep_until (wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                                       std::chrono::duration<double> ((block + 1) * blockSeconds)));
    }

    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    result.audioShare = audioSeconds / numBlocks / blockSeconds;
    result.loadingBusy = (threadCpuSeconds (loadingThread) - cpuStart) / wall;

    for (auto& v : voices)
        v->resetVoice();

    pool.stop (10000);
    return result;
}

/** Arguments: buffer size, seconds, and 1 for the monolith's samples instead of the WAVs. */
void BM_Streaming256Voices (benchmark::State& state)
{
    const auto kind = state.range (2) != 0 ? Source::monolith : Source::wav;

    if (kind == Source::monolith)
        benchMonolith();
    else
        benchFiles();

    RunResult r;

    for (auto _ : state)
        r = runStreaming (256, (int) state.range (0), (double) state.range (1), kind);

    state.counters["LateBuffers"] = r.lateBuffers;
    state.counters["AudioShareOfBudget"] = r.audioShare;
    state.counters["LoadingThreadBusy"] = r.loadingBusy;
}

BENCHMARK (BM_Streaming256Voices)->Args ({ 4096, 20, 0 })->Args ({ 8192, 20, 0 })->Args ({ 4096, 20, 1 })->Args ({ 8192, 20, 1 })
    ->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

/** The most voices (in steps of 64) that play 5 s without a late buffer. */
void BM_StreamingMaxVoices (benchmark::State& state)
{
    benchFiles();
    int best = 0;

    for (auto _ : state)
    {
        for (int voices = 256; voices <= 2048; voices += 64)
        {
            const auto r = runStreaming (voices, (int) state.range (0), 5.0);

            if (r.lateBuffers > 0 || r.audioShare >= 1.0)
                break;

            best = voices;
        }
    }

    state.counters["MaxVoicesWithoutLate"] = best;
}

BENCHMARK (BM_StreamingMaxVoices)->Arg (4096)->Arg (8192)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

/** The audio-thread time of one voice per 512-sample block, stretched (at the time ratio
    range(0) / 1000) and not, on a sound held in memory, both at the pitch 1.25.
*/
void BM_StretchedVoiceCost (benchmark::State& state)
{
    const double stretchRatio = (double) state.range (0) / 1000.0;
    kobu::StreamingSamplerSoundPool soundPool;
    kobu::StreamingSamplerSound::Ptr sound (new kobu::StreamingSamplerSound (benchFiles()[0], &soundPool));
    sound->setPreloadSize (-1);

    const int workSize = kobu::StreamingSamplerVoice::getWorkBufferSize (benchBlock);
    mavo::MavoSampleBuffer work (true, 2, workSize);
    juce::AudioBuffer<float> conversion (2, workSize);
    juce::AudioBuffer<float> stretch (2, kobu::StreamingSamplerVoice::getStretchBufferSize (benchBlock));
    juce::AudioBuffer<float> output (2, benchBlock);

    kobu::StreamingSamplerVoice voice (nullptr);
    voice.setCurrentPlaybackSampleRate (benchRate);
    voice.setWorkBuffers (&work, &conversion);
    voice.setStretchBuffer (&stretch);

    // Seconds per block over `numBlocks` blocks of a note started afresh.
    const auto timeBlocks = [&] (bool stretched, int numBlocks)
    {
        voice.setTimeStretchEnabled (stretched);

        if (stretched)
        {
            voice.prepareTimeStretch (2, benchRate);
            voice.setStretchRatio (stretchRatio);
            voice.setStretchPrepareMode (kobu::StreamingSamplerVoice::preparedInAudioThread);
        }

        voice.setUptimeDelta (1.25);
        voice.startNote (60, 1.0f, sound.get(), 8192);

        // The note's first block holds the pre-roll: not counted.
        voice.setBlockAdvance (voice.getUptimeDelta() * benchBlock);
        voice.renderNextBlock (output, 0, benchBlock);

        double seconds = 0.0;

        for (int i = 0; i < numBlocks && voice.isActive(); ++i)
        {
            voice.setBlockAdvance (voice.getUptimeDelta() * benchBlock);
            const auto t0 = std::chrono::steady_clock::now();
            voice.renderNextBlock (output, 0, benchBlock);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize (output.getSample (0, 0));
        }

        voice.resetVoice();
        return seconds / numBlocks;
    };

    double plain = 0.0, stretched = 0.0;

    for (auto _ : state)
    {
        plain = timeBlocks (false, 200);
        stretched = timeBlocks (true, 200);
    }

    state.counters["UnstretchedSecondsPerBlock"] = plain;
    state.counters["StretchedSecondsPerBlock"] = stretched;
    state.counters["StretchedToUnstretched"] = plain > 0.0 ? stretched / plain : 0.0;
    state.counters["StretchedShareOfBudget"] = stretched / (benchBlock / benchRate);
}

BENCHMARK (BM_StretchedVoiceCost)->Arg (500)->Arg (1000)->Arg (2000)->Iterations (3)->Unit (benchmark::kMillisecond);

} // namespace
