#pragma once

#include "core/modulation/AudioSampleProcessor.h"
#include "core/modulation/ExternalDataOwners.h"
#include "update/ReadWriteSpinLock.h"
#include "modules/effects/BuiltInEffect.h"
#include "modules/effects/NoiseGrainVoice.h"

#include <atomic>
#include <vector>

namespace kobu
{

/** "NoiseGrainPlayer": adds short grains of an audio file to each voice, from a position in
    the file's table of grains that "Position" and the two table-index chains choose, mixed
    with the voice's own signal ("Mix": 0 dry, 0.5 dry and grains at full level, 1 grains only).
    "WhiteNoise" scatters the grains' read positions, which smears them into noise; "GrainSize"
    (1 ... 6) sets the grain length, 2^(GrainSize + 7) samples.

    The grain table is rebuilt on the sample-loading thread (with the voices suspended) when the
    file or the grain size changes; until then a voice only gets the dry gain.

    Stored states write the position as "TableIndex" (and older ones that hold "Position" still
    restore it).
*/
class NoiseGrainPlayer : public BuiltInEffect<VoiceEffectProcessor>,
                         public AudioSampleProcessor,
                         public MultiChannelAudioBuffer::Listener
{
public:
    enum Parameters
    {
        Position = 0,
        Mix,
        WhiteNoise,
        GrainSize,
        numParameters
    };

    /** The grain slots of one voice. */
    static constexpr int numGrainsPerVoice = NoiseGrainVoice::numGrains;

    /** The longest span that starts at most one grain. */
    static constexpr int maxSpanLength = 64;

    NoiseGrainPlayer (MainController* mc, const juce::String& id, int numVoices);
    ~NoiseGrainPlayer() override;

    juce::Identifier getType() const override               { return "NoiseGrainPlayer"; }
    juce::String getName() const override                   { return "Noise Grain Player"; }
    juce::String getDescription() const override            { return "A granular synthesiser for residual noise playback"; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    bool hasTail() const override                           { return false; }

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void startVoice (int voiceIndex, const KobuEvent& e) override;
    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** The audio file was loaded or changed: the grain table is rebuilt. */
    void bufferWasLoaded() override;
    void bufferWasModified() override;

    /** Asks for a rebuild of the grain table (at most one waits at a time). */
    void requestRecalculation();

    /** Cuts the file into the grain table (on the sample-loading thread). */
    void recalculate();

    /** The wet (grain) and dry gains of a mix value. */
    static void getMixGains (float mix, float& grainGain, float& dryGain) noexcept;

    int getNumGrains() const noexcept                       { return numGrains.load(); }
    int getGrainSpacing() const noexcept                    { return grainSpacing; }
    double getPlaybackRatio() const noexcept                { return playbackRatio; }

    /** The table index of the last grain that a voice started (-1 after a note start). */
    int getLastTableIndex (int voiceIndex) const noexcept   { return getVoice (voiceIndex).lastTableIndex; }

    /** The record of a voice (of 256; the index wraps). */
    const NoiseGrainVoice& getVoice (int voiceIndex) const noexcept { return voices[(size_t) (voiceIndex & 255)]; }

private:
    /** The module rate over the file's rate (read under the file's lock), and the voices' spacing. */
    void updatePlaybackRatio (double fileRate);
    double getFileSampleRate();
    void applySpan (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Starts a grain when a new grain period began and adds every grain of the voice. */
    void renderGrains (NoiseGrainVoice& v, juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                       float tablePosition, float grainGain) noexcept;

    /** Moves the file's playback cursor to the table position times the length of its range
        (nothing while the file is being replaced).
    */
    void showPosition (float tablePosition) noexcept;

    mutable ReadWriteSpinLock tableLock;
    std::vector<juce::AudioBuffer<float>> grainTable;
    std::atomic<int> numGrains { 0 };
    int grainSpacing = 0;
    double playbackRatio = 1.0;
    std::atomic<bool> recalculatePending { false };
    int lastStartedVoice = -1;
    std::vector<NoiseGrainVoice> voices;
    juce::Random indexRandom;
};

} // namespace kobu
