/*
 * Passes each of the map's four notifications straight to the matching observer callback, on
 * whatever thread the map calls it.
 */
#include "modules/sampler/SampleMapObserverLink.h"

#include "modules/sampler/ModulatorSamplerSound.h"
#include "resources/pools/PoolReference.h"

namespace kobu
{

SampleMapObserverLink::SampleMapObserverLink (SampleMap& m, ScriptableSampler::SampleMapObserver& o)
    : map (m), observer (&o)
{
    // Comes after both members are set, so a notification can arrive from here on.
    map.addListener (this);
}

SampleMapObserverLink::~SampleMapObserverLink()
{
    map.removeListener (this);
}

void SampleMapObserverLink::sampleMapChanged (PoolHelpers::Reference newSampleMap)
{
    // An invalid reference still reaches the observer, as an empty string, so it learns that no
    // valid map is loaded.
    if (auto* o = observer.get())
        o->onSampleMapChange (newSampleMap.isValid() ? newSampleMap.getReferenceString() : juce::String());
}

void SampleMapObserverLink::samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue)
{
    if (auto* o = observer.get())
        o->onSamplePropertyChange (sound, id, newValue);
}

void SampleMapObserverLink::sampleAmountChanged()
{
    if (auto* o = observer.get())
        o->onSampleCountChange();
}

void SampleMapObserverLink::sampleMapCleared()
{
    if (auto* o = observer.get())
        o->onSampleMapCleared();
}

} // namespace kobu
