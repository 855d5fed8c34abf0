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
    d->setProperty ("SlowFFTOrder", denoiseSettings.slowFFTOrder);
    d->setProperty ("FastFFTOrder", denoiseSettings.fastFFTOrder);
    d->setProperty ("FreqResolution", denoiseSettings.freqResolution);
    d->setProperty ("TimeResolution", denoiseSettings.timeResolution);
    d->setProperty ("CalculateTransients", denoiseSettings.calculateTransients);
    d->setProperty ("SlowTransientTreshold", juce::Array<juce::var> { denoiseSettings.slowTransientThreshold[0], denoiseSettings.slowTransientThreshold[1] });
    d->setProperty ("FastTransientTreshold", juce::Array<juce::var> { denoiseSettings.fastTransientThreshold[0], denoiseSettings.fastTransientThreshold[1] });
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
        if (json.hasProperty (key))
            target = (std::remove_reference_t<decltype (target)>) json[key];
    };

    if (json.hasProperty ("PhaseMode"))
    {
        const auto name = json["PhaseMode"].toString();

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

    if (d.isObject())
    {
        const auto readD = [&d] (const char* key, auto& target)
        {
            if (d.hasProperty (key))
                target = (std::remove_reference_t<decltype (target)>) d[key];
        };

        readD ("SlowFFTOrder", denoiseSettings.slowFFTOrder);
        readD ("FastFFTOrder", denoiseSettings.fastFFTOrder);
        readD ("FreqResolution", denoiseSettings.freqResolution);
        readD ("TimeResolution", denoiseSettings.timeResolution);
        readD ("CalculateTransients", denoiseSettings.calculateTransients);

        for (auto [key, target] : { std::pair { "SlowTransientTreshold", denoiseSettings.slowTransientThreshold },
                                    std::pair { "FastTransientTreshold", denoiseSettings.fastTransientThreshold } })
        {
            if (auto* a = d[key].getArray(); a != nullptr && a->size() == 2)
            {
                target[0] = (double) a->getReference (0);
                target[1] = (double) a->getReference (1);
            }
        }
    }
}

juce::String WavetableResynthesisOptions::toJSONText() const
{
    return juce::JSON::toString (toJSON(), true, 15);
}

} // namespace kobu
