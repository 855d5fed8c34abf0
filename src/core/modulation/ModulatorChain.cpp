#include "core/modulation/ModulatorChain.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorFactories.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/core/OpaqueNode.h"
#include "complexdata/Table.h"

#include <cmath>

namespace kobu
{

namespace modulatorChainHelpers
{
    /** Takes the IteratorLock, then the AudioLock, while the chain is attached to the tree. */
    struct ScopedTreeLock
    {
        explicit ScopedTreeLock (ModulatorChain& c)
            : iteratorLock (c.getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock, c.isAttachedToTree()),
              audioLock (c.getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, c.isAttachedToTree())
        {
        }

        LockHelpers::ScopedLock iteratorLock, audioLock;
    };

    /** Suspends the main controller's audio processing for its lifetime. */
    struct ScopedProcessingSuspension
    {
        explicit ScopedProcessingSuspension (MainController* m) : mc (m)
        {
            if (mc != nullptr)
                mc->setProcessingSuspended (true);
        }

        ~ScopedProcessingSuspension()
        {
            if (mc != nullptr)
                mc->setProcessingSuspended (false);
        }

        MainController* mc;
    };

    /** The owned constrainer of a factory, or the one in force when it owns none. */
    FactoryType::Constrainer* getConstrainerToPassOn (FactoryType* f)
    {
        if (f == nullptr)
            return nullptr;

        if (auto* mf = dynamic_cast<ModulatorFactoryType*> (f))
            if (auto* owned = mf->getOwnedConstrainer())
                return owned;

        return f->getConstrainer();
    }
} // namespace modulatorChainHelpers

//==============================================================================
void ModulatorChain::CombinedOffsets::clear() noexcept
{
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
    setMode (m, juce::dontSendNotification);

    const float init = getInitialValue();

    for (auto& v : voiceStartValues)
        v = init;

    for (auto& slot : voiceEventSlots)
        slot = -1;

    setEditorState (Processor::Visible, false);
}

ModulatorChain::~ModulatorChain()
{
    try
    {
        handler.clearAsync (this);
    }
    catch (const LockHelpers::BadLockException&)
    {
        // A chain is destroyed off the live tree; a refused lock here means the caller broke
        // the lock order, and there is nothing left to protect.
        jassertfalse;
    }

    while (! ownedTimeVariants.isEmpty())
        ownedTimeVariants.removeLast();

    while (! ownedEnvelopes.isEmpty())
        ownedEnvelopes.removeLast();

    while (! ownedVoiceStarts.isEmpty())
        ownedVoiceStarts.removeLast();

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
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

juce::Colour ModulatorChain::getColour() const
{
    const auto c = Modulator::getColour();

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

        auto* inForce = oldFactory->getConstrainer();
        std::unique_ptr<FactoryType::Constrainer> owned;

        if (auto* mf = dynamic_cast<ModulatorFactoryType*> (oldFactory))
            owned = mf->releaseOwnedConstrainer();

        auto* ownedPointer = owned.get();

        if (owned != nullptr)
            newFactory.setConstrainer (owned.release(), true);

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

    modulatorChainHelpers::moveConstrainers (factoryType.get(), *newFactory);
    setFactoryType (newFactory);

    if (newMode == getMode())
        return;

    Modulation::setMode (newMode, n);

    if (newMode == Combined)
    {
        if (getSampleRate() > 0.0)
            prepareToPlay (getSampleRate(), getLargestBlockSize());

        return;
    }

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

        const int numValues = samplesPerBlock / 8;

        if (combinedOffsets->numValues != numValues)
        {
            combinedOffsets->monophonicOffsets.free();
            combinedOffsets->polyphonicOffsets.free();
            combinedOffsets->numValues = 0;

            if (numValues > 0)
            {
                combinedOffsets->monophonicOffsets.calloc ((size_t) numValues);
                combinedOffsets->polyphonicOffsets.calloc ((size_t) numValues);
                combinedOffsets->numValues = numValues;
            }
        }

        combinedOffsets->clear();
    }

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
    const float stored = getMode() == Pitch ? std::exp2 (newValue / 12.0f) : newValue;
    explicitInitialValue.store (stored);
    explicitInitialValueSet.store (stored != getNeutralValue (getMode()));
}

void ModulatorChain::setVoiceStartOnly()
{
    voiceStartOnly = true;

    auto* newFactory = new VoiceStartModulatorFactoryType (getVoiceAmount(), getMode() == Combined ? Gain : getMode(), owner);
    modulatorChainHelpers::moveConstrainers (factoryType.get(), *newFactory);
    setFactoryType (newFactory);

    const float init = getInitialValue();

    for (auto& v : voiceStartValues)
        v = init;

    setDisplayValue (1, init);
}

void ModulatorChain::prefetchSpanState() const noexcept
{
   #if defined (__GNUC__)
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
    return juce::isPositiveAndBelow (voiceIndex, maxNumVoices) && activeVoices.test ((size_t) voiceIndex);
}

void ModulatorChain::markVoiceEnded (int voiceIndex) noexcept
{
    if (! juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        return;

    const int slot = voiceEventSlots[voiceIndex];

    if (juce::isPositiveAndBelow (slot, 256))
    {
        voiceEventSlots[voiceIndex] = -1;
        eventStates[slot] = 3;
    }
}

//==============================================================================
void ModulatorChain::handleKobuEvent (const KobuEvent& e)
{
    if (e.isNoteOn())
        lastNoteOnSlot = (int) (e.getEventId() & 0xFF);
    else if (e.isAllNotesOff())
        resetAllVoices();

    for (auto* m : handler.allInUse)
    {
        m->handleKobuEvent (e);

        if (eventHook)
            eventHook (m, e);
    }
}

void ModulatorChain::resetAllVoices()
{
    if (isBypassed())
        return;

    if (handler.anyVoiceStartInUse.load() || handler.anyPolyEnvelopeInUse.load() || handler.anyMonoEnvelopeInUse.load())
        for (int i = 0; i < getVoiceAmount(); ++i)
            reset (i);
}

void ModulatorChain::resetVoice (bool resetAll, int voiceIndex)
{
    if (isBypassed())
        return;

    if (! (handler.anyPolyEnvelopeInUse.load() || handler.anyMonoEnvelopeInUse.load()))
        return;

    for (auto* e : handler.polyEnvelopesInUse)
        e->resetVoice (resetAll, voiceIndex);

    for (auto* e : handler.monoEnvelopesInUse)
        e->resetVoice (resetAll, voiceIndex);
}

void ModulatorChain::stopVoice (int voiceIndex)
{
    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);

    for (auto* e : handler.polyEnvelopesInUse)
        e->stopVoice (voiceIndex);

    for (auto* e : handler.monoEnvelopesInUse)
        e->stopVoice (voiceIndex);
}

void ModulatorChain::reset (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        activeVoices.reset ((size_t) voiceIndex);

    for (auto* e : handler.polyEnvelopesInUse)
        e->reset (voiceIndex);

    for (auto* e : handler.monoEnvelopesInUse)
        e->reset (voiceIndex);
}

bool ModulatorChain::isPlaying (int voiceIndex) const
{
    if (isBypassed())
        return false;

    if (handler.anyPolyEnvelopeInUse.load())
    {
        for (auto* e : handler.polyEnvelopesInUse)
            if (! e->isPlaying (voiceIndex))
                return false;

        return true;
    }

    return isVoiceActive (voiceIndex);
}

float ModulatorChain::getVoiceStartValue (int voiceIndex) const
{
    const float init = getInitialValue();

    if (isBypassed() || ! handler.anyVoiceStartInUse.load())
        return init;

    const auto mode = getMode();

    switch (mode)
    {
        case Gain:
        {
            float r = init;

            for (auto* m : handler.voiceStartsInUse)
            {
                const float i = m->getIntensity();
                r *= (1.0f - i) + m->getVoiceValue (voiceIndex) * i;
            }

            return r;
        }

        case Offset:
        {
            float r = init;

            for (auto* m : handler.voiceStartsInUse)
                r += m->getVoiceValue (voiceIndex) * m->getIntensity();

            return r;
        }

        case Combined:
        {
            const float g0 = getGainOrigin();
            float g = init;
            float o = 0.0f;

            for (auto* m : handler.voiceStartsInUse)
            {
                const float i = m->getIntensity();
                const float s = m->getVoiceValue (voiceIndex);

                if (m->getMode() == Gain)
                    g = g0 + (g - g0) * ((1.0f - i) + s * i);
                else if (m->getMode() == Offset)
                    o += s * i;
            }

            if (combinedOffsets != nullptr)
                combinedOffsets->voiceStartOffset = o;

            return g;
        }

        case Pitch:
        case Pan:
        case Raw:
        case numModes:
        default:
        {
            float a = mode == Pitch ? std::log2 (init) : init;

            for (auto* m : handler.voiceStartsInUse)
            {
                const float s = m->getVoiceValue (voiceIndex);
                const float sb = m->isBipolar() ? 2.0f * s - 1.0f : s;
                a += sb * m->getIntensity();
            }

            return mode == Pan ? a : std::exp2 (a);
        }
    }
}

float ModulatorChain::startVoice (int voiceIndex)
{
    if (! juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        return getInitialValue();

    voiceEventSlots[voiceIndex] = lastNoteOnSlot;

    if (juce::isPositiveAndBelow (lastNoteOnSlot, 256))
        eventStates[lastNoteOnSlot] = 0;

    activeVoices.set ((size_t) voiceIndex);
    setLastStartedVoice (voiceIndex);

    for (auto* m : handler.voiceStartsInUse)
        m->startVoice (voiceIndex);

    const float s = getVoiceStartValue (voiceIndex);
    voiceStartValues[voiceIndex] = s;
    setDisplayValue (1, s);

    const auto mode = getMode();
    monoEnvelopeStartTerm = (mode == Pan || mode == Offset) ? 0.0f : 1.0f;

    auto startEnvelope = [voiceIndex] (EnvelopeModulator* e)
    {
        e->setLastStartedVoice (voiceIndex);
        return e->startVoice (voiceIndex);
    };

    switch (mode)
    {
        case Gain:
        {
            float r = 1.0f;

            for (auto* e : handler.polyEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();
                r *= (1.0f - i) + x * i;
            }

            for (auto* e : handler.monoEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();
                monoEnvelopeStartTerm *= (1.0f - i) + x * i;
            }

            return r;
        }

        case Combined:
        {
            monoEnvelopeStartTerm = 0.0f;
            float r = 1.0f;
            float o = 0.0f;

            for (auto* e : handler.polyEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();

                if (e->getMode() == Gain)
                    r *= (1.0f - i) + x * i;
                else if (e->getMode() == Offset)
                    o += x * i;
            }

            for (auto* e : handler.monoEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();

                if (e->getMode() == Gain)
                    monoEnvelopeStartTerm *= (1.0f - i) + x * i;
                else if (e->getMode() == Offset)
                    o += x * i;
            }

            const float voiceStartOffset = combinedOffsets != nullptr ? combinedOffsets->voiceStartOffset : 0.0f;
            voiceStartValues[voiceIndex] += o + voiceStartOffset;
            return r + o + voiceStartOffset;
        }

        case Pitch:
        case Pan:
        case Raw:
        case Offset:
        case numModes:
        default:
        {
            const float init = getInitialValue();
            float a = mode == Pitch ? std::log2 (init) : init;

            for (auto* e : handler.polyEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                a += (e->isBipolar() ? 2.0f * x - 1.0f : x) * e->getIntensity();
            }

            for (auto* e : handler.monoEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                monoEnvelopeStartTerm += (e->isBipolar() ? 2.0f * x - 1.0f : x) * e->getIntensity();
            }

            return mode == Pan ? a : std::exp2 (a);
        }
    }
}

//==============================================================================
int ModulatorChain::RuntimeTargetSource::computeTargetHash() const
{
    auto* owner = chain.getParentProcessor();

    if (owner == nullptr)
        return -1;

    for (int i = 0; i < owner->getNumChildProcessors(); ++i)
    {
        if (owner->getChildProcessor (i) != &chain)
            continue;

        if (dynamic_cast<ModulatedSoundGenerator*> (owner) != nullptr)
            return i == 1 ? 90002 : (i == 2 ? 90001 : 5000);

        return 5000;
    }

    return -1;
}

ModulatorChain::RuntimeTargetSource::SignalSource ModulatorChain::RuntimeTargetSource::connect()
{
    const double controlRate = chain.getSampleRate() * 0.125;
    const int n = chain.getLargestBlockSize() / 8;

    numConnections.fetch_add (1);

    if (n > 0 && published.getNumSamples() < n)
    {
        // The audio thread writes the published values: they change size under its lock.
        auto* mc = chain.getMainController();
        LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::AudioLock, chain.isAttachedToTree());

        published.setSize (1, n, true, true, false);

        if (! publishedCleared)
        {
            published.clear();
            publishedCleared = true;
        }
    }

    numPublishedValues = published.getNumSamples();

    SignalSource s;
    s.source = this;
    s.pull = [this] { return pull(); };
    s.controlRate = controlRate;
    s.numValuesPerBlock = n;
    return s;
}

ModulatorChain::RuntimeTargetSource::SignalSource ModulatorChain::RuntimeTargetSource::disconnect()
{
    const int newCount = juce::jmax (numConnections.load(), 1) - 1;
    numConnections.store (newCount);

    if (newCount == 0)
    {
        auto* mc = chain.getMainController();
        LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::AudioLock, chain.isAttachedToTree());

        published.setSize (0, 0);
        publishedCleared = false;
        numPublishedValues = 0;
    }
    else
    {
        numPublishedValues = published.getNumSamples();
    }

    return {};
}

kobu::runtime_target::connection ModulatorChain::RuntimeTargetSource::createConnection()
{
    using namespace kobu::runtime_target;

    connection c;
    c.source = this;

    c.connectFunction = [] (source_base* s, target_base* t)
    {
        auto* self = static_cast<RuntimeTargetSource*> (s);
        const auto record = self->connect();

        vantra::modulation::SignalSource table;
        table.sampleRate = record.controlRate;
        table.count = record.numValuesPerBlock;
        table.slots[0].readerData = self;
        table.slots[0].reader = &RuntimeTargetSource::readSlot;

        if (auto* target = dynamic_cast<vantra::modulation::signal_target*> (t))
            target->onValue (table);

        return true;
    };

    c.disconnectFunction = [] (source_base* s, target_base* t)
    {
        static_cast<RuntimeTargetSource*> (s)->disconnect();

        if (auto* target = dynamic_cast<vantra::modulation::signal_target*> (t))
            target->onValue ({});

        return true;
    };

    return c;
}

void ModulatorChain::connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd)
{
    if (! node.hasRuntimeTargets())
        return;

    // The node's pickups read what the connection hands them while the audio thread renders.
    LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, isAttachedToTree());
    node.connectToRuntimeTarget (shouldAdd, runtimeSource.createConnection());
}

void ModulatorChain::RuntimeTargetSource::readSlot (vantra::modulation::SlotValue& r, void* data, const KobuEvent*, bool)
{
    const auto p = static_cast<RuntimeTargetSource*> (data)->pull();
    r.kind = p.kind;
    r.data = p.values;
    r.constant = 0.0f;
    r.numValues = p.numValues;
    r.voiceStates = p.eventStates;
}

ModulatorChain::RuntimeTargetSource::PullRecord ModulatorChain::RuntimeTargetSource::pull()
{
    PullRecord r;
    r.kind = 3;
    r.values = getPublishedValues();
    r.unused = 0;
    r.numValues = &numPublishedValues;
    r.eventStates = chain.eventStates;
    publishedCleared = false;
    return r;
}

//==============================================================================
ModulatorChain::ModulatorChainHandler::ModulatorChainHandler (ModulatorChain& c)
    : chain (c)
{
}

ModulatorChain::ModulatorChainHandler::~ModulatorChainHandler() = default;

Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int processorIndex)
{
    return chain.modulatorOrder[processorIndex];
}

const Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int processorIndex) const
{
    return chain.modulatorOrder[processorIndex];
}

int ModulatorChain::ModulatorChainHandler::getNumProcessors() const
{
    return chain.modulatorOrder.size();
}

void ModulatorChain::ModulatorChainHandler::constrainInternalChains (Modulator* m, FactoryType::Constrainer* c)
{
    for (int i = 0; i < m->getNumInternalChains(); ++i)
    {
        auto* internalChain = dynamic_cast<ModulatorChain*> (m->getChildProcessor (i));

        if (internalChain == nullptr)
            continue;

        // A chain whose module gave it a rule of its own (the LFO's chains refuse global
        // envelopes) keeps that rule; only the others take the parent's.
        if (auto* f = internalChain->getFactoryType())
        {
            auto* mf = dynamic_cast<ModulatorFactoryType*> (f);

            if (mf == nullptr || mf->getOwnedConstrainer() == nullptr)
                f->setConstrainer (c, false);
        }

        for (auto* child : internalChain->modulatorOrder)
            constrainInternalChains (child, c);
    }
}

void ModulatorChain::ModulatorChainHandler::takeOutOfKindLists (Modulator* m)
{
    allInUse.remove (m);

    if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
    {
        polyEnvelopesInUse.remove (e);
        monoEnvelopesInUse.remove (e);
    }
    else if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
    {
        voiceStartsInUse.remove (v);
    }
    else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
    {
        timeVariantsInUse.remove (t);
    }
}

void ModulatorChain::ModulatorChainHandler::putIntoKindLists (Modulator* m)
{
    allInUse.insert (m);

    if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
    {
        if (e->isInMonophonicMode())
        {
            monoEnvelopesInUse.insert (e);
            polyEnvelopesInUse.remove (e);
        }
        else
        {
            polyEnvelopesInUse.insert (e);
            monoEnvelopesInUse.remove (e);
        }
    }
    else if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
    {
        voiceStartsInUse.insert (v);
    }
    else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
    {
        timeVariantsInUse.insert (t);
    }
}

void ModulatorChain::ModulatorChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* m = dynamic_cast<Modulator*> (newProcessor);

    // Only modulators belong into a modulator chain.
    jassert (m != nullptr);

    if (m == nullptr)
        return;

    auto* mc = chain.getMainController();

    {
        modulatorChainHelpers::ScopedProcessingSuspension suspension (mc);

        const auto colour = chain.getColour();
        m->setColour (colour);

        for (int i = 0; i < m->getNumInternalChains(); ++i)
            if (auto* child = dynamic_cast<Modulator*> (m->getChildProcessor (i)))
                child->setColour (colour);

        constrainInternalChains (m, modulatorChainHelpers::getConstrainerToPassOn (chain.getFactoryType()));

        if (chain.isPrepared())
            m->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

        const int insertIndex = chain.modulatorOrder.indexOf (dynamic_cast<Modulator*> (siblingToInsertBefore));

        m->setParentProcessor (&chain);
        m->getModulation().setGainOrigin (chain.getGainOrigin());

        {
            modulatorChainHelpers::ScopedTreeLock sl (chain);

            m->setAttachedToTree (chain.isAttachedToTree());

            if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
            {
                chain.ownedVoiceStarts.add (v);
                voiceStartsInUse.insert (v);
            }
            else if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
            {
                chain.ownedEnvelopes.add (e);

                if (e->isInMonophonicMode())
                    monoEnvelopesInUse.insert (e);
                else
                    polyEnvelopesInUse.insert (e);
            }
            else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
            {
                chain.ownedTimeVariants.add (t);
                timeVariantsInUse.insert (t);
            }

            allInUse.insert (m);

            if (juce::isPositiveAndBelow (insertIndex, chain.modulatorOrder.size()))
                chain.modulatorOrder.insert (insertIndex, m);
            else
                chain.modulatorOrder.add (m);

            refreshInUseLists();
        }

        if (auto* tableOwner = dynamic_cast<LookupTableProcessor*> (m))
        {
            const juce::WeakReference<Processor> weakModulator (m);
            const auto textConverter = chain.textConverter;
            const auto chainMode = chain.getMode();

            tableOwner->addYValueConverter ([weakModulator, textConverter, chainMode] (float v)
            {
                auto* p = dynamic_cast<Modulator*> (weakModulator.get());

                if (p == nullptr || ! textConverter)
                    return Table::defaultValueToText (v);

                auto& modulation = p->getModulation();
                const float intensity = modulation.getIntensity();
                float y;

                if (chainMode == Pitch || chainMode == Pan)
                    y = modulation.isBipolar() ? (v - 0.5f) * intensity * 2.0f : v * intensity;
                else
                    y = (1.0f - intensity) + v * intensity;

                return textConverter (y);
            }, m);
        }

        chain.getDispatcher().getOtherSender().sendChangeMessage (3, dispatch::dispatchAsync);
    }

    sendChangeMessage (Listener::ProcessorAdded, m);
}

void ModulatorChain::ModulatorChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    sendChangeMessage (Listener::ProcessorRemoved, processorToBeRemoved);

    auto* m = dynamic_cast<Modulator*> (processorToBeRemoved);

    if (m == nullptr)
        return;

    {
        modulatorChainHelpers::ScopedTreeLock sl (chain);

        m->setAttachedToTree (false);
        takeOutOfKindLists (m);

        chain.modulatorOrder.removeAllInstancesOf (m);

        if (auto* v = dynamic_cast<VoiceStartModulator*> (m))
            chain.ownedVoiceStarts.removeObject (v, false);
        else if (auto* e = dynamic_cast<EnvelopeModulator*> (m))
            chain.ownedEnvelopes.removeObject (e, false);
        else if (auto* t = dynamic_cast<TimeVariantModulator*> (m))
            chain.ownedTimeVariants.removeObject (t, false);

        refreshInUseLists();
    }

    if (deleteProcessor)
        delete m;
}

void ModulatorChain::ModulatorChainHandler::clear()
{
    sendChangeMessage (Listener::Cleared, nullptr);

    juce::OwnedArray<VoiceStartModulator> voiceStarts;
    juce::OwnedArray<EnvelopeModulator> envelopes;
    juce::OwnedArray<TimeVariantModulator> timeVariants;

    {
        // The audio thread walks the in-use lists: they change only under the locks. The
        // modulators are deleted after the locks are released.
        modulatorChainHelpers::ScopedTreeLock sl (chain);

        voiceStartsInUse.clear();
        timeVariantsInUse.clear();
        polyEnvelopesInUse.clear();
        monoEnvelopesInUse.clear();
        allInUse.clear();

        for (auto* m : chain.modulatorOrder)
            m->setAttachedToTree (false);

        voiceStarts.swapWith (chain.ownedVoiceStarts);
        envelopes.swapWith (chain.ownedEnvelopes);
        timeVariants.swapWith (chain.ownedTimeVariants);
        chain.modulatorOrder.clear();

        refreshInUseLists();
    }

    while (! envelopes.isEmpty())
        envelopes.removeLast();

    while (! timeVariants.isEmpty())
        timeVariants.removeLast();

    while (! voiceStarts.isEmpty())
        voiceStarts.removeLast();
}

void ModulatorChain::ModulatorChainHandler::handleBypassChange (Processor* p, bool isBypassed)
{
    auto* m = dynamic_cast<Modulator*> (p);

    if (m == nullptr || ! chain.modulatorOrder.contains (m))
        return;

    const bool isEnvelope = dynamic_cast<EnvelopeModulator*> (m) != nullptr;

    {
        modulatorChainHelpers::ScopedTreeLock sl (chain);

        if (isBypassed)
            takeOutOfKindLists (m);
        else
            putIntoKindLists (m);

        refreshInUseLists();
    }

    if (isEnvelope)
        if (auto* mc = chain.getMainController())
            mc->requestAllNotesOff();

    sendChangeMessage (Listener::BypassChanged, p);
}

void ModulatorChain::ModulatorChainHandler::refreshInUseLists()
{
    anyVoiceStartInUse.store (! voiceStartsInUse.isEmpty());
    anyPolyEnvelopeInUse.store (! polyEnvelopesInUse.isEmpty());
    anyTimeVariantInUse.store (! timeVariantsInUse.isEmpty());
    anyMonoEnvelopeInUse.store (! monoEnvelopesInUse.isEmpty());
    anyInUse.store (! allInUse.isEmpty());

    auto& order = chain.modulatorOrder;
    auto position = [&order] (Modulator* m) { return order.indexOf (m); };

    voiceStartsInUse.sortBy (position);
    timeVariantsInUse.sortBy (position);
    polyEnvelopesInUse.sortBy (position);
    allInUse.sortBy (position);

    if (auto* offsets = chain.combinedOffsets.get())
    {
        offsets->clear();
        offsets->voiceStartOffset = 0.0f;
    }
}

} // namespace kobu
