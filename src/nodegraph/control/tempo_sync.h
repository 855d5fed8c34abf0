#pragma once

#include "frontend/controller/MasterClock.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "update/TempoListener.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cmath>

namespace vantra::control
{

/** What a tempo-sync node keeps per voice: the duration it sends and what it is made of. */
struct tempo_sync_state
{
    double durationMs = 500.0;
    double lastSentMs = 0.0;
    bool enabled = false;
    double unsyncedMs = 0.0;
    double multiplier = 1.0;
    int tempoIndex = 8;
    double bpm = 120.0;

    /** The synced duration (note value at the tempo, times the multiplier) or the free time.
        The synced one is worked out in single precision, in this order, so that the figures
        match the compiled networks'.
    */
    void recompute() noexcept
    {
        if (enabled)
        {
            const float b = bpm == 0.0 ? 120.0f : (float) bpm;
            const float quarter = 60.0f / b;
            float d = kobu::TempoSyncer::getTempoFactor (tempoIndex) * quarter;
            d = d * 1000.0f;
            durationMs = (double) d * multiplier;
        }
        else
        {
            durationMs = unsyncedMs;
        }
    }
};

//==============================================================================
/** The base of the timing nodes: a tempo listener that registers with the tempo source of
    its network at its first prepare and leaves it when destroyed.

    The audio thread tells the node of changes until it has left the source, so each node
    class leaves it first thing in its own destructor (leaveTempoSource()), before any part of
    it is taken down; the base's destructor only catches a class that does not.
*/
class clock_base : public mothernode,
                   public kobu::TempoListener
{
public:
    explicit clock_base (const juce::Identifier& nodeId)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "OutsideSignalPath");
    }

    ~clock_base() override
    {
        leaveTempoSource();
    }

    void tempoChanged (double) override {}

    /** The tempo source the node registered with, or null. */
    brel::Types::DllBoundaryTempoSyncer* getTempoSyncer() const
    {
        return dynamic_cast<brel::Types::DllBoundaryTempoSyncer*> (syncer.get());
    }

protected:
    /** Leaves the tempo source the node registered with: once it returns, no change reaches
        the node.
    */
    void leaveTempoSource()
    {
        if (auto* s = dynamic_cast<brel::Types::DllBoundaryTempoSyncer*> (syncer.get()))
            s->removeTempoListener (this);

        syncer = nullptr;
    }

    /** Registers with the specs' tempo source unless the node has one already. */
    void registerOnce (const PrepareSpecs& specs)
    {
        if (syncer.get() == nullptr && specs.tempoSyncer != nullptr)
        {
            syncer = specs.tempoSyncer;
            specs.tempoSyncer->addTempoListener (this);
        }
    }

private:
    juce::WeakReference<kobu::TempoListener> syncer;
};

//==============================================================================
/** The part of the tempo-sync node that its display reads. */
class tempo_sync_base : public clock_base
{
public:
    using clock_base::clock_base;

    ~tempo_sync_base() override                     { masterReference.clear(); }

    /** A copy of the first voice's state (for the thread that drives the node). */
    virtual tempo_sync_state copyCurrentState() const = 0;

    /** The first voice's duration as the node last computed it; any thread (the display
        reads it on the message thread while the audio thread may change it).
    */
    double getDisplayedDuration() const noexcept    { return displayedDuration.load (std::memory_order_relaxed); }

protected:
    void publishDuration (double ms) noexcept       { displayedDuration.store (ms, std::memory_order_relaxed); }

private:
    std::atomic<double> displayedDuration { tempo_sync_state().durationMs };
    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread stores the duration");

    JUCE_DECLARE_WEAK_REFERENCEABLE (tempo_sync_base)
};

//==============================================================================
/** "control.tempo_sync": sends the length of a note value at the host tempo, in
    milliseconds and unscaled, to the parameters its output is connected to; with "Enabled"
    off it sends "UnsyncedTime" instead.

    Every setter and tempo change recomputes the duration of the voices in scope (the voice
    being rendered, or all of them outside a voice); handleModulation() reports a voice's
    duration once, when it differs from the one it reported last. The 256-voice node reports
    nothing while no single voice renders.

    Parameters: "Tempo" (a tempo-table index), "Multiplier", "Enabled", "UnsyncedTime" (ms).

    Threads: tempo changes arrive on the audio thread through the network's tempo source;
    setters and polls run where the network runs them. Nothing here allocates after
    construction.
*/
template <int NV>
class tempo_sync : public tempo_sync_base,
                   public polyphonic_base,
                   public pimpl::no_mod_normalisation
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("tempo_sync");
        return id;
    }

    tempo_sync()
        : tempo_sync_base (getStaticId()),
          polyphonic_base (getStaticId(), true),
          no_mod_normalisation (getStaticId(), {})
    {}

    ~tempo_sync() override                          { leaveTempoSource(); }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Sends the tempo duration as modulation signal"; }

    //==============================================================================
    void prepare (PrepareSpecs specs)
    {
        states.prepare (specs);

        if constexpr (NV > 1)
            voiceIndex = specs.voiceIndex;

        registerOnce (specs);
    }

    void reset() noexcept                           {}

    template <typename PD> void process (PD&) noexcept {}
    template <typename FD> void processFrame (FD&) noexcept {}

    bool handleModulation (double& value) noexcept
    {
        if constexpr (NV > 1)
        {
            if (voiceIndex != nullptr && voiceIndex->getVoiceIndex() == -1)
                return false;
        }

        auto& s = states.get();

        if (s.durationMs != s.lastSentMs)
        {
            s.lastSentMs = s.durationMs;
            value = s.durationMs;
            return true;
        }

        return false;
    }

    //==============================================================================
    void tempoChanged (double newBpm) override
    {
        update ([newBpm] (tempo_sync_state& s) { s.bpm = newBpm; });
    }

    tempo_sync_state copyCurrentState() const override
    {
        return const_cast<PolyData<tempo_sync_state, NV>&> (states)[0];
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            // Truncated toward zero, kept in the table (NaN counts as the first entry).
            const double clamped = std::isnan (v) ? 0.0 : juce::jlimit (0.0, (double) (kobu::TempoSyncer::numTempos - 1), v);
            update ([i = (int) clamped] (tempo_sync_state& s) { s.tempoIndex = i; });
        }
        else if constexpr (P == 1)
        {
            const double m = std::isnan (v) ? 1.0 : juce::jlimit (1.0, 32.0, v);
            update ([m] (tempo_sync_state& s) { s.multiplier = m; });
        }
        else if constexpr (P == 2)
        {
            update ([on = v > 0.5] (tempo_sync_state& s) { s.enabled = on; });
        }
        else if constexpr (P == 3)
        {
            update ([v] (tempo_sync_state& s) { s.unsyncedMs = v; });
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<tempo_sync> b (*this, list);
        b.template addWithNames<0> ("Tempo", kobu::TempoSyncer::getTempoNames(), 0.0f);
        b.template add<1> ("Multiplier", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
        b.template addWithNames<2> ("Enabled", { "Off", "On" }, 0.0f);
        b.template add<3> ("UnsyncedTime", 0.0f, 1000.0f, 0.1f, 1.0f, 200.0f, "Time");
    }

    /** The state of one voice (tests and displays). */
    tempo_sync_state& getState (int voice) noexcept  { return states[voice]; }

private:
    template <typename F>
    void update (F&& f) noexcept
    {
        states.forEach ([&f] (tempo_sync_state& s)
        {
            f (s);
            s.recompute();
        });

        publishDuration (states[0].durationMs);
    }

    PolyData<tempo_sync_state, NV> states;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
};

} // namespace vantra::control
