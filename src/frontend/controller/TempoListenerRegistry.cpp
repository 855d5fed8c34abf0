/*
 * Keeps two lists of weakly referenced listeners and tells them about changes of tempo, transport,
 * signature, beat and grid. Adding, removing and the explicit transport message take the audio
 * lock themselves; the notify methods take none and rely on a caller that holds it. The transport
 * step compares the block's position with the previous one and then passes both on to the beat
 * step, while the tempo has its own entry. A dead listener is skipped when messages go out, and
 * its reference stays in the list until the next removal call on that list.
 */
#include "frontend/controller/TempoListenerRegistry.h"

#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

namespace kobu
{

TempoListenerRegistry::TempoListenerRegistry (MainController& owner)
    : mc (owner)
{
}

TempoListenerRegistry::~TempoListenerRegistry() = default;

//==============================================================================
// Tempo listeners

void TempoListenerRegistry::addTempoListener (TempoListener* listener)
{
    if (listener == nullptr)
        return;

    // The audio callback writes the host's position under the same lock.
    auto signature = juce::AudioPlayHead::TimeSignature { 4, 4 };

    {
        ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

        // A flag instead of an early return: a listener that is already registered must still get
        // the current state below.
        bool alreadyThere = false;

        for (auto& l : tempoListeners)
            alreadyThere = alreadyThere || l.get() == listener;

        if (! alreadyThere)
            tempoListeners.add (listener);

        signature = mc.getLastPositionInfo().getTimeSignature().orFallback (signature);
    }

    // A new listener (and one added again) learns the current state at once, outside the lock.
    const auto bpm = mc.getCurrentBpm();

    listener->tempoChanged (bpm > 0.0 ? bpm : 120.0);
    listener->onSignatureChange (signature.numerator, signature.denominator);
    listener->onTransportChange (mc.isHostPlaying(), mc.getHostPpqPosition());
}

void TempoListenerRegistry::removeTempoListener (TempoListener* listener)
{
    ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

    // Runs backwards, so that removing an entry shifts only those already visited.
    for (int i = tempoListeners.size(); --i >= 0;)
    {
        auto* l = tempoListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            tempoListeners.remove (i);
    }
}

void TempoListenerRegistry::sendTransportChangeToTempoListeners (bool isPlaying, double ppqPosition)
{
    ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

    for (auto& ref : tempoListeners)
        if (auto* l = ref.get())
            l->onTransportChange (isPlaying, ppqPosition);
}

//==============================================================================
// Beat listeners

void TempoListenerRegistry::addBeatListener (TempoListener* listener)
{
    if (listener == nullptr)
        return;

    ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

    for (auto& l : beatListeners)
        if (l.get() == listener)
            return;

    beatListeners.add (listener);
}

void TempoListenerRegistry::removeBeatListener (TempoListener* listener)
{
    ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

    for (int i = beatListeners.size(); --i >= 0;)
    {
        auto* l = beatListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            beatListeners.remove (i);
    }
}

//==============================================================================
void TempoListenerRegistry::notifyTransportListeners (const juce::AudioPlayHead::PositionInfo& info, const juce::AudioPlayHead::PositionInfo& previous,
                                                         const MasterClock::GridInfo& gridInfo) noexcept
{
    const auto playing = info.getIsPlaying();
    const auto ppq = info.getPpqPosition().orFallback (0.0);

    // The start of the grid is reported as a transport change even when the playing flag stayed
    // the same.
    if (playing != previous.getIsPlaying() || (gridInfo.gridEvent && gridInfo.started))
        for (auto& ref : tempoListeners)
            if (auto* l = ref.get())
                l->onTransportChange (playing, ppq);

    const auto signature = info.getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature { 4, 4 });
    const auto lastSignature = previous.getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature { 4, 4 });

    // Both sides fall back to 4/4, so a host that stops reporting a signature after 4/4 causes no
    // call, but one that stops after 3/4 does.
    if (signature != lastSignature)
        for (auto& ref : tempoListeners)
            if (auto* l = ref.get())
                l->onSignatureChange (signature.numerator, signature.denominator);

    // Comes last, so that a listener in both lists knows the new signature before it gets a beat
    // counted in it.
    notifyBeatListeners (info, previous, gridInfo);
}

//==============================================================================
// Beat listeners

void TempoListenerRegistry::notifyBeatListeners (const juce::AudioPlayHead::PositionInfo& info, const juce::AudioPlayHead::PositionInfo& previous,
                                                         const MasterClock::GridInfo& gridInfo) noexcept
{
    if (beatListeners.isEmpty())
        return;

    const auto signature = info.getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature { 4, 4 });
    // The position counts quarters, the beat counts the signature's denominator: in 6/8 the factor
    // is 2, so position 1.5 is beat 3.
    const auto quartersToBeats = (double) signature.denominator * 0.25;
    const auto ppq = info.getPpqPosition().orFallback (0.0);

    const auto beat = (int) (ppq * quartersToBeats);
    const auto lastBeat = (int) (previous.getPpqPosition().orFallback (0.0) * quartersToBeats);

    // At most one call per block, with the latest beat, even if the position jumped over several.
    // The test of the factor also protects the division below.
    if (beat != lastBeat && quartersToBeats > 0.0)
    {
        const auto barStart = info.getPpqPositionOfLastBarStart().orFallback (0.0);
        // With a bar start from the host, the beat opens a bar when it lies less than one beat
        // after it: in 6/8, 3.2 - 3.0 = 0.2 is below 0.5. A bar start of 0 means the first bar or
        // no value; then the beat number decides, so beat 6 of 6/8 opens a bar.
        const auto newBar = barStart != 0.0 ? (ppq - barStart) < 1.0 / quartersToBeats
                                            : (signature.numerator > 0 && beat % signature.numerator == 0);

        for (auto& ref : beatListeners)
            if (auto* l = ref.get())
                l->onBeatChange (beat, newBar);
    }

    // Independent of the beat test: a grid step can fall into a block without a new beat.
    if (gridInfo.gridEvent)
        for (auto& ref : beatListeners)
            if (auto* l = ref.get())
                l->onGridChange (gridInfo.gridIndex, (int) gridInfo.offset, gridInfo.started);
}

void TempoListenerRegistry::notifyTempoListeners (double newBpm) noexcept
{
    for (auto& ref : tempoListeners)
        if (auto* l = ref.get())
            l->tempoChanged (newBpm);
}

} // namespace kobu
