/*
 * Keeps the effects of a parent processor and passes voice starts, events and audio through them.
 * Voice, monophonic and master effects each live in a list that owns them, while allEffects and
 * the two custom orders only hold plain pointers to the same objects, so an effect has to leave
 * those as well before it is deleted. The handler adds, removes and moves effects; the render
 * methods then walk either the typed list or, once its flag is set, the custom order. Changes to a
 * custom order are made under the audio lock. A tail countdown, started by killMasterEffects and
 * advanced by renderMasterEffects, limits how long the master effects stay in soft bypass.
 */
#include "core/effects/EffectProcessorChain.h"

#include "core/effects/EffectHelpers.h"
#include "core/effects/EffectProcessorChainFactoryType.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"
#include "update/threading/EngineLocks.h"

namespace kobu
{

namespace effectChainHelpers
{
    /** Takes the iterator lock and then the audio lock (each only when enabled). */
    struct ScopedTreeLock
    {
        ScopedTreeLock (EngineLocks& locks, bool enabled)
            : iteratorLock (locks, LockHelpers::Type::IteratorLock, enabled),
              audioLock (locks, LockHelpers::Type::AudioLock, enabled)
        {
        }

        // The declaration order matters: members are built in this order whatever the initialiser
        // list says, so swapping them would reverse the locking order. Destruction runs backwards
        // and releases the audio lock first.
        LockHelpers::ScopedLock iteratorLock, audioLock;
    };

    /** Gives the constrainer to the factories of a module's modulation chains and, through
        them, of every modulator inside.
    */
    void constrainModulationChains (Processor& p, FactoryType::Constrainer* c)
    {
        for (int i = 0; i < p.getNumInternalChains(); ++i)
        {
            // The cast gives null for a missing child as well as for one that isn't a modulator
            // chain, and both are skipped.
            auto* chain = dynamic_cast<ModulatorChain*> (p.getChildProcessor (i));

            if (chain == nullptr)
                continue;

            if (auto* f = chain->getFactoryType())
                f->setConstrainer (c, false);

            // Modulators can have modulation chains of their own, so the walk recurses into each
            // one. It ends at modulators without internal chains.
            for (int m = 0; m < chain->getNumChildProcessors(); ++m)
                if (auto* child = chain->getChildProcessor (m))
                    constrainModulationChains (*child, c);
        }
    }

    /** Builds a list of effects from positions in another list; bad positions are left out. */
    template <typename EffectType>
    juce::Array<EffectType*> buildOrder (const juce::OwnedArray<EffectType>& source, const juce::Array<int>& positions)
    {
        juce::Array<EffectType*> order;
        order.ensureStorageAllocated (positions.size());

        // OwnedArray's index operator returns null for a position outside the array, so -1 from a
        // failed indexOf is dropped here too. Duplicates are kept: positions 2, 0, 2 give a list
        // that names the effect at 2 twice.
        for (auto pos : positions)
            if (auto* fx = source[pos])
                order.add (fx);

        return order;
    }
} // namespace effectChainHelpers

//==============================================================================
EffectProcessorChain::EffectProcessorChain (Processor* ownerSynth, const juce::String& id, int numVoices)
    : Processor (ownerSynth->getMainController(), id, numVoices),
      parentProcessor (ownerSynth),
      factoryType (std::make_unique<EffectProcessorChainFactoryType> (numVoices, ownerSynth))
{
}

// The pending asynchronous work of the handler goes first, while the members are still alive. The
// lists of plain pointers are emptied before the three typed lists, which delete their effects.
EffectProcessorChain::~EffectProcessorChain()
{
    // A chain is destroyed off the live tree: a lock that the order refuses here has nothing
    // left to protect.
    handler.clearAsync (this);

    factoryType.reset();
    allEffects.clear();
    customVoiceOrder.clear();
    customMasterOrder.clear();
    voiceEffects.clear();
    monoEffects.clear();
    masterEffects.clear();
}

juce::Identifier EffectProcessorChain::getType() const
{
    static const juce::Identifier type ("EffectChain");
    return type;
}

void EffectProcessorChain::setFactoryType (FactoryType* newFactoryType)
{
    // Takes ownership of the new factory type. The comparison is needed because resetting a
    // unique_ptr to the pointer it already holds would delete the object and keep the dangling
    // address.
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

void EffectProcessorChain::setOwnerEventBuffer (const KobuEventBuffer* events) noexcept
{
    // The pointer is kept for master effects that are added later, which receive it in the
    // handler's add. The chain doesn't own the buffer.
    ownerEvents = events;

    for (auto* fx : masterEffects)
        fx->setEventBuffer (events);
}

// The channel count used for the routing matrix of a newly added effect. A routable parent
// supplies its source channel count, capped at maxNumChannels; other parents count as stereo.
int EffectProcessorChain::getOwnerNumChannels() const
{
    if (auto* routable = dynamic_cast<const RoutableProcessor*> (parentProcessor))
        return juce::jmin ((int) RoutableProcessor::maxNumChannels, routable->getMatrix().getNumSourceChannels());

    return 2;
}

//==============================================================================
void EffectProcessorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* fx : allEffects)
        fx->prepareToPlay (sampleRate, samplesPerBlock);

    // The buffer only grows: after a block size of 512, a call with 256 keeps the 512 samples. A
    // block size of zero or less leaves it alone.
    if (samplesPerBlock > 0 && scratchBuffer.getNumSamples() < samplesPerBlock)
    {
        scratchBuffer.setSize (2, samplesPerBlock, true, true, true);

        if (! scratchBuffer.hasBeenCleared())
            scratchBuffer.clear();
    }

    // The tail phase lasts 0.12 seconds, which is 5292 samples at 44100 Hz. Without a valid sample
    // rate the previous length stays in place.
    if (sampleRate > 0.0)
        tailLength = (int) (0.12 * sampleRate);

    // All master effects share this one buffer, so its content can't be relied on from one effect
    // to the next.
    for (auto* fx : masterEffects)
        fx->setDryScratchBuffer (&scratchBuffer);
}

//==============================================================================
void EffectProcessorChain::renderVoiceEffectModulation (int startSample, int numSamples)
{
    for (auto* fx : voiceEffects)
        if (! fx->isBypassed())
            fx->renderModulationSpan (startSample, numSamples);
}

void EffectProcessorChain::startVoice (int voiceIndex, const KobuEvent& e)
{
    if (isBypassed())
        return;

    // Only voice effects are told which voice starts. The monophonic and master effects below have
    // a single shared state and are called without an index.
    for (auto* fx : voiceEffects)
        if (! fx->isBypassed())
            fx->startVoice (voiceIndex, e);

    for (auto* fx : monoEffects)
        if (! fx->isBypassed())
            fx->startMonophonicVoice();

    // Master effects are tested by their soft bypass state instead of isBypassed, the same test
    // renderMasterEffects uses. An effect therefore gets voice calls for as long as it is still
    // being rendered.
    for (auto* fx : masterEffects)
        if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
            fx->startMonophonicVoice();
}

void EffectProcessorChain::handleKobuEvent (const KobuEvent& e)
{
    if (isBypassed())
        return;

    for (auto* fx : allEffects)
        if (! fx->isBypassed())
            fx->handleKobuEvent (e);
}

void EffectProcessorChain::renderVoice (int voiceIndex, juce::AudioBuffer<float>& voiceBuffer, int startSample, int numSamples)
{
    if (isBypassed())
        return;

    DebugLogger::ScopedPerformanceWarning timing (parentProcessor, DebugLogger::Location::VoiceEffectRendering);

    // The relaxed load orders nothing but the flag itself. Consistency between the flag and the
    // list has to come from the audio lock, under which both are changed.
    if (useCustomVoiceOrder.load (std::memory_order_relaxed))
    {
        for (auto* fx : customVoiceOrder)
            if (! fx->isBypassed())
                fx->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
    }
    else
    {
        for (auto* fx : voiceEffects)
            if (! fx->isBypassed())
                fx->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
    }
}

void EffectProcessorChain::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (isBypassed())
        return;

    // With the voice effects running monophonically, their modulation is rendered here for the
    // same span, before the loop below processes the audio that depends on it.
    if (renderPolyAsMono)
        for (auto* fx : voiceEffects)
            if (! fx->isBypassed())
                fx->renderModulationSpan (startSample, numSamples);

    for (auto* fx : allEffects)
        if (! fx->isBypassed())
            fx->renderNextBlock (buffer, startSample, numSamples);
}

// Mirrors startVoice: voice effects stop the given voice, while the monophonic and master effects
// get a stop call without a voice index.
void EffectProcessorChain::stopVoice (int voiceIndex)
{
    if (isBypassed())
        return;

    for (auto* fx : voiceEffects)
        if (! fx->isBypassed())
            fx->stopVoice (voiceIndex);

    for (auto* fx : monoEffects)
        if (! fx->isBypassed())
            fx->stopMonophonicVoice();

    for (auto* fx : masterEffects)
        if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
            fx->stopMonophonicVoice();
}

void EffectProcessorChain::resetVoice (int voiceIndex)
{
    if (isBypassed())
        return;

    for (auto* fx : voiceEffects)
        if (! fx->isBypassed())
            fx->resetVoice (voiceIndex);

    for (auto* fx : monoEffects)
        if (! fx->isBypassed())
            fx->resetMonophonicVoice();

    for (auto* fx : masterEffects)
        if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
            fx->resetMonophonicVoice();
}

// True as soon as one active voice effect has a tail that is still sounding. Having a tail in
// principle isn't enough; isTailActive must agree.
bool EffectProcessorChain::hasTailingVoiceEffects() const noexcept
{
    for (auto* fx : voiceEffects)
        if (! fx->isBypassed() && fx->hasTail() && fx->isTailActive())
            return true;

    return false;
}

void EffectProcessorChain::renderMasterEffects (juce::AudioBuffer<float>& buffer)
{
    if (isBypassed())
        return;

    {
        // The enclosing block ends the timing before the countdown and the level measurement, so
        // only the effects themselves are measured.
        DebugLogger::ScopedPerformanceWarning timing (parentProcessor, DebugLogger::Location::MasterEffectRendering);

        if (useCustomMasterOrder.load (std::memory_order_relaxed))
        {
            for (auto* fx : customMasterOrder)
                if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                    fx->renderWholeBuffer (buffer);
        }
        else
        {
            for (auto* fx : masterEffects)
                if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                    fx->renderWholeBuffer (buffer);
        }
    }

    // A running tail phase ends once its countdown reaches zero or below; a countdown that
    // lands exactly on zero (a tail length that is a multiple of the block size) ends too.
    const int64_t countdown = tailCountdown.load (std::memory_order_relaxed);

    // A negative countdown means that no tail phase is running. With 5292 samples and blocks of
    // 512, ten blocks leave 172; the eleventh gives -340 and ends the phase.
    if (countdown >= 0)
    {
        const int64_t remaining = countdown - buffer.getNumSamples();

        if (remaining <= 0)
            endTailPhase();
        else
            tailCountdown.store (remaining, std::memory_order_relaxed);
    }

    // JUCE keeps a flag for cleared buffers, so silence can be displayed without scanning the
    // samples.
    if (buffer.hasBeenCleared())
    {
        setDisplayValue (1, 0.0f);
        setDisplayValue (3, 0.0f);
        return;
    }

    // A single-channel buffer shows its one channel on both sides.
    const int numSamples = buffer.getNumSamples();
    const float left = effectHelpers::getMagnitude (buffer, 0, 0, numSamples);
    const float right = buffer.getNumChannels() > 1 ? effectHelpers::getMagnitude (buffer, 1, 0, numSamples) : left;

    setDisplayValue (1, left);
    setDisplayValue (3, right);
}

//==============================================================================
void EffectProcessorChain::killMasterEffects()
{
    // A running countdown isn't restarted, so repeated calls can't prolong the tail phase.
    if (tailCountdown.load() > 0)
        return;

    // A bypassed chain returns early from renderMasterEffects and would never advance a countdown,
    // so none is started.
    if (isBypassed())
    {
        tailCountdown.store (-1);
        return;
    }

    bool anyTail = false;

    // One active master effect with a tail is enough to start the phase. Without any, the effects
    // and the countdown stay untouched.
    for (auto* fx : masterEffects)
    {
        if (fx->hasTail() && ! fx->isBypassed())
        {
            anyTail = true;
            break;
        }
    }

    if (! anyTail)
        return;

    LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock);

    // Soft bypass is applied to all active master effects, including those without a tail. The
    // countdown is set under the same lock, so rendering that holds the lock can't see one change
    // without the other.
    for (auto* fx : masterEffects)
        if (! fx->isBypassed())
            fx->setSoftBypass (true, true);

    tailCountdown.store (tailLength);
}

void EffectProcessorChain::restoreMasterEffects()
{
    // Leaves the tail phase early: the soft bypass states are updated and the countdown is marked
    // as idle. Unlike endTailPhase, this doesn't reset the tails.
    for (auto* fx : masterEffects)
        fx->updateSoftBypass();

    tailCountdown.store (-1);
}

void EffectProcessorChain::endTailPhase()
{
    // Called from renderMasterEffects when the countdown runs out, so this work happens during
    // rendering. Tails are reset last, after the bypass states have been updated and the phase is
    // marked as over.
    for (auto* fx : masterEffects)
        fx->updateSoftBypass();

    tailCountdown.store (-1);

    for (auto* fx : masterEffects)
        if (fx->hasTail())
            fx->resetTail();
}

//==============================================================================
void EffectProcessorChain::setCustomVoiceOrder (const juce::Array<int>& positions)
{
    // Positions refer to voiceEffects, not to allEffects. The list is built before locking, and
    // since newOrder is declared before the lock, the old storage it receives in the swap is freed
    // after the lock is released. An empty list is a valid order in which renderVoice runs no
    // effects.
    auto newOrder = effectChainHelpers::buildOrder (voiceEffects, positions);

    LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock);
    customVoiceOrder.swapWith (newOrder);
    useCustomVoiceOrder.store (true);
}

void EffectProcessorChain::setCustomMasterOrder (const juce::Array<int>& positions)
{
    // Works like setCustomVoiceOrder, with positions that refer to masterEffects.
    auto newOrder = effectChainHelpers::buildOrder (masterEffects, positions);

    LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock);
    customMasterOrder.swapWith (newOrder);
    useCustomMasterOrder.store (true);
}

void EffectProcessorChain::resetCustomOrders()
{
    // These outlive the lock declared below them, so the storage swapped into them is freed
    // without holding up the audio thread.
    juce::Array<VoiceEffectProcessor*> oldVoiceOrder;
    juce::Array<MasterEffectProcessor*> oldMasterOrder;

    LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock);
    useCustomVoiceOrder.store (false);
    useCustomMasterOrder.store (false);
    customVoiceOrder.swapWith (oldVoiceOrder);
    customMasterOrder.swapWith (oldMasterOrder);
}

void EffectProcessorChain::setCustomOrder (int start, int end, const juce::var& order)
{
    // A value that isn't an array returns rendering to the typed lists. The bypass states of the
    // effects aren't changed on this path.
    if (! order.isArray())
    {
        resetCustomOrders();
        return;
    }

    const auto numEffects = allEffects.size();
    juce::Array<int> indexes;

    // Effects before start keep their place, the array gives what follows, and the effects from
    // end onwards are appended. With six effects, start 1, end 4 and the array 3, 2, the result is
    // 0, 3, 2, 4, 5; effect 1 is left out and gets bypassed below.
    for (int i = 0; i < juce::jmin (start, numEffects); ++i)
        indexes.add (i);

    for (const auto& v : *order.getArray())
        if (const auto i = (int) v; juce::isPositiveAndBelow (i, numEffects))
            indexes.add (i);

    // Equal start and end values mean that nothing is appended after the array.
    if (start != end)
        for (int i = juce::jmax (0, end); i < numEffects; ++i)
            indexes.add (i);

    // Voice and master effects render in lists of their own: each keeps the order above.
    juce::Array<int> voicePositions, masterPositions;

    // Translates positions in allEffects into positions in the typed lists. If allEffects holds
    // voice A, master B, voice C, master D, the order 3, 2, 1, 0 gives voice positions 1, 0 and
    // master positions 1, 0. Monophonic effects have no custom order and are affected only through
    // the bypass step.
    for (auto i : indexes)
    {
        auto* fx = allEffects[i];

        if (fx == nullptr)
            continue;

        if (auto* v = dynamic_cast<VoiceEffectProcessor*> (fx))
            voicePositions.add (voiceEffects.indexOf (v));
        else if (auto* m = dynamic_cast<MasterEffectProcessor*> (fx))
            masterPositions.add (masterEffects.indexOf (m));
    }

    auto newVoiceOrder = effectChainHelpers::buildOrder (voiceEffects, voicePositions);
    auto newMasterOrder = effectChainHelpers::buildOrder (masterEffects, masterPositions);

    {
        // Both orders and both flags change under one lock, so a holder of the audio lock finds
        // either the old pair or the new one.
        LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock);
        customVoiceOrder.swapWith (newVoiceOrder);
        customMasterOrder.swapWith (newMasterOrder);
        useCustomVoiceOrder.store (true);
        useCustomMasterOrder.store (true);
    }

    // An effect that is named in the order is also switched on, even if it was bypassed before.
    // Notifications are dispatched asynchronously.
    for (int i = 0; i < numEffects; ++i)
        if (auto* fx = allEffects[i])
            fx->setBypassed (! indexes.contains (i), dispatch::dispatchAsync);
}

//==============================================================================
void EffectProcessorChain::EffectChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* fx = dynamic_cast<EffectProcessor*> (newProcessor);

    // Only effects belong into an effect chain.
    jassert (fx != nullptr);

    if (fx == nullptr)
        return;

    for (int i = 0; i < fx->getNumInternalChains(); ++i)
        if (auto* modChain = dynamic_cast<ModulatorChain*> (fx->getChildProcessor (i)))
            modChain->setColour (fx->getColour());

    // A constrainer set on the chain has to reach the new effect's modulation chains too, or they
    // would accept modulators that the chain excludes.
    if (auto* f = chain.getFactoryType())
        if (auto* c = f->getConstrainer())
            effectChainHelpers::constrainModulationChains (*fx, c);

    fx->setParentProcessor (&chain);

    // Preparing happens before the lock and before the effect joins a list, so rendering never
    // meets it unprepared and the lock is held briefly. If the chain has no sample rate yet, its
    // own prepareToPlay does this later.
    if (chain.getSampleRate() > 0.0)
        fx->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

    {
        // A chain outside the live tree takes neither lock.
        effectChainHelpers::ScopedTreeLock sl (chain.getEngineLocks(), chain.isAttachedToTree());

        fx->setAttachedToTree (chain.isAttachedToTree());

        if (auto* voiceFx = dynamic_cast<VoiceEffectProcessor*> (fx))
        {
            // A null sibling, or one of another kind, makes indexOf return -1, and
            // OwnedArray::insert appends for a negative index. The same applies to the other two
            // kinds.
            chain.voiceEffects.insert (chain.voiceEffects.indexOf (dynamic_cast<VoiceEffectProcessor*> (siblingToInsertBefore)), voiceFx);
            voiceFx->setRenderAsMonophonic (chain.renderPolyAsMono);
        }
        else if (auto* masterFx = dynamic_cast<MasterEffectProcessor*> (fx))
        {
            chain.masterEffects.insert (chain.masterEffects.indexOf (dynamic_cast<MasterEffectProcessor*> (siblingToInsertBefore)), masterFx);
            masterFx->setDryScratchBuffer (&chain.scratchBuffer);
            masterFx->setEventBuffer (chain.ownerEvents);
        }
        else if (auto* monoFx = dynamic_cast<MonophonicEffectProcessor*> (fx))
        {
            chain.monoEffects.insert (chain.monoEffects.indexOf (dynamic_cast<MonophonicEffectProcessor*> (siblingToInsertBefore)), monoFx);
        }

        chain.allEffects.add (fx);
    }

    if (auto* routable = dynamic_cast<RoutableProcessor*> (fx))
    {
        const int numChannels = chain.getOwnerNumChannels();
        routable->getMatrix().setNumSourceChannels (numChannels);
        routable->getMatrix().setNumDestinationChannels (numChannels);
        routable->getMatrix().setModule (chain.parentProcessor);
    }

    // A script effect compiles as soon as it is in the chain, whoever added it. The children
    // of a chain that is being restored wait for their stored scripts: their own restore
    // compiles them, or the builder of the tree compiles every script once the tree stands.
    if (! chain.isAddingRestoredChildren())
        if (auto* mc = chain.getMainController())
            mc->startScriptCompilation (fx);

    // Sent after the locks are released, when the effect is already in its lists and listeners can
    // look it up.
    sendChangeMessage (Listener::ProcessorAdded, fx);
}

void EffectProcessorChain::EffectChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* fx = dynamic_cast<EffectProcessor*> (processorToBeRemoved);

    if (fx == nullptr)
        return;

    // Listeners are told first, while the effect is still alive and in its lists.
    sendChangeMessage (Listener::ProcessorRemoved, fx);

    // Declared outside the locked block so that the effect's destructor runs after both locks are
    // released.
    std::unique_ptr<EffectProcessor> toDelete;

    {
        effectChainHelpers::ScopedTreeLock sl (chain.getEngineLocks(), true);

        fx->setAttachedToTree (false);
        chain.allEffects.removeAllInstancesOf (fx);

        if (auto* voiceFx = dynamic_cast<VoiceEffectProcessor*> (fx))
        {
            // The custom order must drop the pointer as well, or renderVoice would go on calling a
            // removed effect. Passing false to removeObject below takes the effect out without
            // deleting it.
            chain.customVoiceOrder.removeAllInstancesOf (voiceFx);
            chain.voiceEffects.removeObject (voiceFx, false);
        }
        else if (auto* masterFx = dynamic_cast<MasterEffectProcessor*> (fx))
        {
            chain.customMasterOrder.removeAllInstancesOf (masterFx);
            chain.masterEffects.removeObject (masterFx, false);
        }
        else if (auto* monoFx = dynamic_cast<MonophonicEffectProcessor*> (fx))
        {
            chain.monoEffects.removeObject (monoFx, false);
        }
    }

    // If deleteProcessor is false, the caller becomes the owner of the effect.
    if (deleteProcessor)
        toDelete.reset (fx);
}

Processor* EffectProcessorChain::EffectChainHandler::getProcessor (int processorIndex)
{
    return const_cast<Processor*> (static_cast<const EffectChainHandler&> (*this).getProcessor (processorIndex));
}

// Indexes run through the voice, then the monophonic, then the master effects, which can differ
// from the order in allEffects. With two voice, one monophonic and three master effects, index 4
// becomes 2, then 1, and gives the second master effect. Indexes outside the range give null.
const Processor* EffectProcessorChain::EffectChainHandler::getProcessor (int processorIndex) const
{
    if (processorIndex < 0)
        return nullptr;

    if (processorIndex < chain.voiceEffects.size())
        return chain.voiceEffects.getUnchecked (processorIndex);

    processorIndex -= chain.voiceEffects.size();

    if (processorIndex < chain.monoEffects.size())
        return chain.monoEffects.getUnchecked (processorIndex);

    processorIndex -= chain.monoEffects.size();

    if (processorIndex < chain.masterEffects.size())
        return chain.masterEffects.getUnchecked (processorIndex);

    return nullptr;
}

int EffectProcessorChain::EffectChainHandler::getNumProcessors() const
{
    return chain.allEffects.size();
}

// Moves master effects only; others are ignored. The effect swaps places with the one at the
// target, so a delta of 2 leaves the effect in between where it is.
void EffectProcessorChain::EffectChainHandler::moveProcessor (Processor* processorInChain, int delta)
{
    auto* fx = dynamic_cast<MasterEffectProcessor*> (processorInChain);

    if (fx == nullptr)
        return;

    const int a = chain.masterEffects.indexOf (fx);
    const int b = chain.allEffects.indexOf (fx);

    if (a == -1)
        return;

    // The effect has separate positions in the two lists, so delta is applied to each on its own.
    const int targetA = juce::jlimit (0, chain.masterEffects.size(), a + delta);
    const int targetB = juce::jlimit (0, chain.allEffects.size(), b + delta);

    if (targetA == a)
        return;

    LockHelpers::ScopedLock sl (chain.getEngineLocks(), LockHelpers::Type::AudioLock);

    // A target past the end of a list leaves that list as it is.
    if (targetA < chain.masterEffects.size())
        chain.masterEffects.swap (a, targetA);

    if (b != -1 && targetB < chain.allEffects.size())
        chain.allEffects.swap (b, targetB);
}

void EffectProcessorChain::EffectChainHandler::clear()
{
    // Sent before anything is deleted, so listeners can still let go of effects they refer to.
    sendChangeMessage (Listener::Cleared, nullptr);

    // The lists of plain pointers go first, so none of them ever names a deleted effect.
    chain.allEffects.clear();
    chain.customVoiceOrder.clear();
    chain.customMasterOrder.clear();

    // Removing from the end avoids shifting the remaining entries. Passing true deletes each
    // effect.
    for (int i = chain.voiceEffects.size(); --i >= 0;)
        chain.voiceEffects.remove (i, true);

    for (int i = chain.masterEffects.size(); --i >= 0;)
        chain.masterEffects.remove (i, true);

    for (int i = chain.monoEffects.size(); --i >= 0;)
        chain.monoEffects.remove (i, true);
}

} // namespace kobu
