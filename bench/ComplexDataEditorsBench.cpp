// The complex-data editors beside JUCE doing the same drawing work, in one run:
//
// - BM_ThumbnailWaveform_BesideJuceAudioThumbnail: the outline of 10 minutes of stereo at
//   44.1 kHz for 1,000 pixels (KobuAudioThumbnail::createOutline of both channels with the
//   default options, fitted and filled into an image) beside juce::AudioThumbnail given the same buffer (reset, addBlock,
//   drawChannels into the same image);
// - BM_ThumbnailSpectrogram: the spectrogram of the same material, ours alone (JUCE has none);
// - BM_FilterCurve_BesideJuceMagnitudes: the curve of four bands at 1,000 pixels
//   (FilterGraph::refreshFilterPath) beside juce::dsp::IIR::Coefficients::
//   getMagnitudeForFrequencyArray for the four bands at the same 1,000 frequencies and the
//   same path.
//
// Counters: "oursNs", "besideNs", "ratio" (ours over JUCE's time).
//
//   build/bench/kobu_benchmarks --benchmark_filter='Thumbnail|FilterCurve'

#include "complexdata/FilterDataObject.h"
#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/KobuAudioThumbnail.h"

#include "BesideCounters.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace kobu::bench
{

namespace
{
    // Built on the first call and kept until the program ends: 26,460,000 floats per channel,
    // about 212 MB for both. The second channel's sine has twice the frequency of the first, and
    // the fixed seed repeats the same noise in each run.
    const juce::AudioSampleBuffer& tenMinutesOfStereo()
    {
        static const juce::AudioSampleBuffer buffer = []
        {
            juce::AudioSampleBuffer b (2, 44100 * 600);
            juce::Random random (3);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, 0.5f * std::sin ((float) i * 0.01f * (1.0f + (float) ch)) + 0.1f * (random.nextFloat() - 0.5f));

            return b;
        }();

        return buffer;
    }

    // Stands in for a filter module: it hands one fixed set of coefficients, as a single stage, to
    // whoever asks through fillCoefficientData().
    struct BandFilter : public FilterDataObject::Broadcaster
    {
        explicit BandFilter (juce::IIRCoefficients c) : coefficients (c) {}

        bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override
        {
            d.coefficients = coefficients;
            d.numStages = 1;
            return true;
        }

        juce::IIRCoefficients coefficients;
    };
} // namespace

static void BM_ThumbnailWaveform_BesideJuceAudioThumbnail (benchmark::State& state)
{
    // Fetched ahead of the loop, so the synthesis of the material is not timed.
    const auto& material = tenMinutesOfStereo();
    const int n = material.getNumSamples();
    constexpr int width = 1000, height = 200;

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache (1);
    // Keeps one minimum and maximum per 512 samples, far finer than the 26,460 samples that fall
    // on one of the 1,000 pixels.
    juce::AudioThumbnail theirs (512, formats, cache);

    std::chrono::steady_clock::duration oursTime {}, theirsTime {};

    for (auto _ : state)
    {
        // Created before the first clock reading, so it counts for neither side. Both sides draw
        // through it into the same image.
        juce::Graphics g (image);
        const auto start = std::chrono::steady_clock::now();

        for (int ch = 0; ch < 2; ++ch)
        {
            // The default options: 26,460 samples a step, the mirrored shape.
            auto p = KobuAudioThumbnail::createOutline (material.getReadPointer (ch), n, (float) width);
            const auto lane = KobuAudioThumbnail::getLaneBounds ({ 0, 0, width, height }, 2, ch).toFloat();
            KobuAudioThumbnail::fitOutlineToArea (p, material.getReadPointer (ch), n, lane);
            // The fill belongs to our time because drawChannels() paints as well as reads.
            g.fillPath (p);
        }

        const auto middle = std::chrono::steady_clock::now();

        // Throws away the levels of the previous pass. Without it, JUCE would just redraw a
        // finished thumbnail while our side scans the samples afresh.
        theirs.reset (2, 44100.0, n);
        theirs.addBlock (0, material, 0, n);
        theirs.drawChannels (g, { 0, 0, width, height }, 0.0, theirs.getTotalLength(), 1.0f);

        const auto end = std::chrono::steady_clock::now();
        oursTime += middle - start;
        theirsTime += end - middle;
    }

    reportBeside (state, oursTime, theirsTime, 0);
}
BENCHMARK (BM_ThumbnailWaveform_BesideJuceAudioThumbnail)->Unit (benchmark::kMillisecond);

static void BM_ThumbnailSpectrogram (benchmark::State& state)
{
    KobuAudioThumbnail holder;
    const auto& material = tenMinutesOfStereo();

    for (auto _ : state)
    {
        // A new object in each pass, so no result can carry over from the one before.
        Spectrum2D spectrum (&holder, material);
        spectrum.parameters = holder.getParameters();
        benchmark::DoNotOptimize (spectrum.createSpectrumImage (spectrum.createSpectrumBuffer()));
    }
}
// Fixed at two passes, in place of letting the library choose how often to repeat this long job.
BENCHMARK (BM_ThumbnailSpectrogram)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_FilterCurve_BesideJuceMagnitudes (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    constexpr int width = 1000, height = 300;

    // The last argument of each band is a linear gain factor: 2.0 lifts by about 6 dB and 0.5 cuts
    // by about 6 dB.
    const juce::IIRCoefficients bands[] = {
        juce::IIRCoefficients::makeLowShelf (rate, 100.0, 0.7, 2.0f),
        juce::IIRCoefficients::makePeakFilter (rate, 800.0, 1.0, 0.5f),
        juce::IIRCoefficients::makePeakFilter (rate, 3000.0, 2.0, 1.5f),
        juce::IIRCoefficients::makeHighShelf (rate, 9000.0, 0.7, 0.7f),
    };

    FilterDataObject::Ptr data (new FilterDataObject());
    data->setSampleRate (rate);
    // The pointers keep each BandFilter at one address while the vector grows. Declared after
    // "data", the filters are destroyed before it, and the graph goes before both.
    std::vector<std::unique_ptr<BandFilter>> filters;

    for (const auto& b : bands)
    {
        filters.push_back (std::make_unique<BandFilter> (b));
        filters.back()->attachToData (data.get());
    }

    FilterGraph graph;
    graph.setSize (width, height);
    graph.setComplexDataUIBase (data.get());
    // Sent synchronously, so the event has been handled before the loop starts.
    data->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync, true);

    std::vector<juce::dsp::IIR::Coefficients<double>::Ptr> theirs;

    // juce::IIRCoefficients holds five values, b0, b1, b2, a1 and a2, already divided by a0. The
    // dsp class expects six with a0 in fourth place, hence the 1.0 between them.
    for (const auto& b : bands)
        theirs.push_back (new juce::dsp::IIR::Coefficients<double> (b.coefficients[0], b.coefficients[1], b.coefficients[2],
                                                                     1.0, b.coefficients[3], b.coefficients[4]));

    std::vector<double> frequencies ((size_t) width), magnitudes ((size_t) width), product ((size_t) width);

    // Taken from the graph's own scale, so that both sides evaluate the same points; worked out
    // once, outside the timed part.
    for (int x = 0; x < width; ++x)
        frequencies[(size_t) x] = (double) graph.xToFreq ((float) x);

    std::chrono::steady_clock::duration oursTime {}, theirsTime {};

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        graph.refreshFilterPath();
        // Reading the bounds makes the path count as used; the JUCE side does the same with its
        // own path.
        benchmark::DoNotOptimize (graph.getFilterPath().getBounds());
        const auto middle = std::chrono::steady_clock::now();

        // The bands act in series, so their magnitudes multiply and the product has to start at
        // 1.0 in each pass. A band at 2.0 and one at 0.5 cancel to 1.0, which is 0 dB.
        std::fill (product.begin(), product.end(), 1.0);

        for (auto& c : theirs)
        {
            // Overwrites "magnitudes" for each band, so the values are multiplied into "product"
            // before the next call.
            c->getMagnitudeForFrequencyArray (frequencies.data(), magnitudes.data(), (size_t) width, rate);

            for (size_t i = 0; i < product.size(); ++i)
                product[i] *= magnitudes[i];
        }

        juce::Path p;
        p.startNewSubPath (0.0f, (float) height);

        // Turns the gain into decibels and then into a height, held between 0 and 300 so the curve
        // stays inside the graph.
        for (int x = 0; x < width; ++x)
            p.lineTo ((float) x, juce::jlimit (0.0f, (float) height, graph.gainToY (juce::Decibels::gainToDecibels ((float) product[(size_t) x]))));

        p.closeSubPath();
        benchmark::DoNotOptimize (p.getBounds());

        const auto end = std::chrono::steady_clock::now();
        oursTime += middle - start;
        theirsTime += end - middle;
    }

    reportBeside (state, oursTime, theirsTime, 0);
}
BENCHMARK (BM_FilterCurve_BesideJuceMagnitudes);

} // namespace kobu::bench
