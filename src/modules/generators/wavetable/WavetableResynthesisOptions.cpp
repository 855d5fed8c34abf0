/*
 * Converts the resynthesis options to JSON and back. toJSON() writes the options, fromJSON() reads
 * the same keys over the present values, so that a partial object leaves the options it does not
 * name alone, and toJSONText() gives the one-line form whose hash becomes part of a cache file's
 * name.
 */
#include "modules/generators/wavetable/WavetableResynthesisOptions.h"

namespace kobu
{

juce::String WavetableResynthesisOptions::getPhaseModeName (int mode)
{
    switch (mode)
    {
        case Resample:      return "Resample";
        case ZeroPhase:     return "ZeroPhase";
        case StaticPhase:   return "StaticPhase";
        case DynamicPhase:  return "DynamicPhase";
        default:            return {};
    }
}

juce::var WavetableResynthesisOptions::toJSON() const
{
    // The var takes the reference-counted object at once, so it is released on every way out.
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    o->setProperty ("PhaseMode", getPhaseModeName (phaseMode));
    o->setProperty ("MipMapSize", mipMapSize);
    o->setProperty ("CycleMultiplier", cycleMultiplier);
    o->setProperty ("UseTransientMode", useTransientMode);
    o->setProperty ("NumCycles", numCycles);
    o->setProperty ("ForceResynthesis", forceResynthesis);
    o->setProperty ("UseLoris", useLoris);
    o->setProperty ("ReverseOrder", reverseOrder);
    o->setProperty ("RemoveNoise", removeNoise);

    auto* d = new juce::DynamicObject();
    // Key spelling and order shape the text that names cache files: after a change, cycles cached
    // before are no longer found and are made again.
    d->setProperty ("SlowFFTOrder", denoiseSettings.slowOrder);
    d->setProperty ("FastFFTOrder", denoiseSettings.fastOrder);
    d->setProperty ("FreqResolution", denoiseSettings.freqResolution);
    d->setProperty ("TimeResolution", denoiseSettings.timeResolution);
    d->setProperty ("CalculateTransients", denoiseSettings.calculateTransients);
    d->setProperty ("SlowTransientTreshold", juce::Array<juce::var> { denoiseSettings.slowThresholds[0], denoiseSettings.slowThresholds[1] });
    d->setProperty ("FastTransientTreshold", juce::Array<juce::var> { denoiseSettings.fastThresholds[0], denoiseSettings.fastThresholds[1] });
    o->setProperty ("DenoiseSettings", juce::var (d));

    o->setProperty ("RootNote", rootNote);
    return result;
}

void WavetableResynthesisOptions::fromJSON (const juce::var& json)
{
    if (! json.isObject())
        return;

    const auto read = [&json] (const char* key, auto& target)
    {
        // An absent key keeps the present value. No ranges are applied here; loadFromAudioFile()
        // limits CycleMultiplier and NumCycles where it uses them.
        if (json.hasProperty (key))
            target = (std::remove_reference_t<decltype (target)>) json[key];
    };

    if (json.hasProperty ("PhaseMode"))
    {
        const auto name = json["PhaseMode"].toString();

        // An unknown name matches no mode and leaves phaseMode as it is.
        for (int m = 0; m < numPhaseModes; ++m)
            if (name == getPhaseModeName (m))
                phaseMode = m;
    }

    read ("MipMapSize", mipMapSize);
    read ("CycleMultiplier", cycleMultiplier);
    read ("UseTransientMode", useTransientMode);
    read ("NumCycles", numCycles);
    read ("ForceResynthesis", forceResynthesis);
    read ("UseLoris", useLoris);
    read ("ReverseOrder", reverseOrder);
    read ("RemoveNoise", removeNoise);
    read ("RootNote", rootNote);

    const auto d = json["DenoiseSettings"];

    // Replaced as a whole: DenoiseSettings::fromJSON() gets only d, so a key missing there does
    // not keep its present value.
    if (d.isObject())
        denoiseSettings = DenoiseSettings::fromJSON (d);
}

juce::String WavetableResynthesisOptions::toJSONText() const
{
    return juce::JSON::toString (toJSON(), true, 15);
}

} // namespace kobu
