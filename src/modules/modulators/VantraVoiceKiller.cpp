/*
 * Keeps one atomic flag per voice that startVoice() raises and reset() lowers; isPlaying() reports
 * nothing but that flag, so note-offs and levels play no part in a voice's end. The constructor
 * builds the voice states and schedules connectToVoiceResetter(), which climbs the module tree to
 * the nearest ModulatorSynth and registers this object with its networks. From then on their
 * resets arrive in onVoiceReset(), which lowers the flags. calculateBlock() writes only ones, so
 * the gain stays untouched throughout.
 */
#include "modules/modulators/VantraVoiceKiller.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "networks/hosts/HardcodedSwappableEffect.h"
#include "nodegraph/network/DspNetworkHolder.h"

namespace kobu
{

VantraVoiceKiller::VantraVoiceKiller (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode)
    : Modulation (Modulation::Gain),
      EnvelopeModulator (mc, id, numVoices)
{
    // Called in this body and not in a base constructor, so a virtual call to createVoiceState()
    // already reaches this class's override; getState() depends on the states being of type State.
    createVoiceStates (false);

    // The lambda holds a weak reference instead of this, because the processor may be deleted
    // before the delay has passed; the reference then yields null and the cast fails.
    juce::Timer::callAfterDelay (connectDelayMilliseconds, [killer = juce::WeakReference<Processor> (this)]
    {
        if (auto* k = dynamic_cast<VantraVoiceKiller*> (killer.get()))
            k->connectToVoiceResetter();
    });
}

VantraVoiceKiller::~VantraVoiceKiller() = default;

VantraVoiceKiller::State* VantraVoiceKiller::getState (int voiceIndex) const noexcept
{
    // With 8 voices, 0 to 7 pass while -1 and 8 give null, which the callers treat as nothing to
    // do or not playing.
    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return static_cast<State*> (getVoiceState (voiceIndex));
}

float VantraVoiceKiller::startVoice (int voiceIndex)
{
    if (auto* s = getState (voiceIndex))
        s->active.store (true);

    return 1.0f;
}

void VantraVoiceKiller::reset (int voiceIndex)
{
    if (auto* s = getState (voiceIndex))
        s->active.store (false);
}

bool VantraVoiceKiller::isPlaying (int voiceIndex) const
{
    auto* s = getState (voiceIndex);
    return s != nullptr && s->active.load();
}

void VantraVoiceKiller::calculateBlock (int startIndex, int numValues)
{
    // Only the requested range is written: startIndex 64 with 32 values fills 64 to 95.
    if (auto* values = getComputedValues(); values != nullptr && numValues > 0)
        juce::FloatVectorOperations::fill (values + startIndex, 1.0f, numValues);
}

void VantraVoiceKiller::onVoiceReset (bool allVoices, int voiceIndex)
{
    // With allVoices set, voiceIndex is not read.
    if (allVoices)
    {
        for (int i = 0; i < getVoiceAmount(); ++i)
            reset (i);

        return;
    }

    reset (voiceIndex);
}

int VantraVoiceKiller::getNumActiveVoices() const
{
    int n = 0;

    for (int i = 0; i < getVoiceAmount(); ++i)
        if (isPlaying (i))
            ++n;

    return n;
}

//==============================================================================
void VantraVoiceKiller::connectToVoiceResetter()
{
    // An existing connection and a missing parent take the same exit, but a missing parent leaves
    // connected false, so a later call can still succeed.
    auto* parent = connected ? nullptr : ProcessorHelpers::findParentProcessor (this);

    if (parent == nullptr)
        return;

    ModulatorSynth* synth = nullptr;

    // The search keeps parent unchanged, because the check below needs the chain that directly
    // holds the killer, not just a generator somewhere above it.
    for (auto* p = parent; p != nullptr && synth == nullptr; p = ProcessorHelpers::findParentProcessor (p))
        synth = dynamic_cast<ModulatorSynth*> (p);

    if (synth == nullptr)
        return;

    // Only the gain chain ends voices: in any other chain the killer has nothing to do, for good.
    if (synth->getChildProcessor (ModulatorSynth::GainModulation) != parent)
    {
        connected = true;
        return;
    }

    // The generator's networks send their voice resets to it: a script synthesiser's (its
    // network holder's resetter), or a compiled network's.
    if (auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (synth))
    {
        // A holder without a voice handler is not marked connected and still goes through the
        // check for a compiled network.
        if (holder->getVoiceHandler() != nullptr)
        {
            holder->setVoiceResetter (this);
            connected = true;
            return;
        }
    }

    if (auto* hardcoded = dynamic_cast<HardcodedSwappableEffect*> (synth))
    {
        hardcoded->setVoiceResetter (this);
        connected = true;
    }

    // A generator without networks: the killer stays unconnected.
}

} // namespace kobu
