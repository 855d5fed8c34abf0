#include "modules/effects/DelayEffect.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

DelayEffect::DelayEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    leftLine.setSampleRate (44100.0);
    rightLine.setSampleRate (44100.0);

    modChains.createChains();

    // The delay times and the tempo sync are kept in their own members; the set holds their
    // places and defaults.
    addAttribute ("DelayTimeLeft", 6.0f);
    addAttribute ("DelayTimeRight", 5.0f);
    addAttribute ("FeedbackLeft", 0.3f);
    addAttribute ("FeedbackRight", 0.3f);
    addAttribute ("LowPassFreq", 20000.0f);
    addAttribute ("HiPassFreq", 40.0f);
    addAttribute ("Mix", 0.5f);
    addAttribute ("TempoSync", 1.0f);

    mc->addTempoListener (this);
}

DelayEffect::~DelayEffect()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);
}

float DelayEffect::getAttribute (int index) const
{
    const bool sync = tempoSync.load();

    switch (index)
    {
        case DelayTimeLeft:     return sync ? (float) leftTempoIndex.load() : leftTimeMs.load();
        case DelayTimeRight:    return sync ? (float) rightTempoIndex.load() : rightTimeMs.load();
        case TempoSync:         return sync ? 1.0f : 0.0f;
        default:                return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
    }
}

void DelayEffect::setInternalAttribute (int index, float value)
{
    const bool sync = tempoSync.load();

    switch (index)
    {
        case DelayTimeLeft:
            if (sync)
                leftTempoIndex.store (juce::roundToInt (value));
            else
                leftTimeMs.store (value);
            break;

        case DelayTimeRight:
            if (sync)
                rightTempoIndex.store (juce::roundToInt (value));
            else
                rightTimeMs.store (value);
            break;

        case TempoSync:
            tempoSync.store (value > 0.5f);
            break;

        default:
            BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);
            break;
    }
}

void DelayEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    setInternalAttribute (TempoSync, (float) v.getProperty (getAttributeId (TempoSync), 0.0));

    for (int i = 0; i < numParameters; ++i)
        if (i != TempoSync)
            setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), 0.0));
}

} // namespace kobu
