#pragma once

#include "core/synth/ScriptableSampler.h"
#include "modules/sampler/SampleMap.h"

namespace kobu
{

/** Listens to a sample map for one observer of the sampler (ScriptableSampler::SampleMapObserver)
    and hands every notification on, the reference as its text. The observer is held weakly: a
    link whose observer went does nothing. It registers with the map when made and leaves it
    when deleted; the sampler deletes its links before its map.
*/
class SampleMapObserverLink : public SampleMap::Listener
{
public:
    SampleMapObserverLink (SampleMap& map, ScriptableSampler::SampleMapObserver& observer);
    ~SampleMapObserverLink() override;

    ScriptableSampler::SampleMapObserver* getObserver() const   { return observer.get(); }

    void sampleMapChanged (PoolHelpers::Reference newSampleMap) override;
    void samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue) override;
    void sampleAmountChanged() override;
    void sampleMapCleared() override;

private:
    SampleMap& map;
    juce::WeakReference<ScriptableSampler::SampleMapObserver> observer;

    JUCE_DECLARE_NON_COPYABLE (SampleMapObserverLink)
};

} // namespace kobu
