#pragma once

#include "core/midi/MidiPlaybackSource.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "MidiMetronome": clicks on the beats of a MIDI player's current sequence, with a higher
    click on the first beat of each bar. The click is added to whatever the buffer holds.

    The beats are counted in the sequence's beat unit: with a length of L quarters and the
    player at the fraction f of it, the beat position is (unit / 4) * L * f. When the beat
    index (its integer part) changes, a click starts at the first sample of the block: a decay
    of 0.9988 per sample over a sine of 0.1 radians per sample (0.2 on the first beat of a bar,
    an octave higher), mixed with a one-sided noise burst by NoiseAmount, at the Volume (set
    and read in decibels, kept as a gain; -100 dB and below is silent). The pitch follows the
    sample rate (about 702 Hz at 44.1 kHz).

    The metronome follows a MidiPlaybackSource, connected by restoring a "PlayerID" or by
    connectToPlayer(). Stopping the player, or losing its sequence, cuts a sounding click and
    starts the count again. It takes no part in the soft bypass: Enabled switches it.

    A time signature whose numerator truncates to 0 counts as one beat per bar.

    Threads: the attributes are atomics; the player is read on the audio thread through its
    interface, which answers without waiting.
*/
class MidiMetronome : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Enabled = 0,
        Volume,
        NoiseAmount,
        numParameters
    };

    MidiMetronome (MainController* mc, const juce::String& id);
    ~MidiMetronome() override;

    juce::Identifier getType() const override               { return "MidiMetronome"; }
    juce::String getName() const override                   { return "MidiMetronome"; }
    juce::String getDescription() const override            { return "A simple metronome that connects to a MIDI player."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    /** The base's state, "PlayerID" (empty without a live player), then the attributes. */
    juce::ValueTree storeAsValueTree() const override;

    /** Connects to the module of the stored "PlayerID" when it is a MIDI player (none
        otherwise), tells the interface (slot 4 of the "other" sender), then the attributes.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The Enabled attribute is the switch: the soft bypass is not used. */
    void setSoftBypass (bool, bool) override                {}

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    //==============================================================================
    /** Follows the player (null: none). */
    void connectToPlayer (MidiPlaybackSource* player);

    /** The connected player, or null when none is connected or it is gone. */
    MidiPlaybackSource* getConnectedPlayer() const noexcept { return player.get(); }

    float getVolumeGain() const noexcept                    { return volumeGain.load(); }

    /** The beat of the last click (-1 after a stop). Audio thread. */
    int getLastBeatIndex() const noexcept                   { return lastBeatIndex; }

    /** The click's envelope and its phase step (0.1, or 0.2 for an accent). Audio thread. */
    float getEnvelopeGain() const noexcept                  { return envelope; }
    double getPhaseStep() const noexcept                    { return phaseStep; }

    /** Beats per bar and beat unit of the last sequence seen. Audio thread. */
    int getBeatsPerBar() const noexcept                     { return beatsPerBar; }
    int getBeatUnit() const noexcept                        { return beatUnit; }

private:
    void resetBeat() noexcept;

    std::atomic<float> volumeGain { 0.25f };
    juce::WeakReference<MidiPlaybackSource> player;

    // Audio thread.
    int beatsPerBar = 4, beatUnit = 4;
    int lastBeatIndex = -1;
    float envelope = 0.0f;
    double phase = 0.0, phaseStep = 0.0;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (MidiMetronome)
};

} // namespace kobu
