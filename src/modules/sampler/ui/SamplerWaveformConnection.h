#pragma once

#include "modules/sampler/SampleMap.h"
#include "modules/sampler/ui/SamplerSoundWaveform.h"
#include "scripting/components/ui/AudioWaveformWrapper.h"

namespace kobu
{

/** Keeps the sound display of a script waveform bound to a sampler in step with it.

    With the sound index -1 (following), the display shows the sound of the sampler's most
    recently started voice, checked on a 30 ms timer; before the first note, and when a new
    map replaced the sound shown, it shows the map's first sound (an empty display would say
    nothing about the instrument). With
    an index n it shows the sampler's sound n and loads it again whenever the map changes;
    played notes do not move it. A property change of the shown sound's ranges re-places the
    areas.

    A range that the user drags on the display is written into the sound: with the loop on,
    "LoopStart" and "LoopEnd" are moved inside the new range first (so that the sample range
    never cuts the loop), then "SampleStart" and "SampleEnd", each through the sound's
    undoable setter. Message thread.
*/
class SamplerWaveformConnection : public ScriptCreatedComponentWrappers::AudioWaveformWrapper::SamplerListener,
                                  public SampleMap::Listener,
                                  public AudioDisplayComponent::Listener,
                                  private juce::Timer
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

    /** Checks the sampler's last started voice (the timer does this every 30 ms). */
    void followPlayedSound();

private:
    void timerCallback() override                               { followPlayedSound(); }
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
