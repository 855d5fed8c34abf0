// Script DSP modules: processing two 512-sample buffers at 48 kHz through a script's module
// handle (DspInstance::processBlock, with its lock, sample cleaning and buffer checks) beside
// the same module's own processBlock called directly; and the Biquad module beside two
// juce::IIRFilter objects with the same coefficients. Each loop times both sides, reports ours
// over the other as "ratio", and counts the heap calls of both ("allocations", which must
// stay 0).

#include "BesideCounters.h"

#include "scripting/dsp/DspFactoryRegistry.h"
#include "scripting/dsp/DspInstance.h"
#include "scripting/dsp/modules/Biquad.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kobu::bench::scriptdsp
{

// One block lasts 512 / 48000 s, about 10.7 ms of audio, which gives a scale for the measured
// times.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Values lie from -0.25 up to, but not including, 0.25. The generator is passed by reference and
// moves on, so each call yields new noise.
void fillNoise (std::vector<float>& samples, juce::Random& random)
{
    for (auto& s : samples)
        s = random.nextFloat() * 0.5f - 0.25f;
}

// Setting every module through this one function keeps the compared filters equal. Each caller
// runs prepareToPlay first.
void setUpPeakFilter (kobu::DspBaseObject& m)
{
    using kobu::ScriptingDsp::Biquad;
    m.setParameter (Biquad::Mode, 4.0f);
    m.setParameter (Biquad::Gain, 2.0f);
    m.setParameter (Biquad::Q, 0.7f);
    m.setParameter (Biquad::Frequency, 1200.0f);
}

void DspInstanceProcessBlockBesideTheModule (benchmark::State& state)
{
    auto registry = kobu::DspFactoryRegistry::acquire();
    auto factory = registry->load ("core", {});
    const auto handle = factory->createModule ("biquad");
    auto* instance = dynamic_cast<kobu::DspInstance*> (handle.getObject());

    // The cast gives null if the handle holds some other type, and the module is dereferenced
    // during setup, so both are tested before use.
    if (instance == nullptr || instance->getModule() == nullptr)
    {
        state.SkipWithError ("no biquad module");
        return;
    }

    instance->prepareToPlay (sampleRate, blockSize);
    setUpPeakFilter (*instance->getModule());

    juce::VariantBuffer::Ptr left (new juce::VariantBuffer (blockSize)), right (new juce::VariantBuffer (blockSize));
    // The argument is built once, because making the array allocates and would otherwise show up
    // in the counted part. It refers to the same two buffers that the loop refills.
    const juce::var data (juce::Array<juce::var> { juce::var (left.get()), juce::var (right.get()) });

    kobu::ScriptingDsp::Biquad direct;
    direct.prepareToPlay (sampleRate, blockSize);
    setUpPeakFilter (direct);

    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    // These pointers stay valid because the loop overwrites the vectors' contents but never
    // resizes them.
    float* channels[] = { l.data(), r.data() };
    juce::Random random (1);

    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        // Processing overwrites its input, so both sides get the same fresh noise each round;
        // without this, the filter would be fed its own output. Pausing keeps the refill out of
        // the library's time.
        state.PauseTiming();
        fillNoise (l, random);
        std::copy (l.begin(), l.end(), left->getBuffer().getWritePointer (0));
        fillNoise (r, random);
        std::copy (r.begin(), r.end(), right->getBuffer().getWritePointer (0));
        state.ResumeTiming();

        timer.time ([&] { instance->processBlock (data); },
                    [&] { direct.processBlock (channels, 2, blockSize); });

        benchmark::DoNotOptimize (l.data());
    }

    timer.report (state);
}

void BiquadBesideJuceIIRFilter (benchmark::State& state)
{
    kobu::ScriptingDsp::Biquad biquad;
    biquad.prepareToPlay (sampleRate, blockSize);
    setUpPeakFilter (biquad);

    // A juce::IIRFilter keeps the state of a single signal, so each channel needs its own. The
    // coefficients are read only after the module has been set up.
    juce::IIRFilter juceLeft, juceRight;
    juceLeft.setCoefficients (biquad.getCoefficients());
    juceRight.setCoefficients (biquad.getCoefficients());

    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize), jl ((size_t) blockSize), jr ((size_t) blockSize);
    float* channels[] = { l.data(), r.data() };
    juce::Random random (2);

    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        state.PauseTiming();
        fillNoise (l, random);
        fillNoise (r, random);
        // The copies are taken before either side runs, as the module works in place on l and r.
        jl = l;
        jr = r;
        state.ResumeTiming();

        timer.time ([&] { biquad.processBlock (channels, 2, blockSize); },
                    [&]
                    {
                        juceLeft.processSamples (jl.data(), blockSize);
                        juceRight.processSamples (jr.data(), blockSize);
                    });

        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (jl.data());
    }

    timer.report (state);
}

} // namespace kobu::bench::scriptdsp

// No unit is set, so the library prints these times in nanoseconds.
BENCHMARK (kobu::bench::scriptdsp::DspInstanceProcessBlockBesideTheModule);
BENCHMARK (kobu::bench::scriptdsp::BiquadBesideJuceIIRFilter);
