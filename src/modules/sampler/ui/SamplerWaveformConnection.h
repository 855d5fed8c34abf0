#pragma once

#include "core/modules/Processor.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/ui/SamplerSoundWaveform.h"
#include "scripting/components/ui/AudioWaveformWrapper.h"

namespace kobu
{

/** Keeps the sound display of a script waveform bound to a sampler in step with it.

    With the sound index -1 (following), the display shows the sound of the sampler's most
    recently started voice: each notification of the sampler's sound-list kind (sent with
    every note on and off) looks at that voice, and a different sound is shown. Without a
    started voice nothing changes, so before the first note the display shows nothing, and a
    new map does not move it. With an index n it shows the sampler's sound n and loads it again
    whenever the map changes; played notes do not move it. A property change of the shown
    sound's ranges re-places the areas.

    A range that the user drags on the display is written into the sound: with the loop on,
    "LoopStart" and "LoopEnd" are moved inside the new range first (so that the sample range
    never cuts the loop), then "SampleStart" and "SampleEnd", each through the sound's
    undoable setter. Message thread.
*/
class SamplerWaveformConnection : public ScriptCreatedComponentWrappers::AudioWaveformWrapper::SamplerListener,
                                  public SampleMap::Listener,
                                  public AudioDisplayComponent::Listener,
                                  public Processor::OtherListener
{
public:
    SamplerWaveformConnection (ModulatorSampler& sampler, SamplerSoundWaveform& display);
    ~SamplerWaveformConnection() override;

    /** The creator that the sampler's interface side installs for script waveforms. */
    static ScriptCreatedComponentWrappers::AudioWaveformWrapper::SamplerDisplay create (Processor& sampler);

    void setSoundIndex (int index) override;
    int getSoundIndex() const noexcept                          { return soundIndex; }

    void sampleMapChanged (PoolHelpers::Reference) override     { reloadFixedSound(); }
    void samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue) override;
    void sampleAmountChanged() override                         { reloadFixedSound(); }
    void sampleMapCleared() override                            { reloadFixedSound(); }

    void rangeChanged (AudioDisplayComponent* display, int areaIndex) override;

    /** While following: shows the sound of the sampler's last started voice. */
    void onOtherChange (Processor*) override;

private:
    void reloadFixedSound();
    ModulatorSamplerSound* getSoundAt (int index) const;

    juce::WeakReference<Processor> sampler;
    juce::WeakReference<SampleMap> sampleMap;
    juce::Component::SafePointer<SamplerSoundWaveform> display;
    ModulatorSamplerSound::Ptr currentSound;
    int soundIndex = -1;
    int lastSoundIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (SamplerWaveformConnection)
};

} // namespace kobu
