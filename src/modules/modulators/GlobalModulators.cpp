/*
 * Lets a module follow a modulator that lives in a global modulator container instead of computing
 * values of its own. The shared base turns a saved text into weak references to container and
 * source, and owns the table and the two switches. Four kinds build on it: two fetch one value at
 * voice start, one copies blocks, one copies the envelope slot that belongs to the voice's event.
 * Rendering looks the source up anew each time and falls back to 1.0 or the mode's neutral value
 * when it is gone. Restoring comes before preparing: a text that does not resolve on restore is
 * tried again in prepareToPlay().
 */
#include "modules/modulators/GlobalModulators.h"

#include "complexdata/Table.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"
#include "update/DelayedFunctionCaller.h"
#include "modules/generators/GlobalModulatorContainer.h"

namespace kobu
{

namespace globalModulatorIds
{
    // These names are the stored format. A tree without one of the two switch properties loads
    // that switch as off, so renaming one drops the setting from presets already saved.
    const juce::Identifier UseTable ("UseTable");
    const juce::Identifier Inverted ("Inverted");
    const juce::Identifier TableData ("TableData");
    const juce::Identifier Connection ("Connection");
} // namespace globalModulatorIds

//==============================================================================
GlobalModulator::GlobalModulator (MainController* mc, Processor& m)
    : LookupTableProcessor (mc, 1),
      module (m)
{
    // A table linked while the base class was being constructed cannot reach this class's
    // dataObjectLinked(), so the pointers are fetched once here.
    updateTablePointer();

    for (auto& c : collectContainers())
    {
        // The reference is weak, so the cast can give null even though the list held only
        // containers when it was collected.
        if (auto* container = dynamic_cast<GlobalModulatorContainer*> (c.get()))
        {
            container->getGainChain()->getHandler()->addListener (this);
            // Remembers where this listener was added, so that disconnect() takes it off the same
            // handlers.
            watchedContainers.add (c);
        }
    }
}

GlobalModulator::~GlobalModulator()
{
    disconnect();
}

// The listeners come off first, so that a chain change no longer calls into an object that is
// being destroyed. A container deleted earlier gives null in the cast and is skipped.
void GlobalModulator::disconnect()
{
    for (auto& c : watchedContainers)
        if (auto* container = dynamic_cast<GlobalModulatorContainer*> (c.get()))
            container->getGainChain()->getHandler()->removeListener (this);

    table = nullptr;
    lookup = nullptr;

    // The source's tables drop this module's value text once the module is gone: the weak
    // reference the source keeps of it reads as gone only after the module's destruction.
    auto* mc = module.getMainController();

    // There is nothing to refresh when the source owns no tables or is already gone, and no call
    // is scheduled while the whole controller is being deleted.
    if (dynamic_cast<LookupTableProcessor*> (originalModulator.get()) != nullptr && mc != nullptr && ! mc->isBeingDeleted())
    {
        // The lambda holds its own weak copy of the source and not this object, which no longer
        // exists when the call runs. Clearing originalModulator below does not affect that copy,
        // and a source deleted in the meantime makes the call do nothing.
        new DelayedFunctionCaller ([source = originalModulator]
        {
            if (auto* tables = dynamic_cast<LookupTableProcessor*> (source.get()))
                tables->refreshYValueConverters();
        }, 300);
    }

    connectedContainer = nullptr;
    originalModulator = nullptr;
    watchedContainers.clear();
}

// Returns weak references because a module can be deleted between the walk and its use, so callers
// test each entry again. Without a main controller the list is empty.
juce::Array<juce::WeakReference<Processor>> GlobalModulator::collectContainers() const
{
    juce::Array<juce::WeakReference<Processor>> result;
    auto* mc = module.getMainController();

    if (mc == nullptr)
        return result;

    for (auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
        if (dynamic_cast<GlobalModulatorContainer*> (p.get()) != nullptr)
            result.add (p);

    return result;
}

// Both pointers refer to the same table and have to be renewed together: lookUp() prefers the
// derived one, which is null when the table is of another type.
void GlobalModulator::updateTablePointer()
{
    table = getTable (0);
    lookup = dynamic_cast<SampleLookupTable*> (table);
}

void GlobalModulator::dataObjectLinked (DataType t, int localIndex)
{
    // A newly linked table replaces the one the cached pointers refer to. Only table 0 is used
    // here, so other data types and indexes leave them alone.
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

// Tries the sample table first, then the plain table, and without a table returns x as it came.
// For x = 1.2 the plain table is read at 1.0, while the case without a table gives 1.2 back
// unclamped.
float GlobalModulator::lookUp (float x) const noexcept
{
    if (lookup != nullptr)
        return lookup->interpolatedLookup ((double) x);

    return table != nullptr ? table->getInterpolatedValue (juce::jlimit (0.0f, 1.0f, x)) : x;
}

void GlobalModulator::showTablePosition (float x) noexcept
{
    if (table != nullptr)
        table->setDisplayIndex ((double) x);
}

//==============================================================================
juce::String GlobalModulator::getItemEntryFor (const Processor* container, const Processor* source)
{
    if (container == nullptr || source == nullptr)
        return {};

    // A container "Globals" with a source "LFO1" gives "Globals:LFO1", which
    // connectToGlobalModulator() splits again at the colon.
    return container->getId() + ":" + source->getId();
}

juce::String GlobalModulator::getConnectionText() const
{
    return getItemEntryFor (connectedContainer.get(), originalModulator.get());
}

juce::String GlobalModulator::getConnection() const
{
    if (isConnected())
        return getItemEntryFor (connectedContainer.get(), originalModulator.get());

    // A connection that could not be made yet is kept as it was written.
    return pendingConnection;
}

bool GlobalModulator::isConnected() const noexcept
{
    // Both references are weak, so this can turn false without any call on this object, as soon as
    // the container or the source is deleted.
    return connectedContainer.get() != nullptr && originalModulator.get() != nullptr;
}

GlobalModulatorContainer* GlobalModulator::getConnectedContainer() const noexcept
{
    return dynamic_cast<GlobalModulatorContainer*> (connectedContainer.get());
}

// Goes through all containers and sets both references at each one whose id matches, so when
// several share an id the last match counts.
bool GlobalModulator::connectToGlobalModulator (const juce::String& text)
{
    if (text.isEmpty())
        return true;

    // "Globals:LFO1" splits into "Globals" and "LFO1", and anything after a second colon is
    // ignored. Without a colon the whole text is the container id and the modulator id is empty.
    const auto containerId = text.upToFirstOccurrenceOf (":", false, false);
    const auto modulatorId = text.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (":", false, false);

    for (auto& c : collectContainers())
    {
        auto* container = c.get();

        if (container == nullptr || container->getId() != containerId)
            continue;

        // A module that has the right id but is not a modulator counts as no source, because the
        // cast gives null.
        auto* source = dynamic_cast<Modulator*> (ProcessorHelpers::getFirstProcessorWithId (container, modulatorId));

        {
            // The audio thread reads both references without a lock of its own.
            LockHelpers::ScopedLock sl (module.getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock,
                                        module.isAttachedToTree());
            // Both references change under one lock, so that the audio thread does not pair the
            // new container with the old source. If the source was not found it becomes null here,
            // the result is false, and the callers keep the text as pending.
            connectedContainer = container;
            originalModulator = source;
        }

        // The source's tables show their values in this module's terms: by the text of the
        // chain this module is in (semitones in a pitch chain), asked at each use, so that a
        // chain the module joins after it connected counts as well.
        if (auto* tables = dynamic_cast<LookupTableProcessor*> (source))
        {
            // The source can outlive this module, so the converter holds a weak reference and
            // falls back to the table's default text once the module is gone.
            tables->addYValueConverter ([reader = juce::WeakReference<Processor> (&module)] (float v)
            {
                if (auto* own = dynamic_cast<const LookupTableProcessor*> (reader.get()))
                    return own->getOwnYValueText (v);

                return Table::defaultValueToText (v);
            }, &module);
        }
    }

    return isConnected();
}

// An empty pending text counts as success, so calling this on every prepare costs almost nothing.
// After a failure the text stays for the next try.
bool GlobalModulator::connectPendingGlobalModulation()
{
    if (pendingConnection.isEmpty())
        return true;

    if (! connectToGlobalModulator (pendingConnection))
        return false;

    pendingConnection = {};
    return true;
}

// The event type and the processor are ignored: whatever changed in a watched chain, the lists of
// sources need the same refresh.
void GlobalModulator::processorChanged (EventType, Processor*)
{
    chainChanged();
}

void GlobalModulator::chainChanged()
{
    module.getDispatcher().getOtherSender().sendChangeMessage (0, dispatch::dispatchAsync);
}

//==============================================================================
void GlobalModulator::loadFromValueTree (const juce::ValueTree& v)
{
    // A missing property means off, so a tree without the switches resets them instead of keeping
    // their former state.
    useTable.store ((bool) v.getProperty (globalModulatorIds::UseTable, false));
    inverted.store ((bool) v.getProperty (globalModulatorIds::Inverted, false));

    if (table != nullptr)
        table->restoreData (v.getProperty (globalModulatorIds::TableData, juce::String()).toString());

    const auto text = v.getProperty (globalModulatorIds::Connection, juce::String()).toString();
    // If the container comes later in the tree than this module, connecting fails here and the
    // text is kept. An empty text counts as success and clears an older pending text.
    pendingConnection = connectToGlobalModulator (text) ? juce::String() : text;
}

void GlobalModulator::saveToValueTree (juce::ValueTree& v) const
{
    v.setProperty (globalModulatorIds::UseTable, useTable.load(), nullptr);
    v.setProperty (globalModulatorIds::Inverted, inverted.load(), nullptr);

    if (table != nullptr)
        v.setProperty (globalModulatorIds::TableData, table->exportData(), nullptr);

    v.setProperty (globalModulatorIds::Connection, getConnection(), nullptr);
}

//==============================================================================
namespace globalKindHelpers
{
    /** The flag of an attribute of the voice-start and time-variant kinds (index 0 or 1). */
    static float getFlag (const GlobalModulator& g, int index) noexcept
    {
        switch (index)
        {
            case GlobalModulator::UseTable: return g.isUsingTable() ? 1.0f : 0.0f;
            case GlobalModulator::Inverted: return g.isInverted() ? 1.0f : 0.0f;
            // An unknown index reads as -1, a value that neither switch can give.
            default:                        return -1.0f;
        }
    }

    /** UseTable: on for any value but 0 (or above 0.5 where the kind says so); Inverted above 0.5. */
    static void setFlag (GlobalModulator& g, int index, float v, bool tableAboveHalf) noexcept
    {
        // A value of 0.3 switches UseTable on where any non-zero value counts, but leaves it off
        // where tableAboveHalf is set. Inverted stays off at 0.3 in both cases. Written as a
        // negated comparison, NaN counts as non-zero too.
        const bool notZero = ! (v == 0.0f);

        if (index == GlobalModulator::UseTable)
            g.setUseTable (tableAboveHalf ? v > 0.5f : notZero);
        else if (index == GlobalModulator::Inverted)
            g.setInverted (v > 0.5f);
    }

    // The table comes before the inversion, and the order matters: if the table maps 0.25 to 0.6,
    // the inverted result is 0.4, whereas inverting first would read the table at 0.75. The
    // display shows the value before the table.
    static float applyTableAndInversion (GlobalModulator& g, float v) noexcept
    {
        if (g.isUsingTable())
        {
            g.showTablePosition (v);
            v = g.lookUp (v);
        }

        if (g.isInverted())
            v = 1.0f - v;

        return v;
    }
} // namespace globalKindHelpers

//==============================================================================
GlobalVoiceStartModulator::GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      GlobalModulator (mc, *this)
{
    // Added in the order of GlobalModulator::Parameters, by whose numbers getFlag() and setFlag()
    // pick the switch.
    addAttribute ("UseTable", 0.0f, 0.0f, false);
    addAttribute ("Inverted", 0.0f, 0.0f, false);
}

float GlobalVoiceStartModulator::getAttribute (int index) const      { return globalKindHelpers::getFlag (*this, index); }
// The false means that any non-zero value switches the table on for this kind.
void GlobalVoiceStartModulator::setInternalAttribute (int index, float v) { globalKindHelpers::setFlag (*this, index, v, false); }

float GlobalVoiceStartModulator::computeStartValue (const KobuEvent& e)
{
    auto* container = getConnectedContainer();
    auto* source = getOriginalModulator();

    if (container == nullptr || source == nullptr)
        return 1.0f;

    // Stays 1.0 when the container holds no data for the source. Unlike the early return above,
    // this value still passes the table and the inversion, so with only Inverted on it comes out
    // as 0.
    float v = 1.0f;

    if (auto* d = container->getVoiceStartData (source))
    {
        if (auto* m = d->getModulator())
        {
            const float pending = m->getPendingValue();

            // A pending value of -1 means that none is set, and the value stored for the note
            // number is used. A note outside the stored range gives 1.0 instead of reading past
            // the data.
            if (pending == -1.0f)
                v = juce::isPositiveAndBelow (e.getNoteNumber(), kobu::VoiceStartData::numNotes) ? d->getValue (e.getNoteNumber()) : 1.0f;
            else
                v = pending;
        }
    }

    return globalKindHelpers::applyTableAndInversion (*this, v);
}

void GlobalVoiceStartModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInVoiceStartModulator::prepareToPlay (sampleRate, samplesPerBlock);
    // A container restored after this module could not be found in restoreFromValueTree(), so the
    // kept text gets another try here.
    connectPendingGlobalModulation();
}

juce::ValueTree GlobalVoiceStartModulator::storeAsValueTree() const
{
    auto v = BuiltInVoiceStartModulator::storeAsValueTree();
    // Adds the shared properties to the tree the base has just built, so both parts are saved in
    // one node.
    saveToValueTree (v);
    return v;
}

void GlobalVoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInVoiceStartModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

//==============================================================================
GlobalStaticTimeVariantModulator::GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      GlobalModulator (mc, *this)
{
    addAttribute ("UseTable", 0.0f, 0.0f, false);
    addAttribute ("Inverted", 0.0f, 0.0f, false);
}

float GlobalStaticTimeVariantModulator::getAttribute (int index) const      { return globalKindHelpers::getFlag (*this, index); }
// The true means that UseTable needs a value above 0.5 here, as Inverted does.
void GlobalStaticTimeVariantModulator::setInternalAttribute (int index, float v) { globalKindHelpers::setFlag (*this, index, v, true); }

float GlobalStaticTimeVariantModulator::computeStartValue (const KobuEvent&)
{
    // A source of another kind gives null in the cast and is treated like a missing connection.
    auto* source = dynamic_cast<TimeVariantModulator*> (getOriginalModulator());

    if (getConnectedContainer() == nullptr || source == nullptr)
        return 1.0f;

    // Asks the source itself for its value; the container is only checked for being there. The
    // result is taken once per voice, so later movement of the source does not reach a voice that
    // has started.
    return globalKindHelpers::applyTableAndInversion (*this, source->getLastBlockStartValue());
}

void GlobalStaticTimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInVoiceStartModulator::prepareToPlay (sampleRate, samplesPerBlock);
    connectPendingGlobalModulation();
}

juce::ValueTree GlobalStaticTimeVariantModulator::storeAsValueTree() const
{
    auto v = BuiltInVoiceStartModulator::storeAsValueTree();
    saveToValueTree (v);
    return v;
}

void GlobalStaticTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInVoiceStartModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

//==============================================================================
GlobalTimeVariantModulator::GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      GlobalModulator (mc, *this)
{
    addAttribute ("UseTable", 0.0f, 0.0f, false);
    addAttribute ("Inverted", 0.0f, 0.0f, false);
}

float GlobalTimeVariantModulator::getAttribute (int index) const      { return globalKindHelpers::getFlag (*this, index); }
void GlobalTimeVariantModulator::setInternalAttribute (int index, float v) { globalKindHelpers::setFlag (*this, index, v, false); }

void GlobalTimeVariantModulator::calculateBlock (int startIndex, int numValues)
{
    auto* out = getComputedValues();

    if (out == nullptr || numValues <= 0)
        return;

    float* o = out + startIndex;
    // Stays null unless the source is connected, has data in the container, and the whole range
    // fits its buffer. With a buffer of 512 values, start 256 and count 256 fit exactly, while
    // start 384 and count 256 would end at 640 and give 1.0 instead.
    const float* values = nullptr;

    if (auto* container = getConnectedContainer())
        if (auto* source = getOriginalModulator())
            if (auto* d = container->getTimeVariantData (source))
                if (d->getModulator() != nullptr && startIndex + numValues <= d->getBufferSize())
                    values = d->getValues();

    if (values == nullptr)
    {
        juce::FloatVectorOperations::fill (o, 1.0f, numValues);
    }
    else if (isUsingTable())
    {
        // The display follows only the first value of the block.
        showTablePosition (values[startIndex]);

        for (int i = 0; i < numValues; ++i)
            o[i] = lookUp (values[startIndex + i]);
    }
    else
    {
        juce::FloatVectorOperations::copy (o, values + startIndex, numValues);

        if (isInverted())
        {
            // Computes 1 - v in two vector steps: 0.25 becomes -0.25 and then 0.75.
            juce::FloatVectorOperations::multiply (o, -1.0f, numValues);
            juce::FloatVectorOperations::add (o, 1.0f, numValues);
        }
    }

    // Records the value after table or inversion, so whoever reads this module's block start gets
    // what it really put out. The check on numValues above guarantees that o[0] was written.
    setLastBlockStartValue (o[0]);
}

void GlobalTimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    connectPendingGlobalModulation();
    BuiltInTimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
}

juce::ValueTree GlobalTimeVariantModulator::storeAsValueTree() const
{
    auto v = BuiltInTimeVariantModulator::storeAsValueTree();
    saveToValueTree (v);
    return v;
}

void GlobalTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInTimeVariantModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

//==============================================================================
GlobalEnvelopeModulator::GlobalEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices),
      GlobalModulator (mc, *this)
{
    // These follow the envelope's own attributes, so their indexes start at numEnvelopeAttributes
    // and are shifted down before the shared helpers see them.
    addAttribute ("UseTable", 0.0f, 0.0f, false);
    addAttribute ("Inverted", 0.0f, 0.0f, false);
}

float GlobalEnvelopeModulator::getAttribute (int index) const
{
    if (index < numEnvelopeAttributes)
        return BuiltInEnvelope::getAttribute (index);

    // With the offset of 2 that getAttributeOffset() reports, index 2 becomes 0 (UseTable) and
    // index 3 becomes 1 (Inverted).
    return globalKindHelpers::getFlag (*this, index - numEnvelopeAttributes);
}

float GlobalEnvelopeModulator::getDefaultValue (int index) const
{
    if (index < numEnvelopeAttributes)
        return BuiltInEnvelope::getDefaultValue (index);

    // Both switches are off by default. Indexes past them give -1, matching what getFlag() returns
    // for an unknown index.
    return index < (int) numEnvelopeAttributes + (int) numParameters ? 0.0f : -1.0f;
}

void GlobalEnvelopeModulator::setInternalAttribute (int index, float v)
{
    if (index < numEnvelopeAttributes)
        BuiltInEnvelope::setInternalAttribute (index, v);
    else
        globalKindHelpers::setFlag (*this, index - numEnvelopeAttributes, v, true);
}

float GlobalEnvelopeModulator::getNeutralOutput() const noexcept
{
    return Modulation::getNeutralValue (getMode());
}

// Const, yet it may update the mutable cached index. Callers treat null as not connected, so every
// path that reads the source goes through this check.
const EnvelopeData* GlobalEnvelopeModulator::findSourceData() const noexcept
{
    auto* container = getConnectedContainer();
    auto* source = getOriginalModulator();

    if (container == nullptr || source == nullptr)
        return nullptr;

    // The index found at the voice start is checked against the source: a rebuild of the
    // container's data may have moved or removed the entry.
    if (auto* d = container->getEnvelopeData (envelopeDataIndex); d != nullptr && d->belongsTo (source))
        return d;

    // The cached index was never set or no longer fits the source. The new one is kept, so later
    // calls pass the check above without a search.
    envelopeDataIndex = container->getEnvelopeDataIndex (source);
    return container->getEnvelopeData (envelopeDataIndex);
}

int GlobalEnvelopeModulator::getSlotForVoice (int voiceIndex) const noexcept
{
    auto* d = findSourceData();

    if (d == nullptr || ! juce::isPositiveAndBelow (voiceIndex, (int) eventRecords.size()))
        return -1;

    // The slot is found by the event recorded at voice start and not by the voice number, because
    // the source may hold the same note in a different place.
    return d->getSlot (eventRecords[(size_t) voiceIndex]);
}

float GlobalEnvelopeModulator::startVoice (int voiceIndex)
{
    BuiltInEnvelope::startVoice (voiceIndex);

    if (! juce::isPositiveAndBelow (voiceIndex, (int) eventRecords.size()))
        return getNeutralOutput();

    // Clears the event of the voice's previous note. If no synth voice is found below, the old
    // event could otherwise still match a slot.
    eventRecords[(size_t) voiceIndex] = {};

    if (! isConnected())
    {
        // Without a source there is no slot state to ask, so this flag alone keeps the voice
        // playing until stopVoice().
        playingFlags.set ((size_t) voiceIndex);
        return getNeutralOutput();
    }

    // Climbs to the nearest synth above this module and takes the event of its voice with the same
    // index. The search ends at that synth even if it has no such voice, and the record then stays
    // empty.
    for (auto* p = getCachedParent(); p != nullptr; p = p->getCachedParent())
    {
        if (auto* synth = dynamic_cast<ModulatorSynth*> (p))
        {
            if (auto* v = synth->getVoiceAt (voiceIndex))
                eventRecords[(size_t) voiceIndex] = v->getCurrentEvent();

            break;
        }
    }

    if (auto* container = getConnectedContainer())
        envelopeDataIndex = container->getEnvelopeDataIndex (getOriginalModulator());

    // A source that is no envelope of the container reads as not connected.
    if (findSourceData() == nullptr)
    {
        playingFlags.set ((size_t) voiceIndex);
        return getNeutralOutput();
    }

    // With a source the flag is not set: isPlaying() asks the slot's state, and the levels come
    // from the slot in calculateBlock().
    return 0.0f;
}

// Clearing the flag ends an unconnected voice at once. A connected one goes on through the
// source's release, since isPlaying() then depends on the slot.
void GlobalEnvelopeModulator::stopVoice (int voiceIndex)
{
    BuiltInEnvelope::stopVoice (voiceIndex);

    if (juce::isPositiveAndBelow (voiceIndex, (int) playingFlags.size()))
        playingFlags.reset ((size_t) voiceIndex);
}

bool GlobalEnvelopeModulator::isPlaying (int voiceIndex) const
{
    if (! juce::isPositiveAndBelow (voiceIndex, (int) playingFlags.size()))
        return false;

    auto* d = findSourceData();

    if (d == nullptr)
        return playingFlags[(size_t) voiceIndex];

    const int slot = d->getSlot (eventRecords[(size_t) voiceIndex]);
    // A voice without a slot, or whose slot has become idle, counts as finished.
    return slot >= 0 && d->getSlotState (slot) != EnvelopeData::Idle;
}

void GlobalEnvelopeModulator::calculateBlock (int startIndex, int numValues)
{
    auto* out = getComputedValues();

    if (out == nullptr || numValues <= 0)
        return;

    float* o = out + startIndex;
    auto* d = findSourceData();
    const int voiceIndex = getCurrentVoice();

    if (d == nullptr)
    {
        juce::FloatVectorOperations::fill (o, getNeutralOutput(), numValues);
        return;
    }

    // Outside the valid voice range there is no event to search with. A monophonic source can
    // still be read from slot 0, while any other source gives no slot.
    const int slot = juce::isPositiveAndBelow (voiceIndex, (int) eventRecords.size())
                         ? d->getSlot (eventRecords[(size_t) voiceIndex])
                         : (d->isMonophonicSource() ? 0 : -1);

    // Null when there is no slot, when the slot is idle, or when the block would reach past the
    // source's buffer.
    const float* values = slot >= 0 && d->getSlotState (slot) != EnvelopeData::Idle
                              && startIndex + numValues <= d->getBufferSize()
                              ? d->getSlotValues (slot) : nullptr;

    if (values == nullptr)
    {
        // A connected voice without values is silent at 0 and does not take the neutral value used
        // without a source. The table is still applied, since its value at 0 need not be 0, and
        // one lookup serves the whole block.
        juce::FloatVectorOperations::fill (o, isUsingTable() ? lookUp (0.0f) : 0.0f, numValues);
        return;
    }

    if (isUsingTable())
    {
        showTablePosition (values[startIndex]);

        for (int i = 0; i < numValues; ++i)
            o[i] = lookUp (values[startIndex + i]);
    }
    else
    {
        juce::FloatVectorOperations::copy (o, values + startIndex, numValues);
    }
}

void GlobalEnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Does nothing when no text is pending, so repeated prepares leave an existing connection as
    // it is.
    connectPendingGlobalModulation();
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);
}

juce::ValueTree GlobalEnvelopeModulator::storeAsValueTree() const
{
    auto v = BuiltInEnvelope::storeAsValueTree();
    saveToValueTree (v);
    return v;
}

void GlobalEnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInEnvelope::restoreFromValueTree (v);
    // Runs on the same tree as the base's restore, and may leave the connection pending until the
    // next prepare.
    loadFromValueTree (v);
}

} // namespace kobu
