#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu::ScriptingApi
{

class Engine;

/** The tempo and unit conversions of "Engine": note values, milliseconds, samples and
    quarter beats at the current tempo or a given one, decibels and gain, note numbers and
    frequency, semitones and pitch ratio.

    They read the main controller's current tempo (120 when it gives none) and the root
    chain's sample rate (-1 before the first preparation) at the moment of the call; nothing
    is rounded, so sample counts are fractional. The quarter-beat conversions go through
    samples, so a sample rate of -1 or 0 cancels out or gives a value that is not finite, as
    that order gives it. A tempo of exactly 0 counts as 120 beats a minute; a given tempo is
    otherwise taken as it is (a negative one gives negative results).

    The script functions take the Engine as their object; the static value functions below
    do the arithmetic for a tempo and sample rate.
*/
struct EngineUnitConversions
{
    using V = const juce::var&;

    /** The tempo that the conversions use: the controller's current tempo when it is above
        0, else 120 (also without a controller).
    */
    static double getCurrentTempo (const Engine& e);

    /** The root chain's sample rate; -1 before its first preparation or without a root. */
    static double getSampleRate (const Engine& e);

    static juce::String getTempoName (int index);
    static double getMilliSecondsForTempo (double bpm, int index);
    static double getSamplesPerQuarter (double bpm, double sampleRate) noexcept;
    static double getGainFactorForDecibels (double decibels) noexcept;
    static double getDecibelsForGainFactor (double gain) noexcept;
    static double getFrequencyForMidiNoteNumber (int noteNumber) noexcept;

    //==============================================================================
    // The script functions, in their table order.

    static juce::var getTempoName (ApiClass*, V index);
    static juce::var getMilliSecondsForTempo (ApiClass*, V index);
    static juce::var getSamplesForMilliSeconds (ApiClass*, V ms);
    static juce::var getMilliSecondsForSamples (ApiClass*, V samples);
    static juce::var getQuarterBeatsForMilliSeconds (ApiClass*, V ms);
    static juce::var getQuarterBeatsForSamples (ApiClass*, V samples);
    static juce::var getSamplesForQuarterBeats (ApiClass*, V quarters);
    static juce::var getMilliSecondsForQuarterBeats (ApiClass*, V quarters);
    static juce::var getQuarterBeatsForMilliSecondsWithTempo (ApiClass*, V ms, V bpm);
    static juce::var getQuarterBeatsForSamplesWithTempo (ApiClass*, V samples, V bpm);
    static juce::var getSamplesForQuarterBeatsWithTempo (ApiClass*, V quarters, V bpm);
    static juce::var getMilliSecondsForQuarterBeatsWithTempo (ApiClass*, V quarters, V bpm);
    static juce::var getGainFactorForDecibels (ApiClass*, V decibels);
    static juce::var getDecibelsForGainFactor (ApiClass*, V gain);
    static juce::var getFrequencyForMidiNoteNumber (ApiClass*, V noteNumber);
    static juce::var getPitchRatioFromSemitones (ApiClass*, V semitones);
    static juce::var getSemitonesFromPitchRatio (ApiClass*, V ratio);
};

} // namespace kobu::ScriptingApi
