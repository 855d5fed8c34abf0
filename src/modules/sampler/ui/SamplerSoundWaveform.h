#pragma once

#include "complexdata/ui/AudioDisplayComponent.h"
#include "core/modules/Processor.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/SampleMap.h"

#include <array>

namespace kobu
{

class ModulatorSampler;

/** Shows the waveform of one sound of a sampler with four ranges of that sound:

    - area 0, the played range ("SampleStart" to "SampleEnd"), on the display;
    - area 1, the sample-start modulation ("SampleStart" plus "SampleStartMod", or up to
      "SampleEnd" when the sound is reversed), inside area 0;
    - area 2, the loop ("LoopStart" to "LoopEnd"), inside area 0 and shown only while
      "LoopEnabled" is set;
    - area 3, the loop crossfade ("LoopXFade" before the loop start, or after the loop end
      when reversed), inside area 0, drawn with the map's "CrossfadeGamma".

    Each edge is limited to the allowed range of the property it edits; a reversed sound
    drags the other end of its modulation and crossfade areas. The release start is marked
    with its fade. While the sampler's last started voice plays the shown sound, a 30 ms
    timer moves the playback ruler with it.

    The display never chooses a sound itself: its creator calls setSoundToDisplay(). The
    waveform is read through the sound's own reader (its file, or its part of a monolith),
    the first microphone only. A sound that is purged or misses a file is shown as none:
    empty areas, no waveform. Message thread.
*/
class SamplerSoundWaveform : public AudioDisplayComponent,
                             public juce::Timer,
                             public Processor::DeleteListener
{
public:
    enum AreaIds
    {
        PlayArea = 0,
        SampleStartArea,
        LoopArea,
        LoopCrossfadeArea,
        numAreas
    };

    explicit SamplerSoundWaveform (ModulatorSampler* sampler);
    ~SamplerSoundWaveform() override;

    /** Shows the sound (null: none); the index is not used. */
    void setSoundToDisplay (ModulatorSamplerSound* sound, int index = 0);

    ModulatorSamplerSound* getCurrentSound() const noexcept     { return sound.get(); }

    /** One of the four areas (AreaIds; others give the played range). */
    SampleArea& getArea (int areaId) const noexcept
    {
        return *areaList[(size_t) (juce::isPositiveAndBelow (areaId, (int) numAreas) ? areaId : 0)];
    }
    ModulatorSampler* getSampler() const noexcept;

    /** Places one area from the shown sound; with rePlace all areas are laid out afterwards. */
    void refreshSampleArea (int areaIndex, bool rePlace);

    /** The x of the release-start marker, or -1 when the sound has none. */
    int getReleaseStartX() const;

    void updateRanges (SampleArea* areaToSkip) override;
    double getSampleRate() const override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseExit (const juce::MouseEvent&) override           { repaint(); }

    void timerCallback() override;

    /** The sample-start offset of the last started voice (0 ... 1 across the sample-start
        area, mirrored for a reversed sound), or -1 before a voice of the shown sound played.
    */
    double getStartOffsetPosition() const noexcept              { return startOffsetPosition; }

    /** The x of the sample-start offset line, or -1 when none is drawn. */
    int getStartOffsetX() const;

    /** The sampler goes: the timer stops and the sound is let go. */
    void processorDeleted (Processor*) override;
    void rebuildRequested (bool) override                       {}

private:
    void setGamma (const juce::var& value);
    int property (const juce::Identifier& id) const;

    std::array<SampleArea*, numAreas> areaList {};
    juce::WeakReference<Processor> samplerProcessor;
    ModulatorSamplerSound::Ptr sound;
    juce::ValueTree mapTree;
    double soundSampleRate = -1.0;
    bool previewPlaying = false;
    double startOffsetPosition = -1.0;

    struct GammaWatcher : public juce::ValueTree::Listener
    {
        explicit GammaWatcher (SamplerSoundWaveform& o) : owner (o) {}
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override;
        SamplerSoundWaveform& owner;
    } gammaWatcher { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerSoundWaveform)
    JUCE_DECLARE_NON_COPYABLE (SamplerSoundWaveform)
};

} // namespace kobu
