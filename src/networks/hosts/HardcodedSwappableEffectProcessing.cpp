#include "networks/hosts/HardcodedSwappableEffect.h"
#include "networks/hosts/HardcodedSwappableEffectHelpers.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "update/threading/ScopedEngineLock.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "networks/hosts/VoiceRefusalReporter.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "core/synth/ModulatorSynth.h"
#include "networks/compiled/Factory.h"
#include "nodegraph/core/Error.h"
#include "complexdata/ValueToTextConverter.h"

#include <cmath>


/*  The hardcoded effect host's loaded network at audio and control rate: preparing it, the
    channels it renders and the voices it forwards events to.
*/

namespace kobu
{

//==============================================================================
juce::String HardcodedSwappableEffect::prepareOpaqueNode (vantra::OpaqueNode* n)
{
    auto* p = asProcessor();

    if (n == nullptr || p == nullptr || p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return {};

    int blockSize = p->getLargestBlockSize();
    const auto& mp = n->modulationProperties;

    if (mp.anyConnected && mp.modulationBlockSize > 0)
        blockSize = juce::jmin (blockSize, (int) mp.modulationBlockSize);

    const int numChannels = n->numChannels > 0 ? n->numChannels : juce::jmax (1, renderedChannels.size());

    // A network prepared beside the playing one sets every voice, whichever voice the audio
    // thread renders through the other meanwhile.
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    n->prepare (createPrepareSpecs (p->getSampleRate(), blockSize, numChannels));
    n->reset();
    return {};
}

vantra::PrepareSpecs HardcodedSwappableEffect::createPrepareSpecs (double sampleRate, int blockSize, int numChannels)
{
    vantra::PrepareSpecs specs;
    specs.sampleRate = sampleRate;
    specs.blockSize = blockSize;
    specs.numChannels = numChannels;
    specs.tempoSyncer = &tempoSyncer;

    if (polyphonic)
    {
        specs.voiceIndex = &polyHandler;
        specs.voiceHandler = &polyHandler;
    }

    return specs;
}

void HardcodedSwappableEffect::watchVoiceStack (brel::Types::VoiceEventStack& stack)
{
    voiceStackWatcher = std::make_unique<VoiceRefusalReporter> (stack, ProcessorHelpers::getGlobalUIUpdater (hostController),
                                                              [this] (const juce::String& text) { sendError (text); });
}

juce::String HardcodedSwappableEffect::prepareAtControlRate (vantra::OpaqueNode* n)
{
    auto* p = asProcessor();

    if (n == nullptr || p == nullptr || p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return {};

    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? &polyHandler : nullptr);
    n->prepare (createPrepareSpecs (p->getSampleRate() * 0.125, p->getLargestBlockSize() / 8, 1));
    n->reset();
    return {};
}

bool HardcodedSwappableEffect::hasSingleChannelNetwork() const noexcept
{
    return node != nullptr && node->numChannels == 1 && ! reservedIdFound;
}

void HardcodedSwappableEffect::renderControlValues (float* values, int numValues) noexcept
{
    if (values == nullptr || numValues <= 0)
        return;

    takeHandedValues();

    juce::FloatVectorOperations::clear (values, numValues);

    float* channels[1] = { values };
    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = 1;
    data.numSamples = numValues;
    node->process (data);
}

int HardcodedSwappableEffect::getRoutedChannelPointers (juce::AudioBuffer<float>& buffer, int startSample, bool asPair,
                                                        float* (&channels)[vantra::ProcessData::maxChannels]) const noexcept
{
    const int numChannels = renderedChannels.size();

    if (numChannels > vantra::ProcessData::maxChannels)
        return -1;

    for (int c = 0; c < numChannels; ++c)
    {
        const int index = asPair ? c : renderedChannels.getUnchecked (c);

        if (! juce::isPositiveAndBelow (index, buffer.getNumChannels()))
            return -1;

        channels[c] = buffer.getWritePointer (index) + startSample;
    }

    return numChannels;
}

void HardcodedSwappableEffect::forwardToVoices (brel::Types::VoiceEventStack& stack, const KobuEvent& e) noexcept
{
    if (e.isNoteOn())
        return;

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (networkLock);

    // The audio thread never waits for a change: what the event carries waits for the next
    // call that holds the network (a voice whose network never hears its end would keep its
    // tail, and its generator the voice; a released pedal would stay down).
    if (! sl.isLocked())
    {
        deferredEvents.keep (stack, e);
        return;
    }

    if (! isNetworkRunnable())
    {
        // The network hears nothing now, and a preparation resets it before it runs again: the
        // voices that this end concerns are over for it.
        // What was kept before this event is over for the network as well: a network loaded
        // later would hear it after the events it missed (a pedal held down long after its
        // release).
        stack.removeVoicesEndedBy (e);
        deferredEvents.clear();
        return;
    }

    forwardDeferredEvents (stack);
    stack.forwardEvent (*node, polyHandler, e);
}

void HardcodedSwappableEffect::forwardDeferredEvents (brel::Types::VoiceEventStack& stack) noexcept
{
    if (deferredEvents.isEmpty() || node == nullptr)
        return;

    // A kept voice starts from the values set until now.
    if (deferredEvents.hasStarts())
        takeHandedValues();

    deferredEvents.forward (stack, *node, polyHandler);
}

void HardcodedSwappableEffect::forwardToNetwork (const KobuEvent& e) noexcept
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (networkLock);

    if (! sl.isLocked())
    {
        deferredEvents.keepForNetwork (e);
        return;
    }

    forwardDeferredEventsToNetwork();

    if (! isNetworkRunnable())
        return;

    auto copy = e;
    node->handleKobuEvent (copy);
}

void HardcodedSwappableEffect::keepEventsForNetwork (const KobuEvent* events, int numEvents) noexcept
{
    for (int i = 0; i < numEvents; ++i)
        deferredEvents.keepForNetwork (events[i]);
}

void HardcodedSwappableEffect::forwardDeferredEventsToNetwork() noexcept
{
    if (deferredEvents.isEmpty())
        return;

    // A change that leaves no network that can run drops what met it, as every event is
    // dropped then: a network loaded later would otherwise hear old notes and values.
    if (isNetworkRunnable())
        deferredEvents.forwardToNetwork (*node);
    else
        deferredEvents.clear();
}

void HardcodedSwappableEffect::prepareLoadedNetwork()
{
    // The host prepares while no block runs: a network that waits for the audio thread is put
    // in place now and prepared with the rest.
    settleExchange();

    juce::String error;
    bool failed = false;

    {
        ReadWriteSpinLock::ScopedReadLock sl (networkLock);

        try
        {
            error = prepareOpaqueNode (node.get());
        }
        catch (const vantra::Error& e)
        {
            error = e.toString();
            failed = true;
        }

        preparationFailed.store (failed);
    }

    // A source that appeared after the network was loaded (a container restored later in the
    // tree, or added since) is reached at the next preparation.
    if (auto* p = asProcessor())
        connectRuntimeTargets (*p);

    sendError (error);
}

void HardcodedSwappableEffect::takeHandedOverNetwork() noexcept
{
    if (! nextHandedOver.load (std::memory_order_acquire) && ! outgoingPlaysOut.load (std::memory_order_acquire))
        return;

    // Another thread that reads the network right now leaves the exchange to the next block;
    // the old network plays on meanwhile.
    ReadWriteSpinLock::ScopedTryWriteLock sl (networkLock);

    if (! sl.isLocked())
        return;

    // The network that a finished fade played out waits for another thread to destroy it
    // (the audio thread frees nothing), in a free place: the loads keep one free.
    if (outgoingPlaysOut.load (std::memory_order_relaxed) && crossfade.hasFinished())
    {
        int place = outgoingNode == nullptr ? numRetiredPlaces : -1;

        for (int i = 0; i < numRetiredPlaces && place < 0; ++i)
            if (retiredPlaces[i].load (std::memory_order_acquire) == emptyPlace)
                place = i;

        if (place >= 0)
        {
            crossfade.stop();

            if (place < numRetiredPlaces)
            {
                retiredNodes[place] = std::move (outgoingNode);
                retiredPlaces[place].store (fullPlace, std::memory_order_release);
            }

            outgoingPlaysOut.store (false, std::memory_order_release);
        }
    }

    // A handed-over network takes its place once no fade runs.
    // Read again with acquire: a load may have handed over another network since the first
    // look, and its network must be seen whole.
    if (nextHandedOver.load (std::memory_order_acquire) && ! outgoingPlaysOut.load (std::memory_order_relaxed))
        exchangeHandedOverNetwork (true);
}

void HardcodedSwappableEffect::processWithCrossfade (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                                     vantra::ProcessData& data, int startSample) noexcept
{
    crossfade.process (data, [this, &source, startSample] (vantra::ProcessData& d)
    {
        processWithExtraModulation (source, d, startSample);
    });
}

void HardcodedSwappableEffect::prepareCrossfade (double sampleRate, int blockSize)
{
    crossfade.prepare (sampleRate, blockSize, juce::jmax (2, renderedChannels.size()));
}

bool HardcodedSwappableEffect::updateRenderedChannels (const RoutableProcessor::MatrixData& matrix)
{
    renderedChannels.clearQuick();

    const int numDestinations = matrix.getNumDestinationChannels();

    for (int i = 0; i < matrix.getNumSourceChannels() && renderedChannels.size() < RoutableProcessor::maxNumChannels; ++i)
    {
        const int destination = matrix.getConnectionForSourceChannel (i);

        if (juce::isPositiveAndBelow (destination, numDestinations))
            renderedChannels.add (destination);
    }

    channelsMatch = node != nullptr && ! reservedIdFound && renderedChannels.size() == getNumNetworkChannels();

    // A network that waits for the audio thread runs on the channels as they are now.
    if (nextNode != nullptr)
        nextChannelsMatch = ! nextReservedIdFound && renderedChannels.size() == juce::jmax (0, nextNode->numChannels);

    return channelsMatch;
}

} // namespace kobu
