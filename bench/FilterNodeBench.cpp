// The filter nodes on a stereo block of 512 samples of noise at 48 kHz, 1 kHz cutoff, Q 1, each
// beside the JUCE filter most like it, timed in the same loop: "ratio" is the node's time over
// JUCE's. Each pair runs once by block (the node's block call, JUCE's process on an AudioBlock)
// and once by frame (the node's two-channel frame call, JUCE's processSample per channel).
//   one_pole        juce::dsp::IIR::Filter, first-order low pass
//   svf             juce::dsp::StateVariableTPTFilter, low pass
//   svf_eq          juce::dsp::IIR::Filter, peak +6 dB
//   biquad          juce::dsp::IIR::Filter, low pass
//   ladder, moog    juce::dsp::LadderFilter, 24 dB low pass
//   ring_mod        juce::dsp::StateVariableTPTFilter, low pass (no JUCE ring modulator)
//   allpass         juce::dsp::IIR::Filter, allpass (one stage beside the phaser's six)
//   linkwitzriley   juce::dsp::LinkwitzRileyFilter, low pass
// The "allocations" counter must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/filters/FilterNodeBase.h"
#include "nodegraph/filters/FilterSubTypes.h"
#include "BesideCounters.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <random>

namespace vantra::filterNodeBench
{

// Pairs each node filter with a JUCE filter behind two wrappers that share one shape: a
// constructor that configures and prepares, then processBlock and processFrames working in place
// on a stereo buffer. Because both sides offer the same two calls, runBeside can time any pairing
// as a template without knowing the filter types. The benchmark functions build the two sides, and
// the registrations at the end choose between block and frame. Filter state is set up once before
// the loop and runs on from one iteration to the next.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr double cutoff = 1000.0;

//==============================================================================
/** JUCE's side: a processor of juce::dsp that takes a ProcessSpec and filters per sample. */
template <class P>
struct JuceSide
{
    // The setup callable receives the processor before it is prepared, so it may only store
    // settings. JUCE's prepare then recomputes the coefficients from them at 48 kHz, replacing
    // those worked out at the processor's default rate.
    template <class Setup>
    explicit JuceSide (Setup&& setup)
    {
        setup (processor);
        // The channel count of 2 sizes the per-channel state. Without it processSample (1, ...) in
        // processFrames would index state that does not exist.
        processor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        processor.reset();
    }

    void processBlock (juce::AudioBuffer<float>& b)
    {
        // An AudioBlock only points at the buffer's samples, and the replacing context uses it as
        // both input and output, so no audio is copied here.
        juce::dsp::AudioBlock<float> block (b);
        processor.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    void processFrames (juce::AudioBuffer<float>& b)
    {
        auto* l = b.getWritePointer (0);
        auto* r = b.getWritePointer (1);

        // Left and right of one frame are filtered before the next frame starts, the same order as
        // the node's two-channel frame call. P must therefore offer processSample (channel,
        // sample).
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            l[i] = processor.processSample (0, l[i]);
            r[i] = processor.processSample (1, r[i]);
        }
    }

    P processor;
};

/** JUCE's biquad, one filter per channel (it filters one channel). */
struct JuceIIR
{
    // Both filters hold the same reference-counted coefficients but keep their own delay state, so
    // the channels do not affect each other.
    explicit JuceIIR (juce::dsp::IIR::Coefficients<float>::Ptr c)
    {
        for (auto& f : filters)
        {
            // Coefficients go in before prepare and reset because the filter sizes its state
            // memory from their order. Assigned later, a change of order would make the first
            // process call allocate inside the timed loop.
            f.coefficients = c;
            // One channel is required here: JUCE's IIR filter asserts on any other count.
            f.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
            f.reset();
        }
    }

    void processBlock (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < 2; ++c)
        {
            juce::dsp::AudioBlock<float> block (b);
            // The single-channel block is a view on channel c of the same buffer, so the result
            // lands in b directly.
            auto channel = block.getSingleChannelBlock ((size_t) c);
            filters[(size_t) c].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    }

    void processFrames (juce::AudioBuffer<float>& b)
    {
        auto* l = b.getWritePointer (0);
        auto* r = b.getWritePointer (1);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            l[i] = filters[0].processSample (l[i]);
            r[i] = filters[1].processSample (r[i]);
        }
    }

    std::array<juce::dsp::IIR::Filter<float>, 2> filters;
};

/** JUCE's ladder has no per-sample call: a frame is a block of one sample. */
struct JuceLadder
{
    // The ladder's cutoff and resonance are smoothed. The closing reset moves the smoothers
    // straight to their targets, so the timed blocks do not begin with a parameter ramp.
    JuceLadder()
    {
        ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
        ladder.setCutoffFrequencyHz ((float) cutoff);
        ladder.setResonance (0.1f);
        ladder.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        ladder.reset();
    }

    void processBlock (juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> block (b);
        ladder.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    void processFrames (juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> block (b);

        for (size_t i = 0; i < (size_t) b.getNumSamples(); ++i)
        {
            // Each sub-block is a one-sample view over both channels, and the filter state carries
            // over between calls. The fixed cost of a process call is thus paid 512 times per
            // buffer, which is part of what the frame ratio shows for the ladders.
            auto frame = block.getSubBlock (i, 1);
            ladder.process (juce::dsp::ProcessContextReplacing<float> (frame));
        }
    }

    juce::dsp::LadderFilter<float> ladder;
};

//==============================================================================
/** The node's side: a one-voice filter node of the type. */
template <class SubType>
struct OurSide
{
    // Modes are numbered per sub type, so a number means nothing without its SubType: the pairs
    // below pass 0, except moog with 2 and svf_eq with 4. Only svf_eq passes a gain; the others
    // stay at 0 dB.
    explicit OurSide (int mode, double gainDb = 0.0)
    {
        node.setMode (mode);
        node.setFrequency (cutoff);
        node.setQ (1.0);
        node.setGain (gainDb);
        node.prepare ({ sampleRate, blockSize, 2 });
        node.reset();
    }

    void processBlock (juce::AudioBuffer<float>& b)
    {
        // ProcessData carries pointers into b rather than samples, so b must have at least two
        // channels and stay alive for the call. The node's output replaces the input.
        ProcessData d;
        d.channels = b.getArrayOfWritePointers();
        d.numChannels = 2;
        d.numSamples = b.getNumSamples();
        node.process (d);
    }

    void processFrames (juce::AudioBuffer<float>& b)
    {
        auto* l = b.getWritePointer (0);
        auto* r = b.getWritePointer (1);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            // The frame is filled from the two channels, filtered, and stored back. That copying
            // counts as part of the node's frame time.
            span<2> frame { l[i], r[i] };
            node.processFrame (frame);
            l[i] = frame[0];
            r[i] = frame[1];
        }
    }

    // Members are constructed in declaration order and destroyed in reverse, so declared here the
    // registry reference exists before the node and outlives it. Do not move it below the node.
    NodePropertyRegistry::ScopedReference registry;
    filters::FilterNodeBase<kobu::MultiChannelFilter<SubType>, 1> node;
};

//==============================================================================
/** Times ours and theirs on the same noise, one after the other in each iteration. */
template <class Ours, class Theirs>
void runBeside (benchmark::State& state, Ours& ours, Theirs& theirs, bool byFrame)
{
    // Denormals are flushed to zero for both sides alike until the function returns, so slow
    // denormal arithmetic cannot distort the ratio.
    juce::ScopedNoDenormals noDenormals;

    juce::AudioBuffer<float> noise (2, blockSize), a (2, blockSize), b (2, blockSize);
    // The fixed seed gives every pair, by block and by frame, the same input, which keeps their
    // figures comparable.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, d (random));

    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        // The filters overwrite their buffer, so each iteration starts again from the noise;
        // otherwise a low pass would keep filtering its own output. Passing true keeps the
        // existing storage, which already has the right size. The copies are made outside the
        // timed calls.
        a.makeCopyOf (noise, true);
        b.makeCopyOf (noise, true);

        // The choice between frame and block is made once per call, not per sample, so it adds
        // next to nothing to the 512 samples measured.
        timer.time ([&] { byFrame ? ours.processFrames (a) : ours.processBlock (a); },
                    [&] { byFrame ? theirs.processFrames (b) : theirs.processBlock (b); });

        benchmark::DoNotOptimize (a.getReadPointer (0));
        benchmark::DoNotOptimize (b.getReadPointer (0));
    }

    timer.report (state);
}

using Coefficients = juce::dsp::IIR::Coefficients<float>;

struct JuceSvf : public JuceSide<juce::dsp::StateVariableTPTFilter<float>>
{
    // The base constructor does all the work: it runs this lambda on the processor and then
    // prepares it. The resonance of 1 replaces JUCE's default of about 0.707 to match the node's
    // Q.
    JuceSvf() : JuceSide ([] (auto& f)
    {
        f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        f.setCutoffFrequency ((float) cutoff);
        f.setResonance (1.0f);
    }) {}
};

struct JuceLinkwitzRiley : public JuceSide<juce::dsp::LinkwitzRileyFilter<float>>
{
    // Only type and cutoff are set, because this JUCE filter has no resonance setting.
    JuceLinkwitzRiley() : JuceSide ([] (auto& f)
    {
        f.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        f.setCutoffFrequency ((float) cutoff);
    }) {}
};

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count. Both filters are built anew on each call, so no filter state passes between runs.
static void BM_FilterNodeOnePole_BesideJuceIIR (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::SimpleOnePoleSubType> ours (0);
    JuceIIR theirs (Coefficients::makeFirstOrderLowPass (sampleRate, (float) cutoff));
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeSvf_BesideJuceStateVariableTPT (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::StateVariableFilterSubType> ours (0);
    JuceSvf theirs;
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeSvfEq_BesideJuceIIRPeak (benchmark::State& state, bool byFrame)
{
    // The node takes its gain in decibels while makePeakFilter takes a linear factor, hence the
    // conversion: 6 dB becomes about 1.995, and both sides boost by the same amount.
    OurSide<kobu::StateVariableEqSubType> ours (4, 6.0);
    JuceIIR theirs (Coefficients::makePeakFilter (sampleRate, (float) cutoff, 1.0f, juce::Decibels::decibelsToGain (6.0f)));
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeBiquad_BesideJuceIIR (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::StaticBiquadSubType> ours (0);
    // The coefficients are worked out once, ahead of the loop, so JUCE's side is timed for
    // filtering alone.
    JuceIIR theirs (Coefficients::makeLowPass (sampleRate, (float) cutoff));
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeLadder_BesideJuceLadder (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::LadderSubType> ours (0);
    JuceLadder theirs;
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeRingMod_BesideJuceStateVariableTPT (benchmark::State& state, bool byFrame)
{
    // The two sides compute different signals here, so the ratio places the node's cost against a
    // familiar filter and does not compare two versions of one algorithm.
    OurSide<kobu::RingmodFilterSubType> ours (0);
    JuceSvf theirs;
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeMoog_BesideJuceLadder (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::MoogFilterSubType> ours (2);
    JuceLadder theirs;
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeAllpass_BesideJuceIIRAllPass (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::PhaseAllpassSubType> ours (0);
    JuceIIR theirs (Coefficients::makeAllPass (sampleRate, (float) cutoff));
    runBeside (state, ours, theirs, byFrame);
}

static void BM_FilterNodeLinkwitzRiley_BesideJuceLinkwitzRiley (benchmark::State& state, bool byFrame)
{
    OurSide<kobu::LinkwitzRiley> ours (0);
    JuceLinkwitzRiley theirs;
    runBeside (state, ours, theirs, byFrame);
}

// The second argument becomes the name's suffix, as in "BM_FilterNodeOnePole_BesideJuceIIR/block",
// and the third is passed as byFrame. A filter on "/frame" therefore selects the per-frame runs
// alone.
BENCHMARK_CAPTURE (BM_FilterNodeOnePole_BesideJuceIIR, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeOnePole_BesideJuceIIR, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeSvf_BesideJuceStateVariableTPT, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeSvf_BesideJuceStateVariableTPT, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeSvfEq_BesideJuceIIRPeak, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeSvfEq_BesideJuceIIRPeak, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeBiquad_BesideJuceIIR, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeBiquad_BesideJuceIIR, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeLadder_BesideJuceLadder, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeLadder_BesideJuceLadder, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeRingMod_BesideJuceStateVariableTPT, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeRingMod_BesideJuceStateVariableTPT, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeMoog_BesideJuceLadder, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeMoog_BesideJuceLadder, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeAllpass_BesideJuceIIRAllPass, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeAllpass_BesideJuceIIRAllPass, frame, true);
BENCHMARK_CAPTURE (BM_FilterNodeLinkwitzRiley_BesideJuceLinkwitzRiley, block, false);
BENCHMARK_CAPTURE (BM_FilterNodeLinkwitzRiley_BesideJuceLinkwitzRiley, frame, true);

} // namespace vantra::filterNodeBench
