/*
 * Holds one effect by pointer and passes the engine's calls on to it, while the pointer can be
 * exchanged at run time. A load runs from setEffect() through adopt(), removeHeldEffect() and
 * install(); clearEffect() takes the same path with an EmptyFX. wrappedEffect, currentIndex and
 * clearFlag describe one state and must stay in step. Where both locks are taken, the iterator
 * lock comes before the audio lock, and new code must keep that order to avoid a deadlock.
 */
#include "modules/effects/SlotFX.h"

#include "core/effects/EffectProcessorChainFactoryType.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"
#include "modules/effects/EmptyFX.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

// The match is exact and works on type ids, so a further type that must not sit in a slot has to
// be added to this array, or it passes the check.
bool SlotFX::Constrainer::allowType (const juce::Identifier& typeId)
{
    static const juce::Identifier refused[] = { "PolyphonicFilter", "PolyshapeFX", "HarmonicFilter", "HarmonicFilterMono",
                                                "StereoFX", "RouteFX", "SlotFX",
                                                // the other per-voice effects
                                                "PolyScriptFX", "HardcodedPolyphonicFX", "NoiseGrainPlayer" };

    for (const auto& r : refused)
        if (typeId == r)
            return false;

    return true;
}

//==============================================================================
SlotFX::SlotFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();

    {
        // This factory only supplies the names. Their order matters later, because currentIndex is
        // a position in loadableTypes; setEffect() uses the same constrainer, so both work from
        // the same rules.
        EffectProcessorChainFactoryType factory (128, this);
        factory.setConstrainer (new Constrainer(), true);

        for (const auto& entry : factory.getAllowedTypes())
            loadableTypes.add (entry.type.toString());
    }

    clearEffect();
}

SlotFX::~SlotFX()
{
    wrappedEffect.reset();
}

//==============================================================================
void SlotFX::adopt (MasterEffectProcessor& effect, const juce::String& typeName)
{
    // A slot that isn't prepared yet has no sample rate to pass on; its own prepareToPlay()
    // reaches the held effect later. The effect isn't in wrappedEffect yet, so no lock is needed.
    if (getSampleRate() > 0.0)
        effect.prepareToPlay (getSampleRate(), getLargestBlockSize());

    effect.setParentProcessor (this);
    effect.setId (getId() + "_" + typeName);
}

void SlotFX::removeHeldEffect()
{
    // Declared outside the locked block so that the pointer outlives the locks. After the move
    // wrappedEffect is null until install() runs, while clearFlag keeps its former value, so calls
    // from the audio thread must test the pointer too.
    std::unique_ptr<MasterEffectProcessor> old;

    {
        auto* mc = getMainController();
        const bool attached = isAttachedToTree();
        LockHelpers::ScopedLock iteratorLock (mc->getEngineLocks(), LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock, attached);

        old = std::move (wrappedEffect);

        if (old != nullptr)
            old->setAttachedToTree (false);
    }

    // Deleted later, on a thread where that is safe, never under the locks.
    if (old != nullptr)
        getMainController()->getGlobalAsyncModuleHandler().removeAsync (old.release(), {});
}

void SlotFX::install (std::unique_ptr<MasterEffectProcessor> effect)
{
    auto* mc = getMainController();
    const bool attached = isAttachedToTree();
    // Found out before the move below, which leaves the parameter null.
    const bool empty = dynamic_cast<EmptyFX*> (effect.get()) != nullptr;

    LockHelpers::ScopedLock iteratorLock (mc->getEngineLocks(), LockHelpers::Type::IteratorLock, attached);
    LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock, attached);

    wrappedEffect = std::move (effect);
    wrappedEffect->setAttachedToTree (attached);
    wrappedEffect->setDryScratchBuffer (getDryScratchBuffer());
    clearFlag.store (empty);
}

bool SlotFX::setEffect (const juce::String& name, bool)
{
    const int index = loadableTypes.indexOf (name);

    // An unlisted or refused name fails on any slot, an empty one too (whose index is -1 as
    // well): it must not pass for the type that is loaded already.
    if (index == -1)
    {
        if (currentIndex != -1)
            clearEffect();

        return false;
    }

    if (index == currentIndex)
        return true;

    std::unique_ptr<MasterEffectProcessor> fresh;

    {
        EffectProcessorChainFactoryType factory (128, this);
        factory.setConstrainer (new Constrainer(), true);

        currentIndex = index;
        std::unique_ptr<Processor> p (factory.createAllowedProcessor (juce::Identifier (name), name));

        if (auto* effect = dynamic_cast<MasterEffectProcessor*> (p.get()))
        {
            p.release();
            fresh.reset (effect);
        }
    }

    if (fresh == nullptr)
    {
        clearEffect();
        return true;
    }

    // Preparing the new effect before the old one leaves keeps the time without an effect short.
    // The factory got the type name as id, so getId() is "Delay" here and becomes "FX1_Delay" in
    // adopt().
    adopt (*fresh, fresh->getId());
    removeHeldEffect();

    // Taken before the move empties fresh; it stays valid because wrappedEffect then owns the
    // effect. Compiling waits until the script effect is in place and install() has released its
    // locks.
    auto* script = dynamic_cast<JavascriptProcessor*> (fresh.get());
    install (std::move (fresh));

    if (script != nullptr)
    {
        scriptFlag = true;
        script->compileScript();
    }

    return true;
}

void SlotFX::clearEffect()
{
    removeHeldEffect();

    auto empty = std::make_unique<EmptyFX> (getMainController(), "Empty");
    adopt (*empty, "Empty");
    install (std::move (empty));
    // Without this, a later request for the former type would match currentIndex in setEffect()
    // and leave the slot empty.
    currentIndex = -1;
}

bool SlotFX::swap (HotswappableProcessor* otherSwappable)
{
    auto* other = dynamic_cast<SlotFX*> (otherSwappable);

    if (other == nullptr)
        return false;

    if (other == this)
        return true;

    {
        auto* mc = getMainController();
        const bool attached = isAttachedToTree() || other->isAttachedToTree();
        LockHelpers::ScopedLock iteratorLock (mc->getEngineLocks(), LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock, attached);

        // Index and flag travel with the effect: if this slot has index 3 and the other is empty,
        // this one ends with -1 and true, the other with 3 and false.
        std::swap (wrappedEffect, other->wrappedEffect);
        std::swap (currentIndex, other->currentIndex);

        const bool clear = clearFlag.load();
        clearFlag.store (other->clearFlag.load());
        other->clearFlag.store (clear);

        // Each effect took its parent, tree state and scratch buffer from its former slot, so all
        // three are renewed before the audio thread can render again.
        for (auto* slot : { this, other })
        {
            if (auto* held = slot->wrappedEffect.get())
            {
                held->setParentProcessor (slot);
                held->setAttachedToTree (slot->isAttachedToTree());
                held->setDryScratchBuffer (slot->getDryScratchBuffer());
            }
        }
    }

    for (auto* slot : { this, other })
    {
        if (auto* held = slot->wrappedEffect.get())
            held->sendRebuildMessage();

        slot->getDispatcher().getOtherSender().sendChangeMessage (0, dispatch::dispatchAsync);
    }

    return true;
}

juce::String SlotFX::getCurrentEffectId() const
{
    return juce::isPositiveAndBelow (currentIndex, loadableTypes.size()) ? loadableTypes[currentIndex] : juce::String ("No Effect");
}

//==============================================================================
void SlotFX::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    const auto child = v.getChildWithName (ProcessorIds::ChildProcessors).getChild (0);

    // The type must be loaded before the state is restored into it. If that type is loaded
    // already, the effect is kept and takes the stored state. An EmptyFX is held when nothing
    // could be loaded.
    setEffect (child.getProperty (ProcessorIds::Type, juce::String()).toString(), true);

    if (child.isValid())
        wrappedEffect->restoreFromValueTree (child);
}

void SlotFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock);

    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    for (int i = 0; i < 4; ++i)
        setDisplayValue (i, 0.0f);

    if (wrappedEffect != nullptr)
    {
        wrappedEffect->prepareToPlay (sampleRate, samplesPerBlock);
        wrappedEffect->setDryScratchBuffer (getDryScratchBuffer());
    }
}

bool SlotFX::shouldForward() const noexcept
{
    // An effect that is still fading out isn't in the Bypassed state yet, so it keeps rendering
    // until its ramp has ended.
    return ! clearFlag.load (std::memory_order_relaxed) && wrappedEffect != nullptr
           && wrappedEffect->getSoftBypassState() != Bypassed;
}

void SlotFX::renderWholeBuffer (juce::AudioBuffer<float>& buffer)
{
    if (! shouldForward())
        return;

    auto& held = *wrappedEffect;
    const int numSamples = buffer.getNumSamples();

    held.getModulationChains().calculateMonophonicModulation (0, numSamples);

    // A slot routed from another pair than 0 and 1 hands the held effect that pair.
    const int l = getLeftSourceChannel(), r = getRightSourceChannel();

    // Channels 0 and 1 add up to 1 in either order and need no remapping. Channels 2 and 3 add up
    // to 5, so a four-channel buffer takes this branch; an index outside the buffer falls through
    // to the plain render.
    if (buffer.getNumChannels() > 2 && l + r != 1 && juce::isPositiveAndBelow (l, buffer.getNumChannels())
        && juce::isPositiveAndBelow (r, buffer.getNumChannels()))
    {
        buffer.setNotClear();

        float* channels[2] = { buffer.getWritePointer (l), buffer.getWritePointer (r) };
        juce::AudioBuffer<float> pair (channels, 2, numSamples);
        held.renderWholeBuffer (pair);
        return;
    }

    held.renderWholeBuffer (buffer);
}

//==============================================================================
void SlotFX::resetTail()
{
    if (wrappedEffect != nullptr)
        wrappedEffect->resetTail();
}

bool SlotFX::hasTail() const
{
    return wrappedEffect != nullptr && wrappedEffect->hasTail();
}

void SlotFX::handleKobuEvent (const KobuEvent& e)
{
    if (shouldForward())
        wrappedEffect->handleKobuEvent (e);
}

void SlotFX::setSoftBypass (bool shouldBeSoftBypassed, bool useRamp)
{
    // shouldForward() can't be the test here: a fully bypassed effect must still be told when it
    // is switched on again.
    if (wrappedEffect != nullptr && dynamic_cast<EmptyFX*> (wrappedEffect.get()) == nullptr)
        wrappedEffect->setSoftBypass (shouldBeSoftBypassed, useRamp);
}

bool SlotFX::isFadingOut() const noexcept
{
    return wrappedEffect != nullptr && wrappedEffect->isFadingOut();
}

void SlotFX::updateSoftBypass()
{
    if (wrappedEffect != nullptr)
        wrappedEffect->updateSoftBypass();
}

void SlotFX::startMonophonicVoice()
{
    if (shouldForward())
        wrappedEffect->startMonophonicVoice();
}

void SlotFX::stopMonophonicVoice()
{
    if (shouldForward())
        wrappedEffect->stopMonophonicVoice();
}

void SlotFX::resetMonophonicVoice()
{
    if (shouldForward())
        wrappedEffect->resetMonophonicVoice();
}

} // namespace kobu
