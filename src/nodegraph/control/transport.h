#pragma once

#include "nodegraph/control/tempo_sync.h"

#include <cmath>

namespace vantra::control
{

/** The common part of the transport nodes: the value the node would send now (one for all
    voices, T is bool or double) and, per voice, the value last handed out. A poll hands out
    the current value once per change, for each voice: a voice whose record still holds an
    older value gets the current one at its first poll. Outside a voice the first record is
    compared and updated.

    The node registers with its network's tempo source at its first prepare; the source tells
    it the play state and position at once and then at every change (on the audio thread).
*/
template <typename T, int NV>
class transport_base : public clock_base
{
public:
    using clock_base::clock_base;

    void prepare (PrepareSpecs specs)
    {
        registerOnce (specs);
        lastSentValue.prepare (specs);
    }

    void reset() noexcept                           {}

    template <typename PD> void process (PD&) noexcept {}
    template <typename FD> void processFrame (FD&) noexcept {}

    void tempoChanged (double) override             {}

    bool handleModulation (double& value) noexcept
    {
        auto& last = lastSentValue.get();

        if (last == currentValue)
            return false;

        last = currentValue;
        value = (double) currentValue;
        return true;
    }

    T getCurrentValue() const noexcept              { return currentValue; }

    /** The value last handed out to a voice (tests and displays). */
    T getLastSentValue (int voice) noexcept         { return lastSentValue[voice]; }

protected:
    PolyData<T, NV> lastSentValue;
    T currentValue {};
};

//==============================================================================
/** "control.transport": sends 1 when the host transport starts and 0 when it stops, once per
    change. A node made while the host is stopped sends nothing until the first start.
*/
template <int NV>
class transport : public transport_base<bool, NV>,
                  public polyphonic_base
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("transport");
        return id;
    }

    transport()
        : transport_base<bool, NV> (getStaticId()),
          polyphonic_base (getStaticId())
    {}

    ~transport() override                           { this->leaveTempoSource(); }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Sends a modulation signal when the transport state changes"; }

    void onTransportChange (bool isPlaying, double) override
    {
        this->currentValue = isPlaying;
    }
};

//==============================================================================
/** "control.ppq": sends where the playback position lies within a loop of "Tempo" (a note
    value of the tempo table) times "Multiplier", as a fraction in [0, 1) (fmod keeps the
    sign, so a position before 0 gives a negative fraction). The position is taken when the
    transport starts and whenever the clock reports a re-aligned position; a stop keeps the
    last value, and so does a reported position that is no finite number.

    A Tempo index outside the table uses the quarter note; Multiplier is kept in 1 ... 64.
*/
template <int NV>
class ppq : public transport_base<double, NV>,
            public polyphonic_base
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("ppq");
        return id;
    }

    ppq()
        : transport_base<double, NV> (getStaticId()),
          polyphonic_base (getStaticId())
    {}

    ~ppq() override                                 { this->leaveTempoSource(); }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Sends a modulation signal with the playback position in quarters when the clock starts."; }

    void onTransportChange (bool isPlaying, double positionInQuarters) override
    {
        if (isPlaying && std::isfinite (positionInQuarters))
        {
            position = positionInQuarters;
            recompute();
        }
    }

    void onResync (double positionInQuarters) override
    {
        if (! std::isfinite (positionInQuarters))
            return;

        position = positionInQuarters;
        recompute();
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            // Truncated; anything outside the table (what is no number included) ends as an
            // index the table answers with the quarter note.
            tempoIndex = (v >= 0.0 && v < (double) kobu::TempoSyncer::numTempos) ? (int) v : kobu::TempoSyncer::numTempos;
        }
        else
        {
            static_assert (P == 1, "the ppq node has two parameters");
            multiplier = std::isnan (v) ? 1.0 : juce::jlimit (1.0, 64.0, v);
        }

        const double length = (double) kobu::TempoSyncer::getTempoFactor (tempoIndex) * multiplier;
        loopLength = length == 0.0 ? 1.0 : length;
        recompute();
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        const auto names = kobu::TempoSyncer::getTempoNames();
        parameter::DefinitionBuilder<ppq> b (*this, list);
        b.template addWithNames<0> ("Tempo", names, (float) kobu::TempoSyncer::getTempoIndexForName ("1/4"));
        b.template add<1> ("Multiplier", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
    }

    double getLoopLength() const noexcept           { return loopLength; }

private:
    void recompute() noexcept
    {
        this->currentValue = std::fmod (position, loopLength) / loopLength;
    }

    double position = 0.0;
    int tempoIndex = 0;
    double multiplier = 0.0;
    double loopLength = 1.0;
};

} // namespace vantra::control
