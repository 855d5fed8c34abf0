/*
 * Plays a module's voices through whichever root node the caller passes in. The event stack speaks
 * to a vantra::OpaqueNode, so one adapter node stands in for the root and is pointed at it before
 * each stack call that needs a node. The stack, the voice handler and the queue of deferred events
 * are the shared state: starts and events drain the queue first, so what waited is heard before
 * what is new. Rendering drains it too, then names its voice in the handler and processes the
 * span.
 */
#include "scripting/processors/ScriptNetworkVoices.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "nodegraph/network/DspNetwork.h"

namespace kobu
{

namespace
{
    // The object is the adapter's own memory, which holds the address of a root, hence the double
    // dereference. It is valid after pointAt() has stored a root; until then the slot is null.
    vantra::NodeBase& rootOf (void* object) noexcept
    {
        return **static_cast<vantra::NodeBase**> (object);
    }
} // namespace

//==============================================================================
ScriptNetworkVoices::ScriptNetworkVoices (int numVoices)
{
    // The waiting starts have a place for each voice of a stack.
    jassert (numVoices <= brel::Types::VoiceEventStack::numEntries);
    juce::ignoreUnused (numVoices);

    // The adapter holds only the root's address (inside the node, no heap), which each call
    // points at the root of the network that plays now.
    auto* slot = static_cast<vantra::NodeBase**> (rootAdapter.allocateObjectSize (sizeof (vantra::NodeBase*)));
    *slot = nullptr;
    // The lambdas capture nothing and read the slot when called, so they reach the root stored
    // last.
    rootAdapter.resetFunc = [] (void* o) { rootOf (o).reset(); };
    rootAdapter.eventFunc = [] (void* o, KobuEvent* e) { rootOf (o).handleKobuEvent (*e); };
    // Nothing to destroy: the slot is a plain pointer to a node that the adapter does not own.
    rootAdapter.destructFunc = [] (void*) {};
}

ScriptNetworkVoices::~ScriptNetworkVoices()
{
    // The reporter was built on the stack, so it goes while the stack still exists.
    refusalWatcher.reset();
}

void ScriptNetworkVoices::connect (vantra::DspNetwork::Holder& holder, brel::Types::VoiceResetter& resetter) noexcept
{
    polyHandler.setVoiceResetter (&resetter);
    holder.setVoiceHandler (&polyHandler);
}

vantra::OpaqueNode& ScriptNetworkVoices::pointAt (vantra::NodeBase& root) noexcept
{
    *static_cast<vantra::NodeBase**> (rootAdapter.getObjectPtr()) = &root;
    return rootAdapter;
}

bool ScriptNetworkVoices::startVoice (ReadWriteSpinLock& networkLock, vantra::NodeBase& root, int voiceIndex,
                                      const KobuEvent& noteOn) noexcept
{
    // A full stack is dealt with before the lock is tried, so a refused start returns at once and
    // is not kept as a waiting one that reports true.
    if (stack.getNumActiveVoices() >= brel::Types::VoiceEventStack::maxNumVoices)
        return stack.startVoice (pointAt (root), polyHandler, voiceIndex, noteOn); // counts the refusal

    // The writer side spins: the audio thread never waits for it.
    const auto state = networkLock.tryEnterWrite();

    if (state == ReadWriteSpinLock::WriteState::failed)
    {
        deferred.keepStart (voiceIndex, noteOn);
        // True here means accepted, not yet sounding: isStartPending() tells the two apart.
        return true;
    }

    // Older starts and events go first, so this note-on cannot overtake them.
    forwardDeferred (root);
    const bool started = stack.startVoice (pointAt (root), polyHandler, voiceIndex, noteOn);

    // Releases just the hold that this call took; with any other state the lock is left as it was
    // found.
    if (state == ReadWriteSpinLock::WriteState::entered)
        networkLock.exitWrite();

    return started;
}

void ScriptNetworkVoices::startPendingVoice (vantra::NodeBase& root, int voiceIndex) noexcept
{
    // Every waiting start goes with the events around it, this voice's among them.
    juce::ignoreUnused (voiceIndex);
    forwardDeferred (root);
}

bool ScriptNetworkVoices::isStartPending (int voiceIndex) const noexcept
{
    return deferred.hasStart (voiceIndex);
}

// Callers hold the network lock, on the write side in startVoice() and on the read side elsewhere,
// so the root cannot be switched while the queue is handed over.
void ScriptNetworkVoices::forwardDeferred (vantra::NodeBase& root) noexcept
{
    if (! deferred.isEmpty())
        deferred.forward (stack, pointAt (root), polyHandler);
}

void ScriptNetworkVoices::renderVoice (ModulatorChain::ExtraModulatorRuntimeTargetSource& source, vantra::DspNetwork& network,
                                       juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples,
                                       int voiceIndex) noexcept
{
    auto* root = network.getRootNode();

    // Without a root the buffer stays untouched and a waiting start goes on waiting.
    if (root == nullptr)
        return;

    // The voice starts from the values set until now.
    network.takeHandedValues();
    startPendingVoice (*root, voiceIndex);

    float* channels[vantra::ProcessData::maxChannels] {};
    // The smallest of the three limits counts: 4 requested channels on a stereo buffer give at
    // most 2, so no pointer is fetched for a channel that the buffer lacks.
    numChannels = juce::jmin (numChannels, (int) vantra::ProcessData::maxChannels, buffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c, startSample);

    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = numChannels;
    data.numSamples = numSamples;

    // Set after the waiting starts, which may belong to other voices, and held until processing
    // has returned.
    const brel::Types::PolyHandler::ScopedVoiceSetter voice (polyHandler, voiceIndex);
    ModulatedNetworkProcessing::processNetwork (source, network, data, startSample);
}

void ScriptNetworkVoices::forwardEvent (vantra::NodeBase& root, const KobuEvent& e) noexcept
{
    forwardDeferred (root);
    stack.forwardEvent (pointAt (root), polyHandler, e);
}

void ScriptNetworkVoices::removeVoice (int voiceIndex) noexcept
{
    // The voice may still be waiting or already be stored, so both places are cleared; a start
    // left behind would begin a voice that was removed.
    deferred.forgetStart (voiceIndex);
    stack.removeVoice (voiceIndex);
}

void ScriptNetworkVoices::clear() noexcept
{
    deferred.clear();
    stack.clear();
}

//==============================================================================
void ScriptNetworkVoices::watchRefusals (PooledUIUpdater* updater, std::function<void (const juce::String&)> report)
{
    refusalWatcher = std::make_unique<VoiceRefusalReporter> (stack, updater, std::move (report));
}

} // namespace kobu
