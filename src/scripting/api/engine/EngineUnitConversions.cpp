/*
 * Converts between time, tempo, level and pitch units for scripts. The script functions turn their
 * var arguments into numbers, fetch the tempo and sample rate where needed, and hand over to small
 * value functions that hold most of the formulas. Quarter beats are always converted by way of
 * samples, with getSamplesPerQuarter as the common basis. Nothing is cached, so a result holds
 * only for the tempo and rate at the time of the call.
 */
#include "scripting/api/engine/EngineUnitConversions.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/MasterClock.h"
#include "scripting/api/ScriptingApiEngine.h"

#include <cmath>

namespace kobu::ScriptingApi
{

namespace
{
    const Engine& conversionEngine (ApiClass* o)    { return static_cast<Engine&> (*o); }

    double conversionTempo (ApiClass* o)            { return EngineUnitConversions::getCurrentTempo (conversionEngine (o)); }
    double conversionRate (ApiClass* o)             { return EngineUnitConversions::getSampleRate (conversionEngine (o)); }

    // At 44100 Hz, 10 ms give 0.01 * 44100 = 441 samples.
    double conversionSamplesForMs (double ms, double sampleRate) noexcept         { return ms / 1000.0 * sampleRate; }
    double conversionQuartersForSamples (double samples, double bpm, double sampleRate) noexcept
    {
        // Where a quarter lasts 24000 samples, 12000 samples give 0.5.
        // conversionSamplesForQuarters is the inverse and turns 0.5 back into 12000.
        return samples / EngineUnitConversions::getSamplesPerQuarter (bpm, sampleRate);
    }

    double conversionSamplesForQuarters (double quarters, double bpm, double sampleRate) noexcept
    {
        return quarters * EngineUnitConversions::getSamplesPerQuarter (bpm, sampleRate);
    }

    double conversionMsForQuarters (double quarters, double bpm, double sampleRate) noexcept
    {
        // The sample rate is multiplied in and divided out again, so it has no effect on the
        // result apart from rounding, as long as it is finite and not 0. A rate of 0 leads to 0 /
        // 0, which is not a number.
        return conversionSamplesForQuarters (quarters, bpm, sampleRate) / sampleRate * 1000.0;
    }
} // namespace

//==============================================================================
double EngineUnitConversions::getCurrentTempo (const Engine& e)
{
    auto* mc = e.getMainController();
    const auto bpm = mc != nullptr ? mc->getCurrentBpm() : 0.0;
    // Zero and negative tempos are both replaced, so conversions at the current tempo never divide
    // by zero.
    return bpm > 0.0 ? bpm : 120.0;
}

double EngineUnitConversions::getSampleRate (const Engine& e)
{
    auto* mc = e.getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    // The -1 is passed on as a rate and not caught by the callers: 10 ms then convert to -0.01
    // samples.
    return root != nullptr ? root->getSampleRate() : -1.0;
}

juce::String EngineUnitConversions::getTempoName (int index)
{
    // The index comes straight from a script, so it is checked before the table lookup; -1 and
    // numTempos itself are both "Invalid".
    if (! juce::isPositiveAndBelow (index, TempoSyncer::numTempos))
        return "Invalid";

    return TempoSyncer::getTempoName (index);
}

// At 120 beats a minute 60 / 120 is 0.5 seconds, so a tempo factor of 1 gives 500 ms and a factor
// of 0.5 gives 250 ms.
double EngineUnitConversions::getMilliSecondsForTempo (double bpm, int index)
{
    // In single precision, as the tempo-synced modules compute it.
    return (double) (60.0f / (float) bpm * TempoSyncer::getTempoFactor (index) * 1000.0f);
}

// Changing this value changes each quarter-beat conversion, in both directions, with the current
// tempo and with a given one.
double EngineUnitConversions::getSamplesPerQuarter (double bpm, double sampleRate) noexcept
{
    return (double) TempoSyncer::getTempoFactor (TempoSyncer::quarterIndex) * TempoSyncer::getSecondsPerQuarter (bpm) * sampleRate;
}

double EngineUnitConversions::getGainFactorForDecibels (double decibels) noexcept
{
    // The factor 0.05 is 1 / 20, so -6 dB gives about 0.501 and 0 dB gives 1. At -100 dB and below
    // the gain is exactly 0, which makes that level true silence.
    return decibels > -100.0 ? std::pow (10.0, decibels * 0.05) : 0.0;
}

double EngineUnitConversions::getDecibelsForGainFactor (double gain) noexcept
{
    // The test keeps zero and negative gains away from the logarithm. The floor matches
    // getGainFactorForDecibels: a gain of 0 gives -100 dB, which converts back to 0. A gain of
    // 0.000001 would be -120 dB and is raised to -100.
    return gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
}

double EngineUnitConversions::getFrequencyForMidiNoteNumber (int noteNumber) noexcept
{
    // Note 69 is 440 Hz and 12 notes double it: 81 gives 880 and 60 about 261.63. Dividing by 12.0
    // keeps the fraction, which integer division would lose. Notes outside 0 to 127 are calculated
    // in the same way.
    return 440.0 * std::pow (2.0, (noteNumber - 69) / 12.0);
}

//==============================================================================
juce::var EngineUnitConversions::getTempoName (ApiClass*, V index)
{
    // The overload with one int does the work; the script functions differ from the value
    // functions of the same name by their leading ApiClass parameter.
    return getTempoName ((int) index);
}

juce::var EngineUnitConversions::getMilliSecondsForTempo (ApiClass* o, V index)
{
    return getMilliSecondsForTempo (conversionTempo (o), (int) index);
}

juce::var EngineUnitConversions::getSamplesForMilliSeconds (ApiClass* o, V ms)
{
    return conversionSamplesForMs ((double) ms, conversionRate (o));
}

juce::var EngineUnitConversions::getMilliSecondsForSamples (ApiClass* o, V samples)
{
    // The inverse of getSamplesForMilliSeconds: 441 samples at 44100 Hz give 10 ms.
    return (double) samples / conversionRate (o) * 1000.0;
}

juce::var EngineUnitConversions::getQuarterBeatsForMilliSeconds (ApiClass* o, V ms)
{
    // The rate is read once and used in both steps; two reads could differ if it changed in
    // between, and it would no longer cancel out.
    const auto rate = conversionRate (o);
    return conversionQuartersForSamples (conversionSamplesForMs ((double) ms, rate), conversionTempo (o), rate);
}

juce::var EngineUnitConversions::getQuarterBeatsForSamples (ApiClass* o, V samples)
{
    return conversionQuartersForSamples ((double) samples, conversionTempo (o), conversionRate (o));
}

juce::var EngineUnitConversions::getSamplesForQuarterBeats (ApiClass* o, V quarters)
{
    return conversionSamplesForQuarters ((double) quarters, conversionTempo (o), conversionRate (o));
}

juce::var EngineUnitConversions::getMilliSecondsForQuarterBeats (ApiClass* o, V quarters)
{
    return conversionMsForQuarters ((double) quarters, conversionTempo (o), conversionRate (o));
}

juce::var EngineUnitConversions::getQuarterBeatsForMilliSecondsWithTempo (ApiClass* o, V ms, V bpm)
{
    const auto rate = conversionRate (o);
    // The script's tempo is used here in place of the controller's, while the sample rate still
    // comes from the root chain.
    return conversionQuartersForSamples (conversionSamplesForMs ((double) ms, rate), (double) bpm, rate);
}

juce::var EngineUnitConversions::getQuarterBeatsForSamplesWithTempo (ApiClass* o, V samples, V bpm)
{
    return conversionQuartersForSamples ((double) samples, (double) bpm, conversionRate (o));
}

juce::var EngineUnitConversions::getSamplesForQuarterBeatsWithTempo (ApiClass* o, V quarters, V bpm)
{
    return conversionSamplesForQuarters ((double) quarters, (double) bpm, conversionRate (o));
}

juce::var EngineUnitConversions::getMilliSecondsForQuarterBeatsWithTempo (ApiClass* o, V quarters, V bpm)
{
    return conversionMsForQuarters ((double) quarters, (double) bpm, conversionRate (o));
}

juce::var EngineUnitConversions::getGainFactorForDecibels (ApiClass*, V decibels)
{
    return getGainFactorForDecibels ((double) decibels);
}

juce::var EngineUnitConversions::getDecibelsForGainFactor (ApiClass*, V gain)
{
    return getDecibelsForGainFactor ((double) gain);
}

juce::var EngineUnitConversions::getFrequencyForMidiNoteNumber (ApiClass*, V noteNumber)
{
    // The note number is cut to a whole number, so 69.7 gives the 440 Hz of note 69.
    return getFrequencyForMidiNoteNumber ((int) noteNumber);
}

juce::var EngineUnitConversions::getPitchRatioFromSemitones (ApiClass*, V semitones)
{
    // Fractions count here: 12 gives 2, -12 gives 0.5, and 0.5 gives about 1.029.
    return std::pow (2.0, (double) semitones / 12.0);
}

// A ratio of 2 gives 1200 and 1.5 about 702, while 1 gives 0. A ratio of 0 gives minus infinity
// and a negative one is not a number.
juce::var EngineUnitConversions::getSemitonesFromPitchRatio (ApiClass*, V ratio)
{
    // Hundredths of a semitone: this is not the inverse of getPitchRatioFromSemitones.
    return 1200.0 * std::log2 ((double) ratio);
}

} // namespace kobu::ScriptingApi
