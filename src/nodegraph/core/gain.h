#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/SmoothedFloat.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace vantra::core
{

/** Multiplies every channel by a gain set in decibels, for one voice or for NV voices.

    A gain change moves the factor along a straight line over the smoothing time. Every reset
    starts the line again from the reset level and moves it to the gain, so that with
    "ResetValue" at -100 dB a voice fades in from silence. A reset level above the gain (0 dB,
    the parameter's default, in front of a gain below it) glides down to the gain. -100 dB and
    below is silence; above +100 dB, which only a widened range can
    store, the level counts as +100 dB, so that the factor stays finite. A negative
    "Smoothing" counts as 0 (the level jumps).

    In the multi-voice form each voice has its own line: a change made while a voice renders
    reaches that voice; one made outside any voice (or before prepare) reaches all of them.

    Parameters: "Gain" (dB), "Smoothing" (ms), "ResetValue" (dB).
*/
template <int NV>
class gain : public polyphonic_base
{
public:
    gain() : polyphonic_base ("gain") {}

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "A gain module with decibel range and parameter smoothing"; }

    /** The linear factor of a level in decibels; -100 dB and below give 0, +100 dB and above
        100,000.
    */
    static double decibelsToGain (double dB) noexcept
    {
        dB = kobu::ParameterLimits::decibels (dB);
        return dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
    }

    /** The number of samples of a smoothing time, rounded to the nearest (halves to even); a
        negative time gives 0, a time beyond what a step count holds the longest count.
    */
    static int millisecondsToSteps (double ms, double sampleRate) noexcept
    {
        const auto steps = std::nearbyint (kobu::ParameterLimits::time (ms) / (1000.0 / sampleRate));
        return steps < (double) std::numeric_limits<int>::max() ? (int) steps : std::numeric_limits<int>::max();
    }

    //==============================================================================
    void prepare (PrepareSpecs specs)
    {
        ramps.prepare (specs);
        sampleRate = specs.sampleRate;

        if (sampleRate > 0.0)
            applySmoothingSteps();
    }

    void reset() noexcept
    {
        if (sampleRate == 0.0)
            return;

        ramps.forEach ([this] (SmoothedFloat& r) { r.restart ((float) resetValue, (float) gainFactor); });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& r = ramps.get();
        int i = 0;

        for (; i < d.numSamples && r.isSmoothing(); ++i)
        {
            const auto v = r.advance();

            for (int c = 0; c < d.numChannels; ++c)
                d.channels[c][i] *= v;
        }

        if (i < d.numSamples)
            for (int c = 0; c < d.numChannels; ++c)
                juce::FloatVectorOperations::multiply (d.channels[c] + i, r.current, d.numSamples - i);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        const auto v = ramps.get().advance();

        for (auto& s : frame)
            s *= v;
    }

    //==============================================================================
    void setGain (double dB) noexcept
    {
        gainFactor = decibelsToGain (dB);
        ramps.forEach ([this] (SmoothedFloat& r) { r.setTarget ((float) gainFactor); });
    }

    void setSmoothing (double ms) noexcept
    {
        smoothingTime = ms;

        if (sampleRate > 0.0)
            applySmoothingSteps();
    }

    void setResetValue (double dB) noexcept
    {
        resetValue = decibelsToGain (dB);
    }

    /** Makes the gain as it stands the reset level: the next reset starts the line there, so
        the level does not move.
    */
    void setResetValueToGain() noexcept
    {
        resetValue = gainFactor;
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setGain (v);
        else if constexpr (P == 1)
            setSmoothing (v);
        else if constexpr (P == 2)
            setResetValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<gain> b (*this, list);
        b.template add<0> ("Gain", -100.0f, 0.0f, 0.1f, 5.4222708f, 0.0f, "Decibel");
        b.template add<1> ("Smoothing", 0.0f, 1000.0f, 0.1f, 0.30103f, 20.0f, "Time");
        b.template add<2> ("ResetValue", -100.0f, 0.0f, 0.1f, 5.4222708f, 0.0f, "Decibel");
    }

    //==============================================================================
    /** The line of a voice (0 for the one-voice form). */
    const SmoothedFloat& getRamp (int voice) noexcept       { return ramps[voice]; }

    double getGainFactor() const noexcept                  { return gainFactor; }
    double getResetFactor() const noexcept                 { return resetValue; }

private:
    void applySmoothingSteps() noexcept
    {
        const auto steps = millisecondsToSteps (smoothingTime, sampleRate);
        ramps.forEach ([steps] (SmoothedFloat& r) { r.setNumSteps (steps); });
    }

    double gainFactor = 1.0;
    double sampleRate = 0.0;
    double smoothingTime = 0.02;
    double resetValue = 0.0;
    PolyData<SmoothedFloat, NV> ramps;
};

} // namespace vantra::core
