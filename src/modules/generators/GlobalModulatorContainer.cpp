/*
 * Runs the modulators of the gain chain while rendering silence, and hands their values, one for
 * every eight samples, to runtime targets, group fades and cables. A change in the chain makes
 * refreshModulatorData() build new data arrays, swap them in with the audio thread excluded and
 * point the signal table at them. In each block preVoiceRendering() computes monophonic envelopes
 * and time-variant modulators; polyphonic envelopes arrive per voice through the voice hook, and
 * start values through prepareVoiceStart(). Voices live on just to keep envelopes running. The
 * table holds raw pointers into the arrays, so whoever replaces an array must call
 * updateSignalSource() within the same exclusion.
 */
#include "modules/generators/GlobalModulatorContainer.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorFactories.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/core/OpaqueNode.h"

namespace kobu
{

namespace globalContainerHelpers
{
    /** Takes the AudioLock while the module is part of the live tree. */
    struct ScopedAudioExclusion
    {
        explicit ScopedAudioExclusion (Processor& p)
            : lock (p.getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, p.isAttachedToTree())
        {
        }

        LockHelpers::ScopedLock lock;
    };

    // Linear search for the entry of a module, null when there is none. The result points into the
    // vector, so it must not be kept across refreshModulatorData(), which swaps the vector and
    // destroys the old entries.
    template <typename Data>
    static Data* findData (std::vector<Data>& list, const Processor* m) noexcept
    {
        if (m == nullptr)
            return nullptr;

        for (auto& d : list)
            if (d.belongsTo (m))
                return &d;

        return nullptr;
    }
} // namespace globalContainerHelpers

//==============================================================================
GlobalModulatorContainerVoice::GlobalModulatorContainerVoice (GlobalModulatorContainer* owner)
    : ModulatorSynthVoice (owner),
      container (*owner)
{
}

// Marks the note's slot in each envelope's data as playing, which gives checkRelease() a state to
// step down from. With the chain bypassed or no envelope in use no slot is touched; under the same
// conditions checkRelease() resets the voice at once.
void GlobalModulatorContainerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);
    setUptimeDelta (1.0);

    auto* chain = container.getModulatorChain();

    if (chain == nullptr || chain->isBypassed())
        return;

    auto& h = chain->getModulatorChainHandler();

    if (! (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
        return;

    const auto& e = getCurrentEvent();

    if (e.isEmpty())
        return;

    for (auto& d : container.envelopeData)
    {
        // A negative slot means that this envelope's data has no place for the event, so there is
        // no state to set.
        const int slot = d.getSlot (e);

        if (slot >= 0)
            d.setSlotState (slot, EnvelopeData::Playing);
    }
}

void GlobalModulatorContainerVoice::calculateBlock (int startSample, int numSamples)
{
    auto& buffer = getVoiceBuffer();

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        if (startSample + numSamples <= buffer.getNumSamples())
            buffer.clear (c, startSample, numSamples);

    // Several voices can sound at once but a cable takes a single value, so the voice started last
    // speaks for all of them.
    if (container.getLastStartedVoice() == this)
        container.sendEnvelopeValuesToCables (*this, startSample);
}

// Decides whether the voice may end, by moving each envelope's slot one step per call: Playing,
// Stopped, StoppedTwice, Idle. For a single envelope that has just finished, the first call sets
// Stopped and the second StoppedTwice, both keeping the voice; the third sets Idle and resets it.
// Readers thus still find a slot that is not idle for a while after the envelope's end. One
// envelope that asks to keep the voice is enough to hold it.
void GlobalModulatorContainerVoice::checkRelease()
{
    // A killed voice whose fade has come within 0.001 of zero ends here, whatever state its
    // envelopes are in.
    if (isKilled() && getKillFadeValue() > -0.001f && getKillFadeValue() < 0.001f)
    {
        resetVoice();
        return;
    }

    auto* chain = container.getModulatorChain();

    if (chain == nullptr || chain->isBypassed() || container.envelopeData.empty())
    {
        resetVoice();
        return;
    }

    auto& h = chain->getModulatorChainHandler();

    if (! (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
    {
        resetVoice();
        return;
    }

    const auto& e = getCurrentEvent();
    bool keep = false;

    for (auto& d : container.envelopeData)
    {
        auto* m = d.getModulator();

        if (m == nullptr)
            continue;

        const int slot = d.getSlot (e);
        // Keeps the voice for this call in either case; an envelope that no longer plays has its
        // slot moved to Stopped, and the following calls take it from there.
        auto playingTest = [&]
        {
            keep = true;

            if (! m->isPlaying (getVoiceIndex()) && slot >= 0 && d.getSlotState (slot) == EnvelopeData::Playing)
                d.setSlotState (slot, EnvelopeData::Stopped);
        };

        if (slot < 0)
        {
            playingTest();
            continue;
        }

        switch (d.getSlotState (slot))
        {
            case EnvelopeData::Idle:
                break;

            case EnvelopeData::StoppedTwice:
                d.setSlotState (slot, EnvelopeData::Idle);
                // The count goes back to zero together with the state, so that the freed slot does
                // not carry the length of the finished note.
                d.slotCounts[(size_t) slot] = 0;
                break;

            case EnvelopeData::Stopped:
                d.setSlotState (slot, EnvelopeData::StoppedTwice);
                keep = true;
                break;

            default:
                playingTest();
                break;
        }
    }

    // Reached when every envelope with a slot was Idle or has just become so.
    if (! keep)
        resetVoice();
}

//==============================================================================
GlobalModulatorContainer::RuntimeSource::RuntimeSource (GlobalModulatorContainer& owner)
    : container (owner)
{
    // Connection edits arrive at valueTreePropertyChanged() through this listener, whoever makes
    // them.
    matrixData.addListener (this);
}

GlobalModulatorContainer::RuntimeSource::~RuntimeSource()
{
    matrixData.removeListener (this);
}

// Bundles this source with the two functions that a target calls to join or leave. The lambdas
// capture nothing and get the source as an argument; the static_cast in them is valid because
// c.source is set to this object.
runtime_target::connection GlobalModulatorContainer::RuntimeSource::createConnection()
{
    runtime_target::connection c;
    c.source = this;

    c.connectFunction = [] (runtime_target::source_base* s, runtime_target::target_base* t)
    {
        return static_cast<RuntimeSource*> (s)->addTarget (t);
    };

    c.disconnectFunction = [] (runtime_target::source_base* s, runtime_target::target_base* t)
    {
        return static_cast<RuntimeSource*> (s)->removeTarget (t);
    };

    return c;
}

// Appends the target and gives it the current signal table at once, so that it need not wait for
// the next rebuild. Returns false, with the list unchanged, for null, for a target listed already
// and when the list is full.
bool GlobalModulatorContainer::RuntimeSource::addTarget (runtime_target::target_base* t)
{
    if (t == nullptr)
        return false;

    // A target listed already keeps its place and its table.
    for (int i = 0; i < numTargets; ++i)
        if (targets[(size_t) i] == t)
            return false;

    if (numTargets >= maxNumTargets)
    {
        // A further target would take the place of a connected one: it is refused.
        if (numRefused.fetch_add (1) == 0)
            container.getMainController()->getConsoleHandler().addConsoleMessage (
                container.getId() + ": a modulation target was refused, " + juce::String (maxNumTargets)
                    + " targets are connected already", MainController::CodeHandler::Error, &container);

        return false;
    }

    targets[(size_t) numTargets++] = t;

    if (auto* st = dynamic_cast<vantra::modulation::signal_target*> (t))
        st->onValue (signalSource);

    return true;
}

bool GlobalModulatorContainer::RuntimeSource::removeTarget (runtime_target::target_base* t)
{
    for (int i = 0; i < numTargets; ++i)
    {
        if (targets[(size_t) i] == t)
        {
            // The last target fills the gap, which keeps the used entries contiguous without
            // shifting: removing A from A, B, C leaves C, B. The order of the targets is therefore
            // not stable. When the removed target is itself the last, it is copied onto itself and
            // then cleared.
            targets[(size_t) i] = targets[(size_t) numTargets - 1];
            targets[(size_t) --numTargets] = nullptr;

            // The table points into this container's data, which may go before the target.
            if (auto* st = dynamic_cast<vantra::modulation::signal_target*> (t))
                st->onValue ({});

            return true;
        }
    }

    // Not ours: the target may follow another container, whose table it keeps.
    return false;
}

// Excludes the audio thread around the whole message, because the target answers it by calling
// back into addTarget() or removeTarget(), which change the list without a lock of their own.
void GlobalModulatorContainer::RuntimeSource::connectTarget (runtime_target::target_base& target, bool shouldConnect)
{
    globalContainerHelpers::ScopedAudioExclusion sl (container);
    target.handleConnectionMessage (shouldConnect, createConnection());
}

void GlobalModulatorContainer::RuntimeSource::connectNode (vantra::OpaqueNode& node, bool shouldConnect)
{
    globalContainerHelpers::ScopedAudioExclusion sl (container);
    node.connectToRuntimeTarget (shouldConnect, createConnection());
}

void GlobalModulatorContainer::RuntimeSource::disconnectAllTargets()
{
    globalContainerHelpers::ScopedAudioExclusion sl (container);
    const auto c = createConnection();

    // Works from the end of the list and shrinks it by at least one per pass, so the loop ends
    // even when a target ignores the message. The count taken before the message tells whether the
    // target has already removed itself through the connection's function.
    while (numTargets > 0)
    {
        auto* t = targets[(size_t) numTargets - 1];
        const int before = numTargets;

        t->handleConnectionMessage (false, c);

        // A target that follows another source keeps that one: it leaves this list anyway.
        if (numTargets == before)
            removeTarget (t);
    }
}

// Rebuilds the table from the chain's children in chain order and sends it to the connected signal
// targets. Each entry pairs a function with the data object it reads. The leaving module is passed
// over, so the ones behind it move up: with A, B, C and B leaving, C takes slot 1. When the chain
// itself is given as leaving, the table stays empty.
void GlobalModulatorContainer::RuntimeSource::updateSignalSource (const Processor* leaving)
{
    // The caller excludes the audio thread: the table points into the data arrays.
    vantra::modulation::SignalSource s;
    // One value stands for eight samples: at 48000 Hz and a largest block of 512 samples the table
    // says 6000 Hz and 64 values.
    s.sampleRate = container.getSampleRate() * 0.125;
    s.count = container.getLargestBlockSize() / 8;

    if (auto* chain = container.getModulatorChain())
    {
        int i = 0;

        for (int c = 0; c < chain->getNumChildProcessors() && i < vantra::modulation::SignalSource::numSlots; ++c)
        {
            auto* p = chain->getChildProcessor (c);

            if (p == leaving || leaving == chain)
                continue;

            // The slot is taken before the data is looked up, so a modulator without data leaves
            // an empty entry and the modulators after it keep their positions.
            auto& slot = s.slots[(size_t) i++];

            if (dynamic_cast<EnvelopeModulator*> (p) != nullptr)
            {
                if (auto* d = container.getEnvelopeData (p))
                    slot = { &EnvelopeData::getEnvelopeSignal, d };
            }
            else if (dynamic_cast<TimeVariantModulator*> (p) != nullptr)
            {
                if (auto* d = container.getTimeVariantData (p))
                    slot = { &TimeVariantData::getTimeVariantSignal, d };
            }
            else if (dynamic_cast<VoiceStartModulator*> (p) != nullptr)
            {
                if (auto* d = container.getVoiceStartData (p))
                    slot = { &kobu::VoiceStartData::getVoiceStartSignal, d };
            }
        }
    }

    // Every slot past the chain's modulators is empty: no stale entry survives a rebuild.
    signalSource = s;

    for (int i = 0; i < numTargets; ++i)
        if (auto* st = dynamic_cast<vantra::modulation::signal_target*> (targets[(size_t) i]))
            st->onValue (signalSource);
}

// Replaces the children and not the tree itself, because the listener and the popup data objects
// refer to this very tree. The saved children are copied, as a ValueTree can have one parent only.
// No undo manager is passed, so a restore cannot be undone step by step; an invalid tree just
// empties the matrix.
void GlobalModulatorContainer::RuntimeSource::restoreMatrixData (const juce::ValueTree& saved)
{
    for (int i = matrixData.getNumChildren(); --i >= 0;)
        matrixData.removeChild (i, nullptr);

    if (saved.isValid())
        for (const auto& c : saved)
            matrixData.appendChild (c.createCopy(), nullptr);
}

// Keeps the matrix free of dead connections: a connection whose source index becomes -1, or whose
// target becomes empty or the "no connection" id, is removed. The removal goes through the control
// undo manager, so that undo can bring the connection back.
void GlobalModulatorContainer::RuntimeSource::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Changes to the matrix root, to other node types and to connections already taken out of the
    // matrix are passed over.
    if (! tree.hasType (MatrixIds::Connection) || tree.getParent() != matrixData)
        return;

    auto* um = container.getMainController()->getControlUndoManager();

    if (id == MatrixIds::SourceIndex && (int) tree[id] == -1)
    {
        matrixData.removeChild (tree, um);
    }
    else if (id == MatrixIds::TargetId)
    {
        const auto target = tree[id].toString();

        if (target.isEmpty() || target == MatrixIds::noConnection)
            matrixData.removeChild (tree, um);
    }
    else if (id == MatrixIds::AuxIndex && (int) tree[id] == -1)
    {
        // This calls the listener again with AuxIntensity, which matches none of the branches, so
        // there is no recursion beyond that.
        tree.setProperty (MatrixIds::AuxIntensity, 0.0, um);
    }
}

//==============================================================================
Processor* GlobalModulatorContainer::GroupFadeSource::getModulator (int index) const noexcept
{
    auto* chain = container.getModulatorChain();
    return chain != nullptr && juce::isPositiveAndBelow (index, chain->getNumChildProcessors()) ? chain->getChildProcessor (index) : nullptr;
}

// The data arrays decide the kind: a null module or one without data is found in none of them and
// gives NoModulator.
int GlobalModulatorContainer::GroupFadeSource::getModulatorKind (int index) const
{
    auto* m = getModulator (index);

    if (container.getEnvelopeData (m) != nullptr)
        return Envelope;

    if (container.getTimeVariantData (m) != nullptr)
        return TimeVariant;

    if (container.getVoiceStartData (m) != nullptr)
        return VoiceStart;

    return NoModulator;
}

const float* GlobalModulatorContainer::GroupFadeSource::getEnvelopeValues (int index, int voiceSlot) const
{
    auto* d = container.getEnvelopeData (getModulator (index));

    if (d == nullptr || d->getModulator() == nullptr)
        return nullptr;

    // A monophonic envelope has one run of values, in slot 0, where preVoiceRendering() writes it;
    // the caller's voice slot counts for polyphonic envelopes alone.
    const int slot = d->isMonophonicSource() ? 0 : voiceSlot;

    if (! juce::isPositiveAndBelow (slot, EnvelopeData::numSlots) || d->getSlotState (slot) == EnvelopeData::Idle)
        return nullptr;

    return d->getSlotValues (slot);
}

const float* GlobalModulatorContainer::GroupFadeSource::getTimeVariantValues (int index) const
{
    auto* d = container.getTimeVariantData (getModulator (index));
    return d != nullptr && d->getModulator() != nullptr ? d->getValues() : nullptr;
}

float GlobalModulatorContainer::GroupFadeSource::getVoiceStartValue (int index, int noteNumber) const
{
    auto* d = container.getVoiceStartData (getModulator (index));
    // 1 is the neutral answer for a missing modulator.
    return d != nullptr && d->getModulator() != nullptr ? d->getValue (noteNumber) : 1.0f;
}

//==============================================================================
GlobalModulatorContainer::GlobalModulatorContainer (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    // A listener that asks for the last target change before any was sent gets these
    // settings, not a null pointer.
    matrixProperties.targetBroadcaster.sendMessage (juce::dontSendNotification, &matrixProperties, juce::String());

    finaliseModChains();

    // The values stay at control rate, one run per voice, for the readers.
    auto& record = modChains[0];
    record.expandToAudioRate = false;
    // Passes the values of a voice's envelope on to writeEnvelopeVoiceSpan(), which files them
    // under the slot of the voice's note. This is how polyphonic envelopes reach the data arrays,
    // since preVoiceRendering() computes the monophonic ones itself.
    record.voiceHook = [this] (int voiceIndex, Modulator* e, float* values, int startIndex, int numValues)
    {
        writeEnvelopeVoiceSpan (voiceIndex, e, values, startIndex, numValues);
    };

    getDisabledChains().setBit (PitchModulation);
    getDisabledChains().setBit (EffectChain);
    getPitchChain()->setBypassed (true, dispatch::dontDispatch);

    auto* chain = getGainChain();
    chain->setMode (Modulation::Raw, juce::dontSendNotification);
    chain->setColour (juce::Colour (0xFF88A3A8));
    chain->getFactoryType()->setConstrainer (new NoGlobalsConstrainer(), true);
    chain->setId ("Global Modulators");
    chain->setTextConverter ([] (float) { return juce::String ("Not assigned"); });
    // From here on processorChanged() rebuilds the data arrays whenever modulators come or go.
    chain->getHandler()->addListener (this);

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new GlobalModulatorContainerVoice (this));

    addModulatorSynthSound (new GlobalModulatorContainerSound());
    setKillRetriggeredNote (false);

    // Room for 1,024 drag messages that wait for the message thread.
    dragBroadcaster.setEnableQueue (1024);
}

GlobalModulatorContainer::~GlobalModulatorContainer()
{
    // The listener goes first, so that later changes to the chain during destruction cannot start
    // a rebuild.
    if (auto* chain = getGainChain())
        chain->getHandler()->removeListener (this);

    for (int i = runtimeSource.getMatrixData().getNumChildren(); --i >= 0;)
        runtimeSource.getMatrixData().removeChild (i, nullptr);

    // Must happen while the data arrays still exist: each signal target that leaves is given an
    // empty table in place of pointers into them.
    runtimeSource.disconnectAllTargets();
}

juce::ValueTree GlobalModulatorContainer::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();
    // A copy is appended because the live matrix must stay where it is, with its listeners.
    v.appendChild (runtimeSource.getMatrixData().createCopy(), nullptr);
    return v;
}

void GlobalModulatorContainer::restoreFromValueTree (const juce::ValueTree& v)
{
    // The base class comes first: the connections name their sources by position in the chain, and
    // the refresh at the end builds its arrays from the modulators that are in the chain by then.
    ModulatorSynth::restoreFromValueTree (v);
    runtimeSource.restoreMatrixData (v.getChildWithName (MatrixIds::MatrixData));
    refreshModulatorData();
}

void GlobalModulatorContainer::releaseGlobalModulationTargets()
{
    runtimeSource.disconnectAllTargets();
    // An invalid tree leaves the matrix without connections.
    runtimeSource.restoreMatrixData ({});
}

void GlobalModulatorContainer::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // Runs before the rest, because updateSignalSource() reads the sample rate and largest block
    // size of this synth.
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    globalContainerHelpers::ScopedAudioExclusion sl (*this);

    // A block size of zero leaves the existing buffers as they are; the table is still sent out
    // again.
    if (samplesPerBlock > 0)
    {
        for (auto& d : timeVariantData)
            d.prepare (samplesPerBlock);

        for (auto& d : envelopeData)
            d.prepare (samplesPerBlock);
    }

    runtimeSource.updateSignalSource();
}

void GlobalModulatorContainer::processorChanged (EventType type, Processor* p)
{
    // A module is announced before it leaves and before the chain is emptied: its data goes
    // now, while the module still exists.
    if (type == ProcessorRemoved)
        refreshModulatorData (p);
    else if (type == Cleared)
        refreshModulatorData (getGainChain());
    else
        refreshModulatorData();
}

// Builds the arrays anew from the chain's handler lists. The modules and buffers are set up in
// local vectors first, so the audio thread is held off just for the swaps and the table. A leaving
// module is skipped although the handler may still list it; if the chain itself is leaving, all
// three arrays end up empty.
void GlobalModulatorContainer::refreshModulatorData (Processor* leaving)
{
    auto* chain = getGainChain();

    if (chain == nullptr)
        return;

    auto& h = chain->getModulatorChainHandler();
    const bool clearing = leaving == chain;
    const int blockSize = getLargestBlockSize();

    std::vector<kobu::VoiceStartData> newVoiceStarts;
    std::vector<kobu::TimeVariantData> newTimeVariants;
    std::vector<kobu::EnvelopeData> newEnvelopes;

    if (! clearing)
    {
        for (auto* m : h.voiceStartsInUse)
        {
            if (m != leaving)
                newVoiceStarts.emplace_back (m);
        }

        for (auto* m : h.timeVariantsInUse)
            if (m != leaving)
                newTimeVariants.emplace_back (m, blockSize);

        for (auto* m : h.polyEnvelopesInUse)
            if (m != leaving)
                newEnvelopes.emplace_back (m, blockSize);

        // Monophonic envelopes share the array with the polyphonic ones and follow them; code that
        // needs to tell them apart asks the data object.
        for (auto* m : h.monoEnvelopesInUse)
            if (m != leaving)
                newEnvelopes.emplace_back (m, blockSize);
    }

    {
        // The audio thread reads the arrays and the table without a lock of its own.
        globalContainerHelpers::ScopedAudioExclusion sl (*this);

        // A start value read by the container's voice is not handed to a reader's voice again.
        for (auto& d : newVoiceStarts)
            if (auto* m = d.getModulator(); m != nullptr && ! m->isConsumingOnce())
                m->setConsumeOnce (true);

        voiceStartData.swap (newVoiceStarts);
        timeVariantData.swap (newTimeVariants);
        envelopeData.swap (newEnvelopes);

        // Has to follow the swaps and share their exclusion: the table takes the addresses of
        // elements in the new arrays, and the old ones are about to be destroyed.
        runtimeSource.updateSignalSource (leaving);
    }

    // The old entries are destroyed here, with the audio thread running again.
}

//==============================================================================
kobu::VoiceStartData* GlobalModulatorContainer::getVoiceStartData (const Processor* m) noexcept
{
    return globalContainerHelpers::findData (voiceStartData, m);
}

TimeVariantData* GlobalModulatorContainer::getTimeVariantData (const Processor* m) noexcept
{
    return globalContainerHelpers::findData (timeVariantData, m);
}

// Gives a position instead of a pointer, -1 for null or a module without envelope data.
int GlobalModulatorContainer::getEnvelopeDataIndex (const Processor* m) const noexcept
{
    if (m == nullptr)
        return -1;

    for (size_t i = 0; i < envelopeData.size(); ++i)
        if (envelopeData[i].belongsTo (m))
            return (int) i;

    return -1;
}

EnvelopeData* GlobalModulatorContainer::getEnvelopeData (int index) noexcept
{
    return juce::isPositiveAndBelow (index, (int) envelopeData.size()) ? &envelopeData[(size_t) index] : nullptr;
}

//==============================================================================
void GlobalModulatorContainer::preVoiceRendering (int startSample, int numSamples)
{
    auto* chain = getGainChain();
    auto& record = modChains[0];
    auto* scratch = record.getScratchValues();
    const int i0 = startSample / 8;
    const int k = numSamples / 8;
    const int blockEnd = (startSample + numSamples) / 8;

    // The chain's own bypass does not stop the modulators: the container renders silence, and
    // its readers go on reading what they compute (each modulator's own bypass counts).
    if (chain != nullptr && scratch != nullptr && k > 0)
    {
        for (auto& d : envelopeData)
        {
            auto* m = d.getModulator();

            if (m == nullptr)
                continue;

            if (! d.isMonophonicSource())
            {
                // Only the length is noted here; the values follow while the voices render,
                // through the voice hook.
                d.numValidValues = blockEnd;
                continue;
            }

            if (m->isBypassed())
                continue;

            auto* values = d.getSlotValues (0);

            if (values == nullptr || i0 + k > d.getBufferSize())
                continue;

            d.setRunningMonophonically (true);
            // The computed values are combined with what the buffer holds, so the span starts from
            // 1 to drop the values of the previous block.
            juce::FloatVectorOperations::fill (values + i0, 1.0f, k);
            d.setSlotState (0, EnvelopeData::Playing);
            d.slotCounts[0] = blockEnd;
            d.numValidValues = blockEnd;

            // The envelope runs as voice 0 for the calculation, and the index goes back to -1
            // afterwards so that no voice stays selected.
            m->setCurrentVoice (0);
            m->setComputedValuesBuffer (scratch, i0 + k);
            m->calculateBlock (i0, k);
            m->combineComputedValues (values, i0, k);
            m->setDisplayValue (1, scratch[i0]);
            m->setCurrentVoice (-1);
        }

        for (auto& d : timeVariantData)
        {
            auto* m = d.getModulator();

            if (m == nullptr)
                continue;

            if (m->isBypassed())
            {
                // The flag makes the fill happen once, when the bypass begins, and not in each
                // block. The whole buffer is set to 1, so a reader finds the neutral value at
                // whichever position it asks for.
                if (! d.constant && d.getValues() != nullptr)
                {
                    juce::FloatVectorOperations::fill (d.getValues(), 1.0f, d.getBufferSize());
                    d.constant = true;
                    d.numValidValues = 0;
                }

                continue;
            }

            auto* values = d.getValues();

            if (values == nullptr || i0 + k > d.getBufferSize())
                continue;

            juce::FloatVectorOperations::fill (values + i0, 1.0f, k);
            // Ends the constant state, so that a later bypass fills the buffer again.
            d.constant = false;
            d.numValidValues = i0 + k;
            ModulatorChain::ModulationBuffers::applyTimeVariant (m, values, scratch, i0, k);
        }
    }

    // Before the values go out: a cable's targets read how many samples this value stands for.
    lastBlockSize.store (numSamples, std::memory_order_relaxed);
    // Comes after the loops because it reads position i0 of the buffers they have just written.
    sendTimeVariantValuesToCables (i0);
}

// Files each start value under the note number, where readers look it up. The base class has to
// run first, since getVoiceValue() is asked for what this voice has just been given. A note number
// outside the table is not stored or sent; of two voices on the same note, the later one's value
// stays.
void GlobalModulatorContainer::prepareVoiceStart (int voiceIndex, const KobuEvent& e)
{
    ModulatorSynth::prepareVoiceStart (voiceIndex, e);

    if (! juce::isPositiveAndBelow (e.getNoteNumber(), kobu::VoiceStartData::numNotes))
        return;

    for (auto& d : voiceStartData)
    {
        if (auto* m = d.getModulator())
        {
            const auto value = m->getVoiceValue (voiceIndex);
            d.setValue (e.getNoteNumber(), value);

            // The voice has taken the modulator's pending value by now (a "consume once"
            // modulator has already cleared it): the voice's value is the note's start value.
            if (e.isNoteOn())
                sendVoiceStartValueToCables (m, value);
        }
    }
}

//==============================================================================
int GlobalModulatorContainer::getNumMatrixSources() const
{
    auto* chain = getModulatorChain();
    return chain != nullptr ? chain->getNumChildProcessors() : 0;
}

Modulator* GlobalModulatorContainer::getMatrixSource (int index) const
{
    auto* chain = getModulatorChain();
    return chain != nullptr && juce::isPositiveAndBelow (index, chain->getNumChildProcessors())
               ? dynamic_cast<Modulator*> (chain->getChildProcessor (index)) : nullptr;
}

// Adds or removes the record of a modulator and its cable. Adding a pair twice keeps one record,
// removing an unknown pair changes nothing, and a null cable is ignored.
bool GlobalModulatorContainer::registerMatrixConnection (Modulator* modulator, vantra::routing::GlobalRoutingManager::Cable* cable, bool shouldAdd)
{
    if (cable == nullptr)
        return true;

    const CableConnection record { modulator, cable };
    auto same = [&record] (const CableConnection& c) { return c.modulator.get() == record.modulator.get() && c.cable == record.cable; };

    // One change at a time is made on copies of the lists; the audio thread's sends, which try
    // the read side, meet the write side only while it swaps the copies in.
    const juce::ScopedLock editing (cableEditLock);

    // The copies allocate and are edited outside the spin lock, which is then held for three swaps
    // and nothing more.
    auto timeVariants = timeVariantCables;
    auto voiceStarts = voiceStartCables;
    auto envelopes = envelopeCables;

    if (shouldAdd)
    {
        // A module that is neither a voice-start modulator nor an envelope goes to the
        // time-variant list.
        auto& list = dynamic_cast<VoiceStartModulator*> (modulator) != nullptr ? voiceStarts
                   : dynamic_cast<EnvelopeModulator*> (modulator) != nullptr ? envelopes
                   : timeVariants;

        if (std::none_of (list.begin(), list.end(), same))
            list.push_back (record);
    }
    else
    {
        // Searches all three lists, so a removal does not depend on the modulator's type, which
        // cannot be asked once the module is gone.
        for (auto* list : { &timeVariants, &voiceStarts, &envelopes })
            list->erase (std::remove_if (list->begin(), list->end(), same), list->end());
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
        timeVariantCables.swap (timeVariants);
        voiceStartCables.swap (voiceStarts);
        envelopeCables.swap (envelopes);
    }

    // The old lists go here, outside the write side.
    return true;
}

void GlobalModulatorContainer::sendTimeVariantValuesToCables (int controlIndex) noexcept
{
    // The three cable lists are read only by the sends on the rendering thread, so one attempt
    // fails only while a connection change writes them.
    ReadWriteSpinLock::ScopedTryReadLock sl (connectionLock);

    // Skipping is harmless here: these values are continuous, and the next block sends newer ones.
    if (! sl.isLocked())
        return;

    // Start values held back by a connection change go out first, ahead of this block's values.
    sendWaitingStartValuesWhileLocked();

    for (auto& c : timeVariantCables)
    {
        // The modulator's value at the span's first position; 1 when it is gone.
        float x = 1.0f;

        if (auto* m = c.modulator.get())
        {
            // A bypassed modulator sends 1, as does one without data or with a position past its
            // buffer.
            if (m->isBypassed())
                x = 1.0f;
            else if (auto* d = getTimeVariantData (m); d != nullptr && d->getValues() != nullptr && controlIndex < d->getBufferSize())
                x = d->getValues()[controlIndex];
        }

        c.cable->sendValue (nullptr, (double) x);
    }
}

// Sends each envelope's value at the start of the voice's span: startSample 256 reads position 32
// of the slot that belongs to the voice's note. A modulator that is gone or bypassed sends 1, so
// its cable does not hold on to the last envelope value.
void GlobalModulatorContainer::sendEnvelopeValuesToCables (const ModulatorSynthVoice& voice, int startSample) noexcept
{
    ReadWriteSpinLock::ScopedTryReadLock sl (connectionLock);

    if (! sl.isLocked())
        return;

    sendWaitingStartValuesWhileLocked();

    const auto& e = voice.getCurrentEvent();

    for (auto& c : envelopeCables)
    {
        auto* m = c.modulator.get();
        float x = 1.0f;

        if (m != nullptr && ! m->isBypassed())
        {
            auto* d = getEnvelopeData (m);

            if (d == nullptr || e.isEmpty())
                continue;

            const int slot = d->getSlot (e);
            const int position = startSample / 8;
            const auto* values = d->getSlotValues (slot);

            // An idle slot (or one without values) sends nothing.
            if (slot < 0 || d->getSlotState (slot) == EnvelopeData::Idle || values == nullptr || position >= d->getBufferSize())
                continue;

            x = values[position];
        }

        c.cable->sendValue (nullptr, (double) x);
    }
}

void GlobalModulatorContainer::sendVoiceStartValueToCables (const Processor* modulator, float value) noexcept
{
    // A note's start value comes once: one that meets a connection change waits for the next
    // send that reads the lists (this block's time-variant values, or the next note), so that
    // no start is lost beside the change and the audio thread never waits for it.
    ReadWriteSpinLock::ScopedTryReadLock sl (connectionLock);

    if (! sl.isLocked())
    {
        // The queue is a fixed array, so nothing is allocated on the audio thread; when it is
        // full, the value is dropped and counted.
        if (numWaitingStartValues < maxNumWaitingStartValues)
            waitingStartValues[numWaitingStartValues++] = { modulator, value };
        else
            numDroppedStartValues.fetch_add (1, std::memory_order_relaxed);

        return;
    }

    // Earlier starts go out before this one, so that a cable ends up with the value of the newest
    // note.
    sendWaitingStartValuesWhileLocked();

    // One cable per note: the first record of the modulator that still has its cable.
    for (auto& c : voiceStartCables)
    {
        if (c.modulator.get() == modulator && c.cable != nullptr)
        {
            c.cable->sendValue (nullptr, (double) value);
            return;
        }
    }
}

// Sends the queued start values in the order they came, one cable for each, and empties the queue.
// The caller must hold the read side of connectionLock, because the cable list is walked here.
void GlobalModulatorContainer::sendWaitingStartValuesWhileLocked() noexcept
{
    for (int i = 0; i < numWaitingStartValues; ++i)
    {
        const auto& w = waitingStartValues[i];

        // The modulator is only compared: one that went meanwhile has no record left.
        for (auto& c : voiceStartCables)
        {
            if (c.modulator.get() == w.modulator && c.cable != nullptr)
            {
                c.cable->sendValue (nullptr, (double) w.value);
                break;
            }
        }
    }

    numWaitingStartValues = 0;
}

// A retriggered note does not cut the old voice off; it gets one more release step and ends only
// if checkRelease() finds nothing left to keep it for.
void GlobalModulatorContainer::killRetriggeredVoice (ModulatorSynthVoice* voice)
{
    voice->checkRelease();
}

// Finds the slot by going from the voice index to the voice's current event and from there to the
// envelope's slot for that event. An envelope without data, a missing voice or an event without a
// slot writes nothing.
void GlobalModulatorContainer::writeEnvelopeVoiceSpan (int voiceIndex, Modulator* envelope, float* values,
                                                       int startIndex, int numValues) noexcept
{
    const int index = getEnvelopeDataIndex (envelope);

    if (index < 0)
        return;

    auto& d = envelopeData[(size_t) index];

    if (d.getModulator() == nullptr)
        return;

    auto* voice = getVoiceAt (voiceIndex);

    if (voice == nullptr)
        return;

    const int slot = d.getSlot (voice->getCurrentEvent());

    if (slot >= 0)
        d.writeVoiceSpan (slot, values, startIndex, numValues);
}

//==============================================================================
juce::StringArray GlobalModulatorContainer::getMatrixSourceNames() const
{
    juce::StringArray names;

    if (auto* chain = getModulatorChain())
        for (int i = 0; i < chain->getNumChildProcessors(); ++i)
            if (auto* m = chain->getChildProcessor (i))
                names.add (m->getId());

    return names;
}

GlobalContainerMatrixModulationPopupData::Ptr GlobalModulatorContainer::createMatrixPopupData (const juce::String& targetId)
{
    return new GlobalContainerMatrixModulationPopupData (*this, targetId);
}

bool GlobalModulatorContainer::connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd)
{
    // A node without runtime targets has nothing to connect; a target of another kind or
    // index ignores the message.
    if (node.hasRuntimeTargets())
        runtimeSource.connectNode (node, shouldAdd);

    return true;
}

void GlobalModulatorContainer::setDragState (int sourceIndex, const juce::String& targetId, int action)
{
    // The broadcaster keeps what it sent last: that is the drag's state.
    dragBroadcaster.sendMessage (juce::sendNotificationAsync, sourceIndex, targetId, (DragAction) action);
}

} // namespace kobu
