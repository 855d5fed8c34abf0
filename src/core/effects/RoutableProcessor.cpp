/*
 * Keeps the routing matrix of a module: for each source channel one destination and one send
 * destination, with -1 for none, and the peaks for its meters. Connections and peaks are atomics,
 * so single values are read without the lock; the write lock keeps peak updates out while the
 * matrix is restructured. Most changes end in refreshConnectedChannels(), which stores a left and
 * a right connection in the owner, calls it back and posts a change message if there are
 * listeners. Peaks come in through updatePeakMeters(), which does work only while a channel has a
 * meter watcher.
 */
#include "core/effects/RoutableProcessor.h"

#include "core/effects/EffectHelpers.h"
#include "core/effects/EffectIds.h"

namespace kobu
{

namespace routingMatrixHelpers
{
    juce::Identifier getChannelId (int channel)
    {
        return juce::Identifier (RoutingMatrixIds::channelPrefix + juce::String (channel));
    }

    juce::Identifier getSendId (int channel)
    {
        return juce::Identifier (RoutingMatrixIds::sendPrefix + juce::String (channel));
    }

    /** Holds the write side of the matrix lock unless the calling thread holds it already. */
    using ScopedWrite = ReadWriteSpinLock::ScopedWriteLock;
} // namespace routingMatrixHelpers

//==============================================================================
RoutableProcessor::MatrixData::MatrixData (RoutableProcessor* o)
    : SafeChangeBroadcaster ("RoutingMatrix"),
      owner (o)
{
    for (int i = 0; i < maxNumChannels; ++i)
    {
        // Channels 0 and 1 go straight through, the others start unconnected.
        channelConnections[i].store (i < 2 ? i : -1);
        sendConnections[i].store (-1);
    }

    // This writes to the owner's left and right channel fields and calls it back, so the owner
    // must be non-null and those fields constructed by now.
    refreshConnectedChannels();
}

RoutableProcessor::MatrixData::~MatrixData()
{
    // Weak references have to read null before the members are torn down.
    masterReference.clear();
}

void RoutableProcessor::MatrixData::resetMatrixToDefault (Processor* newModule)
{
    // addConnection() uses this module to recognise the root chain. Without an argument it is the
    // owner itself, or null if the owner is no Processor.
    module = newModule != nullptr ? newModule : dynamic_cast<Processor*> (owner);

    {
        routingMatrixHelpers::ScopedWrite sl (lock);

        // Channel counts, meter watchers and smoothing stay as they are; only connections, sends
        // and peaks are reset.
        for (int i = 0; i < maxNumChannels; ++i)
        {
            channelConnections[i].store (i < 2 ? i : -1);
            sendConnections[i].store (-1);
            sourcePeaks[i].store (0.0f);
            destinationPeaks[i].store (0.0f);
        }
    }

    refreshConnectedChannels();
}

//==============================================================================
juce::ValueTree RoutableProcessor::MatrixData::exportAsValueTree() const
{
    juce::ValueTree v (RoutingMatrixIds::RoutingMatrix);

    // Only channels below the current source count are written. The count goes with them, since
    // restoring needs it to know how many to read.
    const int numSources = getNumSourceChannels();
    v.setProperty (RoutingMatrixIds::NumSourceChannels, numSources, nullptr);

    for (int i = 0; i < numSources; ++i)
    {
        v.setProperty (routingMatrixHelpers::getChannelId (i), channelConnections[i].load(), nullptr);
        v.setProperty (routingMatrixHelpers::getSendId (i), sendConnections[i].load(), nullptr);
    }

    return v;
}

void RoutableProcessor::MatrixData::restoreFromValueTree (const juce::ValueTree& v)
{
    // A tree of another type leaves the matrix untouched.
    if (! v.hasType (RoutingMatrixIds::RoutingMatrix))
        return;

    {
        routingMatrixHelpers::ScopedWrite sl (lock);

        // Clears the full range, not just the channels in use, so a channel without a property in
        // the tree ends up unconnected and not with its earlier destination.
        for (int i = 0; i < maxNumChannels; ++i)
        {
            channelConnections[i].store (-1);
            sendConnections[i].store (-1);
        }
    }

    refreshConnectedChannels();

    // A tree without a count is read as stereo. The upper limit keeps the later loop inside the
    // fixed arrays.
    const int storedNumSources = juce::jmin (maxNumChannels, (int) v.getProperty (RoutingMatrixIds::NumSourceChannels, 2));

    // The count has to be in place before the connections are read, because the loop below runs up
    // to it.
    if (storedNumSources != getNumSourceChannels())
    {
        {
            routingMatrixHelpers::ScopedWrite sl (lock);
            numSourceChannels.store (juce::jmax (1, storedNumSources));
        }

        refreshConnectedChannels();
        // Called after the lock is released and before the stored connections are read, so the
        // owner sees an unconnected matrix here.
        owner->numSourceChannelsChanged();
    }

    {
        routingMatrixHelpers::ScopedWrite sl (lock);

        for (int i = 0; i < getNumSourceChannels(); ++i)
        {
            const auto channelId = routingMatrixHelpers::getChannelId (i);
            const auto sendId = routingMatrixHelpers::getSendId (i);

            if (v.hasProperty (channelId))
                channelConnections[i].store ((int) v.getProperty (channelId));

            if (v.hasProperty (sendId))
                sendConnections[i].store ((int) v.getProperty (sendId));
        }
    }

    refreshConnectedChannels();
}

//==============================================================================
bool RoutableProcessor::MatrixData::addConnection (int sourceChannel, int destinationChannel)
{
    // Held to the end of the method, so the owner's callback from refreshConnectedChannels() runs
    // under it. removeConnection() releases it first.
    routingMatrixHelpers::ScopedWrite sl (lock);

    // The unsigned cast also turns away negative destinations: -1 becomes the largest value.
    // Removing a connection therefore has to go through removeConnection().
    if ((unsigned int) destinationChannel >= (unsigned int) getNumDestinationChannels())
    {
        // The root chain may always reach the host's stereo pair.
        auto* m = module.get();
        const bool isRoot = m != nullptr && m->getMainController() != nullptr && m->getMainSynthChain() == m;

        if (! (isRoot && (destinationChannel == 0 || destinationChannel == 1)))
            return false;
    }

    if (! juce::isPositiveAndBelow (sourceChannel, getNumSourceChannels()))
        return false;

    // A source has one destination, so this replaces an earlier one. Several sources may share a
    // destination.
    channelConnections[sourceChannel].store (destinationChannel);

    if (isStereoPairMatrix())
    {
        // Starting from 0 to 0 and 1 to 1, adding 2 to 0 makes three connections. Source 0 has the
        // parity of source 2 and is dropped, which leaves 1 and 2. With two connections or fewer
        // nothing is dropped.
        int numConnected = 0;

        for (int i = 0; i < maxNumChannels; ++i)
            if (channelConnections[i].load() != -1)
                ++numConnected;

        // A pair keeps one even and one odd source: the newest of each parity wins.
        if (numConnected > 2)
            for (int i = 0; i < maxNumChannels; ++i)
                if (i != sourceChannel && (i % 2) == (sourceChannel % 2))
                    channelConnections[i].store (-1);
    }

    refreshConnectedChannels();
    return true;
}

bool RoutableProcessor::MatrixData::removeConnection (int sourceChannel, int destinationChannel)
{
    if (! juce::isPositiveAndBelow (sourceChannel, maxNumChannels))
        return false;

    {
        routingMatrixHelpers::ScopedWrite sl (lock);

        // The caller must name the destination that is really connected. -1 is refused because it
        // would match a channel that has no connection and report a removal.
        if (channelConnections[sourceChannel].load() != destinationChannel || destinationChannel == -1)
            return false;

        channelConnections[sourceChannel].store (-1);
    }

    refreshConnectedChannels();
    return true;
}

void RoutableProcessor::MatrixData::setConnection (int sourceChannel, int destinationChannel) noexcept
{
    // Stores the value without the lock, a check of the destination or a refresh. The owner's left
    // and right fields and the listeners learn of it only at the next refreshConnectedChannels().
    if (juce::isPositiveAndBelow (sourceChannel, maxNumChannels))
        channelConnections[sourceChannel].store (destinationChannel);
}

void RoutableProcessor::MatrixData::setSendConnection (int sourceChannel, int destinationChannel) noexcept
{
    // Sends play no part in the owner's left and right fields, so no refresh is needed for those.
    if (juce::isPositiveAndBelow (sourceChannel, maxNumChannels))
        sendConnections[sourceChannel].store (destinationChannel);
}

void RoutableProcessor::MatrixData::resetPeaks() noexcept
{
    for (int i = 0; i < maxNumChannels; ++i)
    {
        sourcePeaks[i].store (0.0f);
        destinationPeaks[i].store (0.0f);
    }
}

int RoutableProcessor::MatrixData::getConnectionForSourceChannel (int sourceChannel) const noexcept
{
    // Relaxed order is enough for a single value, but two calls may see the matrix before and
    // after a change. A channel out of range looks like an unconnected one.
    return juce::isPositiveAndBelow (sourceChannel, maxNumChannels) ? channelConnections[sourceChannel].load (std::memory_order_relaxed)
                                                                     : -1;
}

int RoutableProcessor::MatrixData::getSendForSourceChannel (int sourceChannel) const noexcept
{
    return juce::isPositiveAndBelow (sourceChannel, maxNumChannels) ? sendConnections[sourceChannel].load (std::memory_order_relaxed)
                                                                     : -1;
}

//==============================================================================
void RoutableProcessor::MatrixData::setNumChannelsInternal (std::atomic<int>& counter, int newNumChannels)
{
    {
        routingMatrixHelpers::ScopedWrite sl (lock);
        // A count never falls below 1, whatever is asked for. Connections of channels above a
        // smaller count stay stored.
        counter.store (juce::jmax (1, newNumChannels));
    }

    refreshConnectedChannels();
}

void RoutableProcessor::MatrixData::setNumSourceChannels (int newNumChannels)
{
    newNumChannels = juce::jmin (maxNumChannels, newNumChannels);

    // The owner is told only of a real change here, whereas setNumDestinationChannels() calls it
    // each time.
    if (newNumChannels == getNumSourceChannels())
        return;

    setNumChannelsInternal (numSourceChannels, newNumChannels);
    owner->numSourceChannelsChanged();
}

void RoutableProcessor::MatrixData::setNumDestinationChannels (int newNumChannels)
{
    newNumChannels = juce::jmin (maxNumChannels, newNumChannels);

    if (newNumChannels != getNumDestinationChannels())
        setNumChannelsInternal (numDestinationChannels, newNumChannels);

    owner->numDestinationChannelsChanged();
}

//==============================================================================
void RoutableProcessor::MatrixData::refreshConnectedChannels()
{
    // For a stereo pair, left is the lowest connected source and right the highest. If only source
    // 2 is connected, to 0, both sides become 2 to 0, so one source feeds both. With no connection
    // at all the four fields keep their last values.
    if (isStereoPairMatrix())
    {
        for (int i = 0; i < maxNumChannels; ++i)
        {
            const int c = channelConnections[i].load();

            if (c != -1)
            {
                owner->leftSourceChannel.store (i);
                owner->leftTargetChannel.store (c);
                break;
            }
        }

        for (int i = maxNumChannels; --i >= 0;)
        {
            const int c = channelConnections[i].load();

            if (c != -1)
            {
                owner->rightSourceChannel.store (i);
                owner->rightTargetChannel.store (c);
                break;
            }
        }
    }
    else
    {
        // Elsewhere the first two connected sources count and an empty side is -1. With 1 to 3, 4
        // to 0 and 5 to 2, left is 1 to 3 and right is 4 to 0; source 5 shows up only in the
        // matrix itself.
        int sources[2] = { -1, -1 }, targets[2] = { -1, -1 };
        int numFound = 0;

        for (int i = 0; i < maxNumChannels && numFound < 2; ++i)
        {
            const int c = channelConnections[i].load();

            if (c != -1)
            {
                sources[numFound] = i;
                targets[numFound] = c;
                ++numFound;
            }
        }

        owner->leftSourceChannel.store (sources[0]);
        owner->leftTargetChannel.store (targets[0]);
        owner->rightSourceChannel.store (sources[1]);
        owner->rightTargetChannel.store (targets[1]);
    }

    // Comes after the four stores, so the callback finds the new channels. It is called on every
    // refresh, even if nothing changed.
    owner->connectionChanged();

    // Nobody listens to most matrices: posting a message for them would be wasted work.
    if (getNumChangeListeners() > 0)
        sendAsynchronousChangeMessage();
}

//==============================================================================
void RoutableProcessor::MatrixData::addMeterWatcher (int sourceChannel) noexcept
{
    if (juce::isPositiveAndBelow (sourceChannel, maxNumChannels))
    {
        // Watchers are counted, so several meters can share a channel; each call needs its own
        // removeMeterWatcher().
        ++meterWatchers[sourceChannel];
        anyChannelMetered.store (true);
    }
}

void RoutableProcessor::MatrixData::removeMeterWatcher (int sourceChannel) noexcept
{
    if (! juce::isPositiveAndBelow (sourceChannel, maxNumChannels))
        return;

    // A surplus removal leaves the count at 0. A negative count would swallow the next watcher.
    if (meterWatchers[sourceChannel].load() > 0)
        --meterWatchers[sourceChannel];

    bool any = false;

    // The flag covers all channels, so it may fall only when no channel has a watcher left.
    for (auto& w : meterWatchers)
        any = any || w.load() > 0;

    anyChannelMetered.store (any);
}

int RoutableProcessor::MatrixData::getNumMeterWatchers (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxNumChannels) ? meterWatchers[channel].load (std::memory_order_relaxed) : 0;
}

void RoutableProcessor::MatrixData::setPeakSmoothing (float newAttack, float newRelease) noexcept
{
    attack.store (juce::jmin (1.0f, newAttack));
    release.store (juce::jmin (1.0f, newRelease));
}

void RoutableProcessor::MatrixData::setPeakValues (const float* values, bool isSourceSide) noexcept
{
    // Never waits: while a writer holds the lock this update is skipped, and the meters keep their
    // last values until the next one.
    ReadWriteSpinLock::ScopedTryReadLock sl (lock);

    if (! sl.isLocked())
        return;

    auto* peaks = isSourceSide ? sourcePeaks : destinationPeaks;
    // The caller's array must hold at least this many values.
    const int n = isSourceSide ? getNumSourceChannels() : getNumDestinationChannels();
    const float a = attack.load (std::memory_order_relaxed);
    const float r = release.load (std::memory_order_relaxed);

    // With both factors at 1 the values are taken as they are. This needs its own branch, because
    // in the formula below a release of 1 would hold a falling peak at its old value.
    if (a == 1.0f && r == 1.0f)
    {
        for (int i = 0; i < n; ++i)
            peaks[i].store (values[i], std::memory_order_relaxed);

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float oldValue = peaks[i].load (std::memory_order_relaxed);
        const float newValue = values[i];

        // Attack weighs the new value, release the old one. With attack 0.5 a rise from 0.2 to 0.8
        // gives 0.5; with release 0.9 a fall from 0.8 to 0.2 gives 0.1 * 0.2 + 0.9 * 0.8 = 0.74.
        float p = newValue > oldValue ? (1.0f - a) * oldValue + a * newValue
                                      : (1.0f - r) * newValue + r * oldValue;

        // Ends the decay, which would otherwise only creep towards zero.
        if (p < effectHelpers::silenceThreshold)
            p = 0.0f;

        peaks[i].store (p, std::memory_order_relaxed);
    }
}

float RoutableProcessor::MatrixData::getSourcePeak (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxNumChannels) ? sourcePeaks[channel].load (std::memory_order_relaxed) : 0.0f;
}

float RoutableProcessor::MatrixData::getDestinationPeak (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxNumChannels) ? destinationPeaks[channel].load (std::memory_order_relaxed) : 0.0f;
}

//==============================================================================
RoutableProcessor::RoutableProcessor() = default;

RoutableProcessor::~RoutableProcessor()
{
    masterReference.clear();
}

float RoutableProcessor::getPeak (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    return effectHelpers::getMagnitude (buffer, channel, 0, numSamples);
}

void RoutableProcessor::updatePeakMeters (MatrixData& matrix, const juce::AudioBuffer<float>& source,
                                          const juce::AudioBuffer<float>& target, bool withTarget) noexcept
{
    // Spares the scan of both buffers when nobody looks. The stored peaks then stay at their last
    // values.
    if (! matrix.isAnyChannelMetered())
        return;

    // The shorter length is valid in both buffers, so one count serves both scans.
    const int numSamples = juce::jmin (source.getNumSamples(), target.getNumSamples());
    float values[maxNumChannels] {};

    auto fill = [&] (const juce::AudioBuffer<float>& b)
    {
        const int numChannels = juce::jmin (maxNumChannels, b.getNumChannels());

        // Fills the whole array, because the matrix may have more channels than the buffer.
        // Missing, unwatched and cleared channels count as silent and are not scanned.
        for (int i = 0; i < maxNumChannels; ++i)
            values[i] = (i < numChannels && matrix.getNumMeterWatchers (i) > 0 && ! b.hasBeenCleared())
                            ? getPeak (b, i, numSamples)
                            : 0.0f;
    };

    fill (source);
    // Both sides share one array, so the source values have to be handed over before the target
    // overwrites them.
    matrix.setPeakValues (values, true);

    if (withTarget)
    {
        fill (target);
        matrix.setPeakValues (values, false);
    }
}

} // namespace kobu
