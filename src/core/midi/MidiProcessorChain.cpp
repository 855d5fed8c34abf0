#include "core/midi/MidiProcessorChain.h"

#include "core/midi/MidiProcessorFactoryType.h"
#include "frontend/controller/MainController.h"

#include <algorithm>

namespace kobu
{

MidiProcessorChain::ScopedTreeLock::ScopedTreeLock (MidiProcessorChain& c)
    : iteratorLock (c.getEngineLocks(), LockHelpers::Type::IteratorLock, c.isAttachedToTree()),
      audioLock (c.getEngineLocks(), LockHelpers::Type::AudioLock, c.isAttachedToTree())
{
}

//==============================================================================
MidiProcessorChain::MidiProcessorChain (MainController* mc, const juce::String& id, Processor* ownerProcessor)
    : MidiProcessor (mc, id),
      parentProcessor (ownerProcessor),
      factoryType (std::make_unique<MidiProcessorFactoryType> (ownerProcessor))
{
}

MidiProcessorChain::~MidiProcessorChain()
{
    // A chain is destroyed off the live tree: a lock that the order refuses here has nothing
    // left to protect.
    handler.clearAsync (this);

    wholeBufferProcessors.clear();
    processors.clear();
    factoryType.reset();
    attachedNotes.reset();
}

juce::Identifier MidiProcessorChain::getType() const
{
    static const juce::Identifier type ("MidiProcessorChain");
    return type;
}

void MidiProcessorChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

void MidiProcessorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* p : processors)
        p->prepareToPlay (sampleRate, samplesPerBlock);
}

void MidiProcessorChain::processKobuEvent (KobuEvent& e)
{
    if (isBypassed())
    {
        if (e.isTimerEvent())
            e.ignoreEvent (true);

        return;
    }

    for (int i = 0; i < processors.size(); ++i)
    {
        auto* p = processors.getUnchecked (i);

        if (p->isBypassed())
        {
            // A bypassed script does not run its timer, and its timer event reaches nobody
            // else.
            if (e.isTimerEvent() && e.getChannel() == p->getTimerSlot())
                e.ignoreEvent (true);
        }
        else if (! e.isIgnored())
        {
            p->processKobuEvent (e);
        }
    }
}

//==============================================================================
void MidiProcessorChain::addEventToBuffer (const KobuEvent& e) noexcept
{
    if (fixNoteOnAfterNoteOff.load() && e.isNoteOff())
    {
        for (auto& stored : futureEvents)
        {
            if (stored.isIgnored())
                continue;

            if (stored.isNoteOn() && stored.getEventId() == e.getEventId() && stored.getTimestamp() > e.getTimestamp())
            {
                stored.ignoreEvent (true);
                return;
            }
        }
    }

    if (futureEvents.addEvent (e) || ! e.isNoteOff())
        return;

    // Full: the note-off must not be lost, or its voice would keep sounding.
    const auto index = findPlaceForNoteOffInFullBuffer();

    if (index >= 0)
    {
        futureEvents.getEvent (index) = e;
        futureEvents.sortTimestamps();
    }
}

int MidiProcessorChain::findPlaceForNoteOffInFullBuffer() const noexcept
{
    const auto findLast = [this] (auto canGo)
    {
        for (int i = futureEvents.getNumUsed(); --i >= 0;)
            if (canGo (futureEvents.getEvent (i)))
                return i;

        return -1;
    };

    const auto index = findLast ([] (const KobuEvent& stored) { return stored.isIgnored(); });

    return index >= 0 ? index
                      : findLast ([] (const KobuEvent& stored) { return stored.isController() || stored.isPitchBend() || stored.isAftertouch(); });
}

bool MidiProcessorChain::canScheduleNoteOff() const noexcept
{
    return ! futureEvents.isFull() || findPlaceForNoteOffInFullBuffer() >= 0;
}

namespace
{
    /** Where the first scheduled note-off and the last scheduled note-on of an event id lie
        in the buffer (-1 for none); ignored events do not count.
    */
    struct ScheduledNote
    {
        ScheduledNote (const KobuEventBuffer& events, uint16_t eventId) noexcept
        {
            for (int i = 0; i < events.getNumUsed(); ++i)
            {
                const auto& e = events.getEvent (i);

                if (e.getEventId() != eventId || e.isIgnored())
                    continue;

                if (e.isNoteOff() && noteOff < 0)
                    noteOff = i;
                else if (e.isNoteOn())
                    noteOn = i;
            }
        }

        int noteOff = -1, noteOn = -1;
    };
} // namespace

bool MidiProcessorChain::setFutureEventTimestamp (uint16_t eventId, int timestamp) noexcept
{
    const ScheduledNote before (futureEvents, eventId);

    if (before.noteOff < 0)
        return false;

    // A note-off never moves before its note-on: the note would start after its end and
    // sound on.
    if (before.noteOn >= 0)
        timestamp = juce::jmax (timestamp, (int) futureEvents.getEvent (before.noteOn).getTimestamp());

    futureEvents.getEvent (before.noteOff).setTimestamp (timestamp);
    futureEvents.sortTimestamps();

    // At the note-on's own time the note-off goes after it.
    if (const ScheduledNote after (futureEvents, eventId); after.noteOff >= 0 && after.noteOn > after.noteOff)
        std::rotate (&futureEvents.getEvent (after.noteOff), &futureEvents.getEvent (after.noteOff + 1),
                     &futureEvents.getEvent (after.noteOn) + 1);

    return true;
}

void MidiProcessorChain::addEventFromAnotherThread (const KobuEvent& e) noexcept
{
    incomingEvents.push ({ e, false });
}

void MidiProcessorChain::setFutureEventTimestampFromAnotherThread (uint16_t eventId, int timestamp) noexcept
{
    KobuEvent e;
    e.setEventId (eventId);
    e.setTimestamp (timestamp);
    incomingEvents.push ({ e, true });
}

void MidiProcessorChain::takeIncomingEvents() noexcept
{
    IncomingEvent incoming;

    while (incomingEvents.pop (incoming))
    {
        if (incoming.retime)
            setFutureEventTimestamp (incoming.event.getEventId(), incoming.event.getTimestamp());
        else
            addEventToBuffer (incoming.event);
    }
}

void MidiProcessorChain::setFixNoteOnAfterNoteOff (bool shouldBeEnabled)
{
    std::unique_ptr<AttachedNoteTable> newTable;

    if (shouldBeEnabled)
        newTable = std::make_unique<AttachedNoteTable>();

    {
        // The audio thread reads the table while it expands attached notes.
        LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::AudioLock, isAttachedToTree());
        std::swap (attachedNotes, newTable);
        fixNoteOnAfterNoteOff.store (shouldBeEnabled);
    }
}

juce::Result MidiProcessorChain::attachNote (uint16_t noteEventId, uint16_t attachedEventId)
{
    auto* table = attachedNotes.get();

    if (table == nullptr)
        return juce::Result::fail ("You must call setFixNoteOnAfterNoteOff() before calling this method");

    for (int i = 0; i < table->numRows; ++i)
    {
        auto& row = table->rows[i];

        if (row.noteEventId == noteEventId)
        {
            if (row.numAttached >= maxNumAttachedNotesPerRow)
                return juce::Result::fail ("Too many notes attached to this note");

            row.attached[row.numAttached++] = attachedEventId;
            return juce::Result::ok();
        }
    }

    if (table->numRows >= maxNumAttachedNoteRows)
        return juce::Result::fail ("Too many notes with attached notes");

    auto& row = table->rows[table->numRows++];
    row.noteEventId = noteEventId;
    row.numAttached = 1;
    row.attached[0] = attachedEventId;
    return juce::Result::ok();
}

//==============================================================================
void MidiProcessorChain::renderNextEventBuffer (KobuEventBuffer& events, int numSamples) noexcept
{
    if (! handleAllNotesOffRequest (events))
        expandAttachedNotes (events);

    processWholeBufferProcessors (events, numSamples);
    cancelDelayedNoteOns (events);
    processEvents (events);
    moveFutureEvents (events, numSamples);
}

bool MidiProcessorChain::handleAllNotesOffRequest (KobuEventBuffer& events) noexcept
{
    if (! allNotesOffRequested.exchange (false))
        return false;

    events.clear();
    events.addEvent (KobuEvent::createEngineAllNotesOff());

    // The table is swapped only under the audio lock, which the block holds.
    if (auto* table = attachedNotes.get())
        table->numRows = 0;

    return true;
}

void MidiProcessorChain::expandAttachedNotes (KobuEventBuffer& events) noexcept
{
    // The table exists only while the note-on fix is on; attachments made then are expanded
    // for as long as they exist.
    auto* table = attachedNotes.get();

    if (table == nullptr)
        return;

    for (int i = 0; i < events.getNumUsed() && table->numRows > 0; ++i)
    {
        const auto e = events.getEvent (i);

        if (! e.isNoteOff() || e.isIgnored())
            continue;

        for (int r = 0; r < table->numRows; ++r)
        {
            auto& row = table->rows[r];

            if (row.noteEventId != e.getEventId())
                continue;

            for (int k = 0; k < row.numAttached && row.attached[k] != 0; ++k)
            {
                auto attachedNoteOff = e;
                attachedNoteOff.setEventId (row.attached[k]);
                attachedNoteOff.setArtificial();
                events.addEvent (attachedNoteOff);
            }

            row = table->rows[--table->numRows];
            break;
        }
    }
}

void MidiProcessorChain::processWholeBufferProcessors (KobuEventBuffer& events, int numSamples) noexcept
{
    for (int i = 0; i < wholeBufferProcessors.size(); ++i)
    {
        if (auto* p = wholeBufferProcessors.getReference (i).get())
        {
            p->processWholeBuffer (events, numSamples);
            alignTimestamps (events, numSamples);
        }
    }
}

void MidiProcessorChain::alignTimestamps (KobuEventBuffer& events, int numSamples) noexcept
{
    for (auto& e : events)
    {
        const int t = e.getTimestamp();
        const int remainder = t % 8;
        int aligned = t - remainder + (remainder > 4 ? 8 : 0);

        if (aligned >= numSamples)
            aligned -= 8;

        e.setTimestamp (juce::jmax (0, aligned));
    }
}

void MidiProcessorChain::cancelDelayedNoteOns (KobuEventBuffer& events) noexcept
{
    if (! fixNoteOnAfterNoteOff.load())
        return;

    for (auto& noteOff : events)
    {
        if (! noteOff.isNoteOff() || noteOff.isIgnored())
            continue;

        for (auto& future : futureEvents)
        {
            if (future.isNoteOn() && ! future.isIgnored()
                && future.getEventId() == noteOff.getEventId()
                && future.getTimestamp() > noteOff.getTimestamp())
            {
                future.ignoreEvent (true);
                noteOff.ignoreEvent (true);
                break;
            }
        }
    }
}

void MidiProcessorChain::processEvents (KobuEventBuffer& events) noexcept
{
    for (int i = 0; i < events.getNumUsed(); ++i)
    {
        auto& e = events.getEvent (i);

        if (! e.isIgnored())
            processKobuEvent (e);
    }
}

void MidiProcessorChain::moveFutureEvents (KobuEventBuffer& events, int numSamples) noexcept
{
    takeIncomingEvents();
    events.sortTimestamps();
    futureEvents.sortTimestamps();

    // Due events that the full block buffer cannot take stay in the future buffer and are due
    // at the start of the next block: a note-off lost here would leave its voice sounding.
    const auto room = KobuEventBuffer::bufferSize - events.getNumUsed();
    int numDue = 0;

    while (numDue < futureEvents.getNumUsed() && futureEvents.getEvent (numDue).getTimestamp() < numSamples)
        ++numDue;

    for (int i = room; i < numDue; ++i)
        futureEvents.getEvent (i).setTimestamp (numSamples);

    futureEvents.moveEventsBeforeTimestamp (events, numSamples);

    // The block's events at or after its end go to the future buffer.
    KobuEventBuffer dueEvents;
    events.moveEventsBeforeTimestamp (dueEvents, numSamples);

    for (const auto& late : events)
        futureEvents.addEvent (late);

    events = dueEvents;

    for (auto& e : futureEvents)
        e.addToTimestamp (-numSamples);
}

//==============================================================================
void MidiProcessorChain::MidiProcessorChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* m = dynamic_cast<MidiProcessor*> (newProcessor);

    // Only MIDI processors belong into this chain.
    jassert (m != nullptr);

    if (m == nullptr)
        return;

    const int index = chain.processors.indexOf (dynamic_cast<MidiProcessor*> (siblingToInsertBefore));

    // A processor made without an owner (not by the chain's factory) belongs to the chain's
    // sound generator: a MIDI player sends the note-offs beyond its block through it.
    if (m->getOwnerSynth() == nullptr)
        m->setOwnerSynth (chain.getOwnerSynth());

    m->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());
    m->setParentProcessor (&chain);

    {
        ScopedTreeLock sl (chain);

        m->setAttachedToTree (chain.isAttachedToTree());
        chain.processors.insert (index, m);

        if (m->isProcessingWholeBuffer())
        {
            int pos = chain.processors.indexOf (m);

            for (int j = pos - 1; j >= 0; --j)
            {
                if (! chain.processors.getUnchecked (j)->isProcessingWholeBuffer())
                {
                    chain.processors.swap (j, pos);
                    pos = j;
                }
            }

            bool listed = false;

            for (auto& w : chain.wholeBufferProcessors)
                listed = listed || w.get() == m;

            if (! listed)
                chain.wholeBufferProcessors.add (m);
        }
    }

    // A script processor compiles as soon as it is in the chain, whoever added it. The
    // children of a chain that is being restored wait for their stored scripts: their own
    // restore compiles them, or the builder of the tree compiles every script once it stands.
    if (! chain.isAddingRestoredChildren())
        if (auto* mc = chain.getMainController())
            mc->startScriptCompilation (m);

    sendChangeMessage (Listener::ProcessorAdded, m);
}

void MidiProcessorChain::MidiProcessorChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    sendChangeMessage (Listener::ProcessorRemoved, processorToBeRemoved);

    auto* m = dynamic_cast<MidiProcessor*> (processorToBeRemoved);

    if (m == nullptr)
        return;

    {
        ScopedTreeLock sl (chain);

        m->setAttachedToTree (false);

        if (m->isProcessingWholeBuffer())
        {
            for (int i = chain.wholeBufferProcessors.size(); --i >= 0;)
                if (chain.wholeBufferProcessors.getReference (i).get() == m)
                    chain.wholeBufferProcessors.remove (i);
        }

        chain.processors.removeObject (m, false);
    }

    if (deleteProcessor)
        delete m;
}

Processor* MidiProcessorChain::MidiProcessorChainHandler::getProcessor (int processorIndex)
{
    return chain.processors[processorIndex];
}

const Processor* MidiProcessorChain::MidiProcessorChainHandler::getProcessor (int processorIndex) const
{
    return chain.processors[processorIndex];
}

int MidiProcessorChain::MidiProcessorChainHandler::getNumProcessors() const
{
    return chain.processors.size();
}

void MidiProcessorChain::MidiProcessorChainHandler::clear()
{
    sendChangeMessage (Listener::Cleared, nullptr);

    juce::OwnedArray<MidiProcessor> removed;

    {
        // The audio thread walks both lists: they change only under the locks. The
        // processors are deleted after the locks are released.
        ScopedTreeLock sl (chain);

        for (auto* p : chain.processors)
            p->setAttachedToTree (false);

        removed.swapWith (chain.processors);
        chain.wholeBufferProcessors.clear();
    }

    while (! removed.isEmpty())
        removed.removeLast();
}

} // namespace kobu
