#pragma once

#include "core/modulation/ModulationQuery.h"
#include "update/ReadWriteSpinLock.h"
#include "networks/hosts/DeferredVoiceEvents.h"
#include "networks/hosts/VoiceEventStack.h"
#include "networks/hosts/VoiceRefusalReporter.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "update/PooledUIUpdater.h"

#include <functional>

namespace kobu
{

/** The voices that a script module plays through the root node of its polyphonic network:
    the voice event stack with the module's voice handler, shared by the polyphonic script
    effect, the script synthesiser and the script envelope modulator.

    startVoice() stores the voice and starts it in the network (the root is reset for it, then
    hears the note-on) under the write side of the network lock. The audio thread only tries
    that lock: when another thread holds it (a network being prepared or switched), the start
    waits, and the voice's first block calls startPendingVoice() under the read side, which
    excludes writers just as well. forwardEvent() routes the later events to the voices they
    concern; an event that meets a writer is kept (keepEvent()) and reaches the network, in the
    order it came among the waiting starts, at the next call that holds the lock.
    removeVoice() forgets a voice, whether the network ended it or its sound generator killed
    it, so that no voice outlives its generator.

    The stack keeps 255 voices: a start beyond them is refused and counted, nothing stored is
    overwritten. The refusal is reported once, on the message thread, through the function
    given to watchRefusals().

    Threads: everything but watchRefusals() and the reporting runs on the audio thread and
    neither allocates nor blocks.

    @code
    voices.startVoice (holder.getNetworkLock(), *root, voiceIndex, noteOn);
    ...
    voices.startPendingVoice (*root, voiceIndex);     // under the read lock, per block
    voices.forwardEvent (*root, e);                   // under the read lock; else voices.keepEvent (e)
    voices.removeVoice (voiceIndex);
    @endcode
*/
class ScriptNetworkVoices
{
public:
    /** Space for the pending starts of voices 0 ... numVoices - 1. */
    explicit ScriptNetworkVoices (int numVoices);
    ~ScriptNetworkVoices();

    /** Stores and starts the voice, or, while another thread holds the write side of the
        lock, keeps the start for the voice's first block. False when the stack is full (the
        refusal is counted).
    */
    bool startVoice (ReadWriteSpinLock& networkLock, vantra::NodeBase& root, int voiceIndex, const KobuEvent& noteOn) noexcept;

    /** Starts a voice whose start waited, after the events and starts that waited before it;
        the caller holds the read side of the lock.
    */
    void startPendingVoice (vantra::NodeBase& root, int voiceIndex) noexcept;

    bool isStartPending (int voiceIndex) const noexcept;

    /** Renders a span of a voice's buffer (its first numChannels channels) through the
        network's root with the modulated processing, starting the voice first when its start
        waited. The caller holds the read side of the lock and has checked the network.
    */
    void renderVoice (ModulatorChain::ExtraModulatorRuntimeTargetSource& source, vantra::DspNetwork& network,
                      juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples, int voiceIndex) noexcept;

    /** Routes an event to the stored voices it concerns (see VoiceEventStack), after what
        waited for the network; the caller holds the read side of the lock.
    */
    void forwardEvent (vantra::NodeBase& root, const KobuEvent& e) noexcept;

    /** Keeps an event that met another thread's hold on the network for the next call that
        holds the lock (see brel::Types::DeferredVoiceEvents).
    */
    void keepEvent (const KobuEvent& e) noexcept                 { deferred.keep (stack, e); }

    /** Forgets the voice (and a start it waits for). */
    void removeVoice (int voiceIndex) noexcept;

    /** Forgets every voice. */
    void clear() noexcept;

    bool containsVoice (int voiceIndex) const noexcept          { return stack.containsVoice (voiceIndex); }
    int getNumActiveVoices() const noexcept                     { return stack.getNumActiveVoices(); }

    const brel::Types::VoiceEventStack& getStack() const noexcept { return stack; }

    /** Lets the nodes of the holder's networks keep a state per voice and end voices: the
        voice handler, which names the voice being rendered, goes to the holder (which prepares
        its networks with it) and the resetter, which ends the voices, to the handler. On the
        message thread, before the networks are prepared; both outlive this.
    */
    void connect (vantra::DspNetwork::Holder& holder, brel::Types::VoiceResetter& resetter) noexcept;

    /** The current voice of the network: set for one voice's start, event or block. */
    brel::Types::PolyHandler& getPolyHandler() noexcept         { return polyHandler; }

    /** Reports the refused starts once, on the message thread, through the function. */
    void watchRefusals (PooledUIUpdater* updater, std::function<void (const juce::String&)> report);

private:
    /** The root node behind the stack's node interface (reset and events). */
    vantra::OpaqueNode& pointAt (vantra::NodeBase& root) noexcept;

    /** Hands the root what waited for the network: events and starts, in the order they came. */
    void forwardDeferred (vantra::NodeBase& root) noexcept;

    brel::Types::VoiceEventStack stack;
    brel::Types::PolyHandler polyHandler { true };
    vantra::OpaqueNode rootAdapter;

    // The starts and events that met a writer on the network (audio thread only).
    brel::Types::DeferredVoiceEvents deferred;
    std::unique_ptr<VoiceRefusalReporter> refusalWatcher;

    JUCE_DECLARE_NON_COPYABLE (ScriptNetworkVoices)
};

} // namespace kobu
