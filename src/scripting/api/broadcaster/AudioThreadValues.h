#pragma once

#include "scripting/api/ScriptBroadcaster.h"
#include "update/LatestValueSlot.h"
#include "update/RealtimeContext.h"

#include <array>
#include <atomic>

namespace kobu::ScriptingObjects
{

/** The values that an audio thread sends to a broadcaster, on their way to its last values.

    The audio thread never takes the value lock: it puts the newest message into a lock-free
    slot of pre-sized arrays (LatestValueSlot), and whoever holds the write side next (the
    delivery that the send queued on the script thread, or any other writer of the values)
    takes it into the last values first. So no message is lost to another thread that holds
    the lock, a later write never goes under an earlier audio-thread message, and a burst of
    sends merges into its newest values.

    Whether a send changes anything is decided as before, by the loose comparison of values:
    the audio thread compares with the values it sent last, which are the broadcaster's last
    values as long as no other thread has written them since (every other writer counts its
    writes here); after such a write it leaves the comparison to the taker, which compares with
    the last values themselves.

    With the broadcaster's queue on, each message waits as one of its own (up to
    queueCapacity of them; beyond that they merge into the slot) and is delivered on its own.

    One audio thread sends at a time; a send that meets another audio thread's send under way
    gives way to it (two sends at the same moment have no order: the one under way stands for
    both). Sends allocate and lock nothing: the values are assigned into arrays made with the
    broadcaster, and the taker moves them out, so that a buffer it took comes back to the audio
    thread holding nothing to release (values replaced before anyone took them are released by
    the send that replaces them, as the values a message replaces always were).
*/
struct ScriptBroadcaster::AudioThreadValues
{
    /** For a broadcaster whose last values start as these. */
    explicit AudioThreadValues (const juce::Array<juce::var>& defaultValues);

    /** Audio thread: keeps the message's values as the newest ones; false when there was
        nothing to keep (the values are the last ones and deliverUnchanged is false, or another
        audio thread was sending).
    */
    bool publish (const juce::var& arguments, bool deliverUnchanged) KOBU_NONBLOCKING;

    /** With the write side of the value lock held: moves the newest values that the audio
        thread sent into the last values (allocating only to lengthen a shorter list where
        mayAllocate); true when they call for a delivery (they changed the values, or a send
        asked for one although they did not).
    */
    bool takeInto (juce::Array<juce::var>& lastValues, bool mayAllocate);

    /** As takeInto(), telling also whether merged values were taken and the number of the
        message that they are (see takeQueued()).
    */
    bool takeInto (juce::Array<juce::var>& lastValues, bool mayAllocate, bool& took, juce::uint64& messageNumber);

    /** With the write side held, after any other write of the last values. */
    void noteOtherWrite() noexcept                  { otherWrites.fetch_add (1, std::memory_order_release); }

    //==============================================================================
    /** The most messages that wait one by one (with the queue on); further ones merge. */
    static constexpr int queueCapacity = 32;

    /** Audio thread, with the broadcaster's queue on: keeps the message's values as a message
        of their own, after those that wait already, so that each is delivered. When the queue
        is full, or while merged values wait in the slot, the message merges there instead (the
        newest values are never lost, and never delivered before older ones). False when
        another audio thread was sending.
    */
    bool publishQueued (const juce::var& arguments) KOBU_NONBLOCKING;

    /** With the write side of the value lock held: moves the messages that wait one by one out,
        oldest first. lastIsCurrent tells whether the newest of them is newer than every other
        write of the last values (else another thread wrote them after it was sent, and it must
        not replace them). Each comes with its number: the audio thread numbers its messages
        in the order it sends them, so that the taker can place the slot's merged values among
        them (they may be older than messages that waited one by one after them).
    */
    juce::Array<juce::Array<juce::var>> takeQueued (bool& lastIsCurrent, juce::Array<juce::uint64>& messageNumbers);

private:
    /** Values in the slot, with the number of the message they are and whether they must be
        delivered even if the taker finds no change. The request travels with the values it
        belongs to: a taker that takes them takes it too, and one that finds the slot empty
        finds no request (a flag of its own, read apart from the values, could be read before
        a send and its values taken after it, and then ask a later taker to deliver the same
        values once more).
    */
    struct NumberedValues
    {
        juce::Array<juce::var> values;
        juce::uint64 number = 0;
        bool deliveryAsked = false;
    };

    LatestValueSlot<NumberedValues> slot;

    // The messages that wait one by one: the audio thread fills the element at the tail, the
    // taker moves the elements out from the head (one writer and one reader at a time).
    std::array<juce::Array<juce::var>, queueCapacity> queued;
    std::array<juce::uint32, queueCapacity> writesWhenQueued {};
    std::array<juce::uint64, queueCapacity> numbersOfQueued {};
    std::atomic<juce::uint32> queueHead { 0 }, queueTail { 0 };

    std::atomic<bool> sending { false };
    std::atomic<juce::uint32> otherWrites { 0 };

    // The sending audio thread's own.
    juce::Array<juce::var> lastSent;
    juce::uint32 otherWritesSeen = 0;
    juce::uint64 lastMessageNumber = 0;
    bool lastPublishedAskedDelivery = false;

    JUCE_DECLARE_NON_COPYABLE (AudioThreadValues)
};

} // namespace kobu::ScriptingObjects
