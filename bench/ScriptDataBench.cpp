// Script data beside the plain ways of doing the same work, each pair in one loop (the
// "ratio" counter is our time over the other's):
// - the running median (window 31, 10^6 samples) beside a std::nth_element per window;
// - the script FFT's process() of 10 s of mono (N = 2048, overlap 0.5, a magnitude function
//   that does nothing) beside the same windowed frames through juce::dsp::FFT;
// - sorting 10^4 fixed-layout records by one member beside std::sort of a struct array.
// Each pair must agree on its result, or the benchmark stops with an error.

#include "BesideCounters.h"

#include "nodegraph/dsp/FallbackMedianFilter.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/objects/fixobj/Factory.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// The fixed seed gives the same signal in every run of the same build, so results can be compared
// between runs. Values lie from -1 up to, but not including, 1.
std::vector<float> randomSignal (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> v ((size_t) n);

    for (auto& x : v)
        x = d (random);

    return v;
}

void BM_MedianFilterBesideNthElement (benchmark::State& state)
{
    // The window length is odd, so w / 2 = 15 is its exact middle, with 15 values on either side.
    constexpr int n = 1000000, w = 31;
    const auto input = randomSignal (n, 1);
    std::vector<float> ours ((size_t) n), theirs ((size_t) n), window ((size_t) w);
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            // The filter is built inside the timed part, so its construction counts as our time
            // and each round starts without state from the last one.
            kobu::FallbackMedianFilter filter (w, n);
            filter.process (input.data(), ours.data());
        },
        [&]
        {
            for (int k = 0; k < n; ++k)
            {
                for (int j = 0; j < w; ++j)
                {
                    // The window is centred on k, and places outside the signal count as 0. For k
                    // = 0, i runs from -15 to 15, which gives 15 zeros and 16 samples; the end of
                    // the signal mirrors this.
                    const auto i = k - w / 2 + j;
                    window[(size_t) j] = i >= 0 && i < n ? input[(size_t) i] : 0.0f;
                }

                // nth_element only puts the middle value in its sorted place and shuffles the
                // others, so the window has to be refilled completely for the next k.
                std::nth_element (window.begin(), window.begin() + w / 2, window.end());
                theirs[(size_t) k] = window[(size_t) (w / 2)];
            }
        });

        // Exact comparison of floats works here because a median of an odd window is one of its
        // values and no arithmetic rounds it.
        if (ours != theirs)
        {
            state.SkipWithError ("the medians differ");
            return;
        }
    }

    timer.report (state);
}

/** A script module outside a module tree, whose engine runs the FFT's function. */
struct ScriptDataBenchProcessor : public kobu::JavascriptProcessor,
                              public kobu::ProcessorWithScriptingContent
{
    ScriptDataBenchProcessor() : JavascriptProcessor (nullptr), ProcessorWithScriptingContent (nullptr) {}
    int getOnControlCallbackIndex() const override { return 0; }
    kobu::KobuJavascriptEngine& makeEngine() { return createScriptEngine(); }
};

// Our side includes a call into the script for every frame. What the two sides must agree on is
// the number of frames, not the spectra.
void BM_ScriptFFTProcessBesideJuceFFT (benchmark::State& state)
{
    // The hop is 2048 * (1 - 0.5) = 1024 and has to follow the overlap and size written in the
    // script text below. Offsets run from 0 to 440320 in steps of 1024, which makes 431 frames.
    constexpr int n = 2048, numSamples = 441000, hop = 1024;

    ScriptDataBenchProcessor processor;
    auto& engine = processor.makeEngine();
    juce::ReferenceCountedObjectPtr<kobu::ScriptingObjects::ScriptFFT> fft (new kobu::ScriptingObjects::ScriptFFT (&processor));
    // The object must be a property of the root before the setup code runs, since that code refers
    // to it by this name.
    engine.getRootObject()->setProperty ("fft", juce::var (fft.get()));

    juce::VariantBuffer::Ptr signal (new juce::VariantBuffer (numSamples));
    const auto samples = randomSignal (numSamples, 2);
    std::copy (samples.begin(), samples.end(), signal->getWritePointer());

    // The function counts the frames: both sides do 431.
    if (engine.execute ("var frames = 0; fft.setMagnitudeFunction(function(m, o) { frames++; }, false); fft.setWindowType(fft.Hann);"
                        "fft.setOverlap(0.5); fft.prepare(2048, 1);").failed())
    {
        state.SkipWithError ("the FFT could not be set up");
        return;
    }

    // The argument is the order, not the size: 2^11 = 2048 points. The work buffer is twice that
    // long because the transform writes complex pairs in place.
    juce::dsp::FFT juceFFT (11);
    std::vector<float> window ((size_t) n, 1.0f), work ((size_t) (2 * n)), magnitudes ((size_t) n);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) n, juce::dsp::WindowingFunction<float>::hann, false);
    kobu::bench::BesideTimer timer;
    float lastOurs = 0.0f, lastTheirs = 0.0f;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            // The script's counter outlives a round. Without this reset the second round would
            // report 862 frames against 431.
            engine.getRootObject()->setProperty ("frames", 0);
            fft->process (juce::var (signal.get()));
            lastOurs = (float) (int) engine.getRootObject()->getProperty ("frames");
        },
        [&]
        {
            int frames = 0;

            for (int offset = 0; offset < numSamples; offset += hop, ++frames)
            {
                const auto num = std::min (n, numSamples - offset);
                // Clears the previous frame's spectrum and pads short frames with zeros: the last
                // one starts at 440320 and has only 680 samples left.
                std::fill (work.begin(), work.end(), 0.0f);
                std::copy (samples.begin() + offset, samples.begin() + offset + num, work.begin());
                juce::FloatVectorOperations::multiply (work.data(), window.data(), n);
                // Passing false asks for the negative frequencies too, so all 2048 bins that the
                // next loop reads are filled.
                juceFFT.performRealOnlyForwardTransform (work.data(), false);

                for (int i = 0; i < n; ++i)
                    magnitudes[(size_t) i] = std::hypot (work[(size_t) (2 * i)], work[(size_t) (2 * i + 1)]);
            }

            lastTheirs = (float) frames;
        });

        if (lastOurs != lastTheirs)
        {
            state.SkipWithError ("the frame counts differ");
            return;
        }
    }

    timer.report (state);
}

void BM_RecordSortBesideStdSort (benchmark::State& state)
{
    constexpr int n = 10000;
    const juce::ReferenceCountedObjectPtr<kobu::fixobj::Factory> factory (
        new kobu::fixobj::Factory (nullptr, juce::JSON::parse ("{\"v\": 0, \"w\": 0.0}")));
    factory->setCompareFunction ("v");

    // The var holds the reference that keeps the array alive; the pointer below is only a view
    // into it.
    auto arrayValue = factory->createArray (n, false);
    auto* array = dynamic_cast<kobu::fixobj::Array*> (arrayValue.getObject());

    struct Plain { int v; float w; };
    std::vector<Plain> plain ((size_t) n);
    std::mt19937 random (3);
    std::vector<int> values ((size_t) n);

    // Values lie between 0 and 99999, so duplicates can occur. Equal keys may end up in a
    // different order on each side, which the check does not notice because it compares only the
    // key.
    for (auto& v : values)
        v = (int) (random() % 100000);

    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        // Both sides sort in place, so the unsorted values are written back before each round,
        // outside the timed part; otherwise later rounds would sort data that is already in order.
        for (int i = 0; i < n; ++i)
        {
            array->getElement (i)->getMember ("v")->setValue (values[(size_t) i]);
            plain[(size_t) i] = { values[(size_t) i], 0.0f };
        }

        timer.time ([&] { array->sort(); },
                    [&] { std::sort (plain.begin(), plain.end(), [] (const Plain& a, const Plain& b) { return a.v < b.v; }); });

        // Only the record in the middle, index 5000, is compared.
        if ((int) array->getElement (n / 2)->getMemberValue ("v") != plain[(size_t) (n / 2)].v)
        {
            state.SkipWithError ("the orders differ");
            return;
        }
    }

    timer.report (state);
}

} // namespace

// The fixed counts replace the library's own choice of iterations, so these averages come from 3,
// 5 and 20 rounds.
BENCHMARK (BM_MedianFilterBesideNthElement)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ScriptFFTProcessBesideJuceFFT)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_RecordSortBesideStdSort)->Unit (benchmark::kMillisecond)->Iterations (20);
