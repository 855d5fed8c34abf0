#pragma once

#include "core/midi/MidiProcessor.h"
#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "update/RealtimeContext.h"
#include "update/threading/LockHelpers.h"
#include "update/LockfreeQueue.h"

#include <memory>

namespace kobu
{

/** The chain of MIDI processors of a sound generator.

    Every event of a block passes through it, processor by processor, in chain order
    (processKobuEvent()). Besides the ordered list of processors it keeps the events scheduled
    for later blocks (the future-event buffer, filled by addEventToBuffer()), the list of the
    processors that work on the whole block at once, the mode that cancels a delayed note-on
    whose note-off came first, with its table of attached notes, and the factory that creates
    its children by type.

    The owning sound generator drives a block through renderNextEventBuffer(), or through its
    steps one by one when it has work of its own in between:

    @code
    chain.expandAttachedNotes (events);
    chain.processWholeBufferProcessors (events, numSamples);
    chain.cancelDelayedNoteOns (events);
    chain.processEvents (events);
    chain.moveFutureEvents (events, numSamples);
    @endcode

    Adding, removing and clearing change the lists under the main controller's IteratorLock
    and AudioLock (while the chain is attached to the live tree), so a block never sees a
    half-changed list. Nothing on the block path allocates.
*/
class MidiProcessorChain : public MidiProcessor,
                           public Chain
{
public:
    /** The most notes that can have attached notes at once. */
    static constexpr int maxNumAttachedNoteRows = 255;

    /** The most notes that can be attached to one note. */
    static constexpr int maxNumAttachedNotesPerRow = 15;

    /** A chain of the owner module (the sound generator that creates it), with a MIDI
        processor factory made for that owner.
    */
    MidiProcessorChain (MainController* mc, const juce::String& id, Processor* ownerProcessor);
    ~MidiProcessorChain() override;

    //==============================================================================
    /** The chain's handler: adds, removes, enumerates and clears its processors. */
    class MidiProcessorChainHandler : public Chain::Handler
    {
    public:
        explicit MidiProcessorChainHandler (MidiProcessorChain& c) : chain (c) {}

        /** Inserts a MIDI processor before the sibling (at the end when there is none). A
            whole-buffer processor moves forward to the end of the leading group of
            whole-buffer processors.
        */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;

        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        Processor* getProcessor (int processorIndex) override;
        const Processor* getProcessor (int processorIndex) const override;

        int getNumProcessors() const override;

        /** Removes and deletes every processor (under the locks while attached). */
        void clear() override;

    private:
        MidiProcessorChain& chain;

        JUCE_DECLARE_NON_COPYABLE (MidiProcessorChainHandler)
    };

    //==============================================================================
    Processor* getParentProcessor() override                    { return parentProcessor; }
    const Processor* getParentProcessor() const override        { return parentProcessor; }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    FactoryType* getFactoryType() const override                { return factoryType.get(); }
    void setFactoryType (FactoryType* newFactoryType) override;

    //==============================================================================
    juce::Identifier getType() const override;
    juce::String getName() const override                       { return "Midi Processor Chain"; }
    juce::String getDescription() const override                { return "chain"; }
    float getAttribute (int) const override                     { return 1.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override           { return handler.getProcessor (index); }
    const Processor* getChildProcessor (int index) const override { return handler.getProcessor (index); }
    int getNumChildProcessors() const override                  { return handler.getNumProcessors(); }

    /** Stores the sample rate and block size and prepares every processor. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Passes the event through the processors in order. A bypassed chain only marks timer
        events ignored; a bypassed processor marks the timer events of its own timer slot
        ignored; an ignored event reaches no further processor.
    */
    void processKobuEvent (KobuEvent& e) override;

    //==============================================================================
    /** Schedules an event into the future-event buffer (sorted by timestamp; dropped when 256
        events are stored). With the note-on fix on, a note-off whose note-on is stored with a
        later timestamp cancels that note-on and is not stored itself.

        A note-off that finds the buffer full takes the place of an ignored event or, failing
        that, of the latest controller, pitch bend or aftertouch: losing one of those leaves no
        voice sounding. Only a buffer of note-ons and note-offs drops it.
    */
    void addEventToBuffer (const KobuEvent& e) noexcept;

    const KobuEventBuffer& getFutureEventBuffer() const noexcept { return futureEvents; }

    /** True when addEventToBuffer() would keep a note-off now: the buffer has room, or holds
        an event that the note-off may take the place of.
    */
    bool canScheduleNoteOff() const noexcept;

    /** Moves the first scheduled note-off of the id to the timestamp (clamped as by
        KobuEvent::setTimestamp(), its flags kept), though never before a scheduled note-on of
        the same id, which stays ahead of it; false when no note-off has the id. A note-on of
        the id is never moved: moved past its note-off, its note would never end.
    */
    bool setFutureEventTimestamp (uint16_t eventId, int timestamp) noexcept;

    /** addEventToBuffer() for a thread that does not render the chain (a deferred script
        callback, a control callback on the script thread): the event waits in a lock-free
        queue (at most 256; further ones are dropped) until the next block takes it in, on the
        audio thread. Never waits or allocates.
    */
    void addEventFromAnotherThread (const KobuEvent& e) noexcept;

    /** setFutureEventTimestamp() for a thread that does not render the chain, carried out
        when the next block takes the waiting events in.
    */
    void setFutureEventTimestampFromAnotherThread (uint16_t eventId, int timestamp) noexcept;

    /** True while scheduled events, or events from other threads, wait. */
    bool hasFutureEvents() const noexcept                      { return ! futureEvents.isEmpty() || ! incomingEvents.isEmpty(); }

    //==============================================================================
    /** Switches the mode that cancels a delayed note-on whose note-off arrives first. On, it
        creates an empty table of attached notes; off, it deletes the table.
    */
    void setFixNoteOnAfterNoteOff (bool shouldBeEnabled);
    bool isFixNoteOnAfterNoteOffEnabled() const noexcept        { return fixNoteOnAfterNoteOff.load(); }

    /** Attaches a note to another one: when the note ends, the attached note ends with it.
        Needs the note-on fix mode.
    */
    juce::Result attachNote (uint16_t noteEventId, uint16_t attachedEventId);

    //==============================================================================
    /** Asks the owner's next block to end every note: that block's events are replaced by one
        "AllNotesOff" and the attached notes are forgotten (see handleAllNotesOffRequest()).
        Any thread; never waits.
    */
    void requestAllNotesOff() noexcept                          { allNotesOffRequested.store (true); }
    bool isAllNotesOffRequested() const noexcept                { return allNotesOffRequested.load(); }

    /** The block's side of requestAllNotesOff(): when the request is set, empties the events,
        puts one "AllNotesOff" (channel 1, timestamp 0) in their place, clears the request and
        forgets every attached note. Returns whether it did. Audio thread.
    */
    bool handleAllNotesOffRequest (KobuEventBuffer& events) noexcept;

    //==============================================================================
    /** The chain's work for one block, in order: handleAllNotesOffRequest() or, when no
        request was set, expandAttachedNotes(); then processWholeBufferProcessors(),
        cancelDelayedNoteOns(), processEvents(), moveFutureEvents().
    */
    void renderNextEventBuffer (KobuEventBuffer& events, int numSamples) noexcept KOBU_NONBLOCKING;

    /** Adds, for every note-off (not ignored) whose note has attached notes, note-offs (marked
        artificial) of the attached notes at its timestamp, and forgets those attachments. An
        attached id of 0 ends the list of its note. Works whenever attachments exist.
    */
    void expandAttachedNotes (KobuEventBuffer& events) noexcept;

    /** Calls processWholeBuffer() of each whole-buffer processor, in order, and moves the
        block's timestamps onto the 8-sample grid after each one (alignTimestamps()), so that
        every source adds its events to a block that is already on the grid.
    */
    void processWholeBufferProcessors (KobuEventBuffer& events, int numSamples) noexcept;

    /** Moves every timestamp onto the 8-sample grid of a block of numSamples samples: a
        remainder of 4 or less rounds down, a result at the block's end moves back by 8, and
        nothing goes below 0. The flags stay.
    */
    static void alignTimestamps (KobuEventBuffer& events, int numSamples) noexcept;

    /** With the note-on fix on: a note-off that is not ignored and a future note-on of the
        same event id with a later timestamp are both marked ignored.
    */
    void cancelDelayedNoteOns (KobuEventBuffer& events) noexcept;

    /** Passes every event that is not ignored through processKobuEvent(), including events
        that processors add meanwhile.
    */
    void processEvents (KobuEventBuffer& events) noexcept;

    /** Takes the events of other threads in (addEventFromAnotherThread()), sorts both
        buffers, moves due future events into the block and events at or after the block's end
        into the future, and moves every future timestamp back by the block length.
    */
    void moveFutureEvents (KobuEventBuffer& events, int numSamples) noexcept;

    //==============================================================================
    /** The number of whole-buffer processors. */
    int getNumWholeBufferProcessors() const noexcept            { return wholeBufferProcessors.size(); }

private:
    /** In a full future-event buffer, the event a note-off takes the place of: the last ignored
        one, else the last controller, pitch bend or aftertouch (-1 for none).
    */
    int findPlaceForNoteOffInFullBuffer() const noexcept;

    struct AttachedNoteTable
    {
        struct Row
        {
            uint16_t noteEventId = 0;
            uint16_t attached[maxNumAttachedNotesPerRow] {};
            int numAttached = 0;
        };

        Row rows[maxNumAttachedNoteRows];
        int numRows = 0;
    };

    /** Takes the iterator and audio locks while the chain is attached. */
    struct ScopedTreeLock
    {
        explicit ScopedTreeLock (MidiProcessorChain& c);

        LockHelpers::ScopedLock iteratorLock, audioLock;
    };

    /** An event of another thread, or (retime) a new timestamp for the events of its id. */
    struct IncomingEvent
    {
        KobuEvent event;
        bool retime = false;
    };

    /** Takes the events that other threads queued into the future-event buffer. */
    void takeIncomingEvents() noexcept;

    Processor* parentProcessor;
    juce::OwnedArray<MidiProcessor> processors;
    juce::Array<juce::WeakReference<MidiProcessor>> wholeBufferProcessors;
    KobuEventBuffer futureEvents;
    LockfreeQueue<IncomingEvent> incomingEvents { (size_t) KobuEventBuffer::bufferSize };
    std::atomic<bool> fixNoteOnAfterNoteOff { false };
    std::atomic<bool> allNotesOffRequested { false };
    std::unique_ptr<AttachedNoteTable> attachedNotes;
    std::unique_ptr<FactoryType> factoryType;
    MidiProcessorChainHandler handler { *this };

    JUCE_DECLARE_NON_COPYABLE (MidiProcessorChain)
};

} // namespace kobu
