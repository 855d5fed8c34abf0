#pragma once

#include "nodegraph/dsp/SpectralTransientDecomposer.h"

#include <juce_core/juce_core.h>

namespace kobu
{

/** How the wavetable generator turns its audio file into a wavetable: by cutting it into
    cycles or by resynthesising cycles from it, and how the result is laid out in mip-map
    levels. Its JSON form is what scripts read and set, and part of the key of the
    resynthesis cache.
*/
struct WavetableResynthesisOptions
{
    enum PhaseMode
    {
        Resample = 0,
        ZeroPhase,
        StaticPhase,
        DynamicPhase,
        numPhaseModes
    };

    /** The settings of the noise removal before resynthesis: the decomposer's. */
    using DenoiseSettings = SpectralTransientDecomposer::Settings;

    int phaseMode = StaticPhase;
    int mipMapSize = 12;
    int cycleMultiplier = 4;
    bool useTransientMode = true;
    int numCycles = -1;
    bool forceResynthesis = false;
    bool reverseOrder = false;
    bool useLoris = false;
    bool removeNoise = true;
    int rootNote = -1;
    DenoiseSettings denoiseSettings;

    /** "Resample", "ZeroPhase", "StaticPhase", "DynamicPhase"; empty for any other value. */
    static juce::String getPhaseModeName (int mode);

    /** The options as a JSON object, keys in their fixed order. */
    juce::var toJSON() const;

    /** Replaces the options named in the object (others keep their values). */
    void fromJSON (const juce::var& json);

    /** The JSON text on one line with at most 15 decimal places: the cache key's source. */
    juce::String toJSONText() const;
};

} // namespace kobu
