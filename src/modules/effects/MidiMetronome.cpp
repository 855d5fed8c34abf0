/*
 * Watches the position of a connected MIDI player and synthesises a short click whenever the beat
 * index changes. Restoring a state or connectToPlayer() sets the player; applyEffect() reads its
 * sequence, play state and position on each call, derives the beat and either starts a click, lets
 * the current one ring on or returns early. The envelope, phase and last beat index carry a click
 * across block borders. Volume lives apart from the other attributes, as a gain.
 */
#include "modules/effects/MidiMetronome.h"

#include "core/effects/EffectHelpers.h"
#include "core/midi/MidiPlayer.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/dsp/ParameterLimits.h"

#include <cmath>

namespace kobu
{

namespace metronomeIds
{
    const juce::Identifier PlayerID ("PlayerID");
}

MidiMetronome::MidiMetronome (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();

    addAttribute ("Enabled", 0.0f);
    // A gain of 0.25 is about -12.04 dB, so the starting value and the -12 given beside it differ
    // slightly.
    addAttribute ("Volume", juce::Decibels::gainToDecibels (0.25f, -100.0f), -12.0f);
    addAttribute ("NoiseAmount", 0.5f);
}

MidiMetronome::~MidiMetronome() = default;

float MidiMetronome::getAttribute (int index) const
{
    if (index == Volume)
        return juce::Decibels::gainToDecibels (volumeGain.load(), -100.0f);

    return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

void MidiMetronome::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        // Enabled is stored as exactly 0 or 1: 0.5 still switches off, 0.51 switches on.
        case Enabled:       attributes.set (Enabled, value > 0.5f ? 1.0f : 0.0f); break;
        case Volume:        volumeGain.store (juce::Decibels::decibelsToGain (value, -100.0f)); break;
        case NoiseAmount:   attributes.set (NoiseAmount, value); break;
        default:            break;
    }
}

//==============================================================================
void MidiMetronome::connectToPlayer (MidiPlaybackSource* newPlayer)
{
    player = newPlayer;
}

juce::ValueTree MidiMetronome::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();

    juce::String playerId;

    // The player is either the playback source of a MIDI player module, whose ID is then stored,
    // or a module itself. A null player fails both casts and leaves the ID empty.
    if (auto* source = dynamic_cast<const MidiPlayer::PlaybackSource*> (player.get()))
        playerId = source->getPlayer().getId();
    else if (auto* p = dynamic_cast<const Processor*> (player.get()))
        playerId = p->getId();

    v.setProperty (metronomeIds::PlayerID, playerId, nullptr);

    for (int i = 0; i < numParameters; ++i)
        v.setProperty (getAttributeId (i), (double) getAttribute (i), nullptr);

    return v;
}

void MidiMetronome::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    const auto playerId = v.getProperty (metronomeIds::PlayerID, juce::String()).toString();
    MidiPlaybackSource* found = nullptr;

    if (auto* mc = getMainController(); mc != nullptr && playerId.isNotEmpty())
    {
        auto* p = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), playerId);

        // A MIDI player module is followed through its playback source.
        if (auto* midiPlayer = dynamic_cast<MidiPlayer*> (p))
            found = &midiPlayer->getPlaybackSource();
        else
            found = dynamic_cast<MidiPlaybackSource*> (p);
    }

    connectToPlayer (found);
    // Sent after connecting, so that a listener asking for the player gets the new one.
    getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);

    for (int i = 0; i < numParameters; ++i)
        setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), 0.0));
}

//==============================================================================
void MidiMetronome::resetBeat() noexcept
{
    // No beat has the index -1, so the next valid beat differs from it and clicks, even if it is
    // the beat that sounded last.
    lastBeatIndex = -1;
    phaseStep = 0.0;
}

void MidiMetronome::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    auto* source = player.get();

    if (attributes.get (Enabled) < 0.5f || source == nullptr)
        return;

    const auto sequence = source->getCurrentSequenceInfo();

    if (sequence.hasSequence)
    {
        beatsPerBar = ParameterLimits::toInt (sequence.numerator);
        beatUnit = ParameterLimits::toInt (sequence.denominator);

        // A bar of no beats has its accent on every beat.
        if (beatsPerBar == 0)
            beatsPerBar = 1;
    }

    if (source->getPlayState() == MidiPlaybackSource::PlayState::Stop || ! sequence.hasSequence)
    {
        resetBeat();
        return;
    }

    const double position = source->getPlaybackPosition();
    // Keeps the fraction of the current pass: a position of 2.25 gives 0.25. Not a number counts
    // as the start.
    const double f = std::isnan (position) ? 0.0 : position - std::floor (position);
    // In 6/8 with a length of 3 quarters the factor is 2, which makes 6 beats; at f = 0.5, p is 3
    // and the click is a plain one, as 3 % 6 is not 0.
    const double p = ((double) beatUnit * 0.25) * (sequence.lengthInQuarters * f);
    const int beatIndex = ParameterLimits::toInt (std::floor (p));

    if (beatIndex == -1)
    {
        resetBeat();
        return;
    }

    if (beatIndex < 0 || beatIndex == lastBeatIndex)
    {
        // Within the same beat the click rings on over as many blocks as it needs; at an envelope
        // of 0 there is nothing to add.
        if (envelope == 0.0f)
            return;
    }
    else
    {
        envelope = 1.0f;
        // The sine restarts at 0, so its part of the click sets in without a jump.
        phase = 0.0;
        phaseStep = beatIndex % beatsPerBar == 0 ? 0.2 : 0.1;
        lastBeatIndex = beatIndex;
    }

    buffer.setNotClear();

    const float gain = volumeGain.load (std::memory_order_relaxed);
    const float noiseAmount = attributes.get (NoiseAmount);
    const bool stereo = effectHelpers::hasSeparateRightChannel (buffer);
    float* left = buffer.getWritePointer (0, startSample);
    float* right = stereo ? buffer.getWritePointer (1, startSample) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        // The envelope halves about every 577 samples, roughly 13 ms at 44.1 kHz.
        envelope *= 0.9988f;

        const float noise = 0.5f * random.nextFloat() - 0.5f;
        const float s = (float) std::sin (phase);
        phase += phaseStep;

        const auto click = (float) (((1.0 - (double) noiseAmount) * (double) envelope * (double) s
                                     + (double) noise * (double) envelope * (double) noiseAmount) * (double) gain);

        left[i] += click;

        // A one-channel routing clicks once.
        if (right != nullptr)
            right[i] += click;
    }
}

} // namespace kobu
