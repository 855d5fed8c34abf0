/*
 * Manages a chain that owns voice-start modulators, envelopes and time-variant modulators and is
 * itself an envelope modulator. Mode, gain origin and playback preparation are set on the chain
 * and handed down to its modulators, and a change of mode also replaces the factory. In Combined
 * mode the chain holds extra offset buffers, sized in prepareToPlay(). Small per-voice tables
 * track start values and event slots, which markVoiceEnded() releases.
 */
#include "core/modulation/ModulatorChain.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorFactories.h"
#include "nodegraph/core/OpaqueNode.h"
#include "complexdata/Table.h"

#include <cmath>

namespace kobu
{

//==============================================================================
void ModulatorChain::CombinedOffsets::clear() noexcept
{
    // With no values the two blocks are unallocated, so there is nothing to clear.
    if (numValues > 0)
    {
        juce::FloatVectorOperations::clear (monophonicOffsets.getData(), numValues);
        juce::FloatVectorOperations::clear (polyphonicOffsets.getData(), numValues);
    }
}

//==============================================================================
ModulatorChain::ModulatorChain (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m, Processor* ownerProcessor)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices),
      owner (ownerProcessor),
      textConverter (Table::defaultValueToText)
{
    // Modulation already holds m, because the most derived class initialises a virtual base. This
    // call therefore stops at the unchanged mode, but only after creating the first factory.
    setMode (m, juce::dontSendNotification);

    const float init = getInitialValue();

    for (auto& v : voiceStartValues)
        v = init;

    // -1 marks a voice without an event slot; markVoiceEnded() relies on it.
    for (auto& slot : voiceEventSlots)
        slot = -1;

    setEditorState (Processor::Visible, false);
}

ModulatorChain::~ModulatorChain()
{
    // A chain is destroyed off the live tree: a lock that the order refuses here has nothing
    // left to protect.
    handler.clearAsync (this);

    while (! ownedTimeVariants.isEmpty())
        ownedTimeVariants.removeLast();

    while (! ownedEnvelopes.isEmpty())
        ownedEnvelopes.removeLast();

    while (! ownedVoiceStarts.isEmpty())
        ownedVoiceStarts.removeLast();

    // Holds plain pointers to modulators that the owned arrays have deleted, so it must not be
    // iterated between those loops and this line.
    modulatorOrder.clear();
    factoryType.reset();
    combinedOffsets.reset();
}

juce::Identifier ModulatorChain::getType() const
{
    static const juce::Identifier type ("ModulatorChain");
    return type;
}

void ModulatorChain::setFactoryType (FactoryType* newFactoryType)
{
    // Takes ownership. Passing the factory already in use is a no-op, since resetting to the same
    // pointer could delete it.
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

juce::Colour ModulatorChain::getColour() const
{
    const auto c = Modulator::getColour();

    // An ARGB value of 0 is the initial colour and means none was set; the chain then picks one by
    // mode, with Gain and Offset sharing the first.
    if (c.getARGB() != 0)
        return c;

    const auto m = getMode();
    return (m == Gain || m == Offset) ? juce::Colour (0xFFBE952C) : juce::Colour (0xFF7559A4);
}

//==============================================================================
namespace modulatorChainHelpers
{
    /** Moves the constrainers of the old factory to the new one: the one the old factory owned
        stays owned, the one in force stays in force.
    */
    void moveConstrainers (FactoryType* oldFactory, ModulatorFactoryType& newFactory)
    {
        if (oldFactory == nullptr)
            return;

        // Read before the release below, which may change what the old factory reports.
        auto* inForce = oldFactory->getConstrainer();
        std::unique_ptr<FactoryType::Constrainer> owned;

        if (auto* mf = dynamic_cast<ModulatorFactoryType*> (oldFactory))
            owned = mf->releaseOwnedConstrainer();

        // Kept for the comparison further down, because owned is empty once it has been released.
        auto* ownedPointer = owned.get();

        if (owned != nullptr)
            newFactory.setConstrainer (owned.release(), true);

        // Runs last so that it decides what is in force. If the old factory owned A while B was in
        // force, A is handed over with ownership, then B is set without it. If A was in force
        // itself, this step is skipped.
        if (inForce != ownedPointer)
            newFactory.setConstrainer (inForce, false);
    }
} // namespace modulatorChainHelpers

void ModulatorChain::setMode (Modulation::Mode newMode, juce::NotificationType n)
{
    // A voice-start-only chain keeps accepting voice-start modulators only: it computes no
    // blocks, so anything else would be owned but never heard.
    ModulatorFactoryType* newFactory = nullptr;

    if (voiceStartOnly)
        newFactory = new VoiceStartModulatorFactoryType (getVoiceAmount(), newMode == Combined ? Gain : newMode, owner);
    else
        newFactory = new ModulatorChainFactoryType (getVoiceAmount(), newMode == Combined ? Gain : newMode, owner);

    // Must precede setFactoryType(), which destroys the old factory and whatever it still owns.
    modulatorChainHelpers::moveConstrainers (factoryType.get(), *newFactory);
    setFactoryType (newFactory);

    // Checked only after the factory was replaced: the constructor and repeated calls rely on
    // getting a new factory even when the mode stays the same.
    if (newMode == getMode())
        return;

    Modulation::setMode (newMode, n);

    if (newMode == Combined)
    {
        // Combined mode needs its offset buffers. Before the first preparation the sample rate is
        // not positive, and the later prepareToPlay() creates them instead. The modulators keep
        // their own modes here.
        if (getSampleRate() > 0.0)
            prepareToPlay (getSampleRate(), getLargestBlockSize());

        return;
    }

    // In every other mode the modulators have to follow the chain.
    for (auto* m : modulatorOrder)
        m->getModulation().setMode (newMode, n);
}

void ModulatorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    if (getMode() == Combined)
    {
        if (combinedOffsets == nullptr)
            combinedOffsets = std::make_unique<CombinedOffsets>();

        // One value per eight samples: a block of 512 gives 64, and a block shorter than 8 gives 0
        // and leaves the buffers unallocated.
        const int numValues = samplesPerBlock / 8;

        if (combinedOffsets->numValues != numValues)
        {
            combinedOffsets->monophonicOffsets.free();
            combinedOffsets->polyphonicOffsets.free();
            // Zero until both buffers exist again, so that clear() never works with a count that
            // has no memory behind it.
            combinedOffsets->numValues = 0;

            if (numValues > 0)
            {
                combinedOffsets->monophonicOffsets.calloc ((size_t) numValues);
                combinedOffsets->polyphonicOffsets.calloc ((size_t) numValues);
                combinedOffsets->numValues = numValues;
            }
        }

        // Needed when the size is unchanged and the buffers still hold offsets from earlier
        // blocks.
        combinedOffsets->clear();
    }

    // Voice-start modulators are left out, as they compute no blocks.
    for (auto* e : ownedEnvelopes)
        e->prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* t : ownedTimeVariants)
        t->prepareToPlay (sampleRate, samplesPerBlock);
}

void ModulatorChain::setGainOrigin (float newGainOrigin)
{
    Modulation::setGainOrigin (newGainOrigin);

    for (auto* m : modulatorOrder)
        m->getModulation().setGainOrigin (newGainOrigin);
}

juce::ValueTree ModulatorChain::storeAsValueTree() const
{
    // Calls Processor directly and skips the envelope's version, so the chain's own monophonic,
    // retrigger, mode and bipolar settings are not written. restoreFromValueTree() mirrors this.
    auto v = Processor::storeAsValueTree();
    v.setProperty (ModulationIds::Intensity, (double) getIntensity(), nullptr);
    return v;
}

void ModulatorChain::restoreFromValueTree (const juce::ValueTree& v)
{
    Processor::restoreFromValueTree (v);
    setIntensity ((float) (double) v.getProperty (ModulationIds::Intensity, 1.0));
}

//==============================================================================
void ModulatorChain::setInitialValue (float newValue)
{
    // In Pitch mode the argument is in semitones and is stored as a frequency ratio: 12 becomes 2,
    // 0 becomes 1 and -12 becomes 0.5.
    const float stored = getMode() == Pitch ? std::exp2 (newValue / 12.0f) : newValue;
    explicitInitialValue.store (stored);
    // A value equal to the mode's neutral value clears the flag. It is written after the value, so
    // a reader that checks the flag first also finds the matching value.
    explicitInitialValueSet.store (stored != getNeutralValue (getMode()));
}

void ModulatorChain::makeVoiceStartChain()
{
    // Remembered so that a later setMode() builds the same restricted kind of factory again.
    voiceStartOnly = true;

    auto* newFactory = new VoiceStartModulatorFactoryType (getVoiceAmount(), getMode() == Combined ? Gain : getMode(), owner);
    modulatorChainHelpers::moveConstrainers (factoryType.get(), *newFactory);
    setFactoryType (newFactory);

    const float init = getInitialValue();

    // Every voice starts over from the current initial value, replacing what the constructor
    // filled in.
    for (auto& v : voiceStartValues)
        v = init;

    setDisplayValue (1, init);
}

void ModulatorChain::prefetchSpanState() const noexcept
{
   #if defined (__GNUC__)
    // These are hints only and change no state. The base parts are requested separately because
    // they sit at other addresses within the object.
    __builtin_prefetch (this);
    __builtin_prefetch (static_cast<const Modulation*> (this));
    __builtin_prefetch (static_cast<const VoiceModulation*> (this));
    prefetchFlags();
    __builtin_prefetch (&handler.anyVoiceStartInUse);
    __builtin_prefetch (handler.polyEnvelopesInUse.begin());
    __builtin_prefetch (&constantValueActive);
    __builtin_prefetch (&modulationBuffers);
    runtimeSource.prefetchConnectionCount();

    // Waits for its pointer, but the owner's next records start loading meanwhile.
    if (auto* offsets = combinedOffsets.get())
        __builtin_prefetch (offsets);

    // The bypass flag is the module's own and has no address to hand out: it is read, which
    // starts the load just the same. Nothing waits for the value.
    juce::ignoreUnused (isBypassed());
   #endif
}

bool ModulatorChain::isVoiceActive (int voiceIndex) const noexcept
{
    // The range check has to come first: test() throws for an index beyond the set, which would
    // terminate the program in a noexcept function.
    return juce::isPositiveAndBelow (voiceIndex, maxNumVoices) && activeVoices.test ((size_t) voiceIndex);
}

void ModulatorChain::markVoiceEnded (int voiceIndex) noexcept
{
    if (! juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        return;

    const int slot = voiceEventSlots[voiceIndex];

    // A slot of -1 fails this check, so a voice without an event is left alone.
    if (juce::isPositiveAndBelow (slot, 256))
    {
        // Releasing the slot makes a repeated call harmless: with slot 5, the first call sets
        // eventStates[5] to 3 and the second finds -1 and writes nothing, even if slot 5 has been
        // reused.
        voiceEventSlots[voiceIndex] = -1;
        eventStates[slot] = 3;
    }
}

} // namespace kobu
