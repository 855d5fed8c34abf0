#pragma once

#include "nodegraph/container/chain.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/control/brel_timer.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/timer.h"
#include "nodegraph/dynamics/dynamics_wrapper.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/mod.h"
#include "nodegraph/wrap/no_data.h"

#include <algorithm>

/** The rhythmic gate of the product ("Gate"): a noise gate whose threshold a tempo-synced
    timer switches between 0 dB (closed for anything within full scale) and -100 dB (open for
    any signal), so that the signal is chopped into open and closed phases of one note value
    each.

    Graph, fixed to two channels:
    1. tempo clock (control::tempo_sync, synced, 200 ms unsynced, multiplier 1): its duration
       in ms goes unchanged to the timer's "Interval";
    2. timer with the toggle logic: flips 1 -> 0 -> 1 once per interval while active; the value
       goes through timer_modRange (-100 ... 0 dB, skew 5.42227) to the gate's threshold;
    3. the gate (chunkware_simple::SimpleGate, keyed by the louder channel, attack 3.3 ms),
       without a display buffer.

    Parameters: 0 "Tempo" (a note value of the tempo table, 0 ... 18, default "1/1"),
    1 "Release" and 2 "Parameter" (kept by the host, not used), 3 "Rel2" (the gate's release
    through Rel2Range: 0 ... 250 ms, skew 0.430677), 4 "Active" (runs the rhythm).

    While "Active" is on, a reset closes the gate and the timer starts a full interval; the
    duration follows the host tempo once the first prepare has registered the clock with the
    network's tempo source. While it is off the gate stays open, whatever phase it was in and
    after any reset: it opens with its attack, and once fully open it passes the signal as it
    is. Switching it on again starts a full interval on a closed phase.

    The rhythm follows the stream, not the blocks it comes in: a block is split where the
    timer's countdown runs out, the gate renders the samples before it with the threshold it
    had, and the new phase starts with the next sample. So a phase lasts its note value to the
    sample (96,000 samples of "1/1" at 120 bpm and 48 kHz) whatever the block size; a timer
    that counted whole blocks would end it up to a block early and could not switch more often
    than once per block (a "1/64T" in blocks of 8192 would lose its rhythm). The clock passes
    a changed duration on before every span.
*/
namespace Gate_impl
{

using timer_modRange = vantra::ranges::Skewed<-100.0, 0.0, 5.42227>;

struct Gate_t_parameters
{
    using Rel2Range = vantra::ranges::Skewed<0.0, 250.0, 0.430677>;
};

template <int NV>
using gate_t = vantra::wrap::no_data<vantra::dynamics::dynamics_wrapper<chunkware_simple::SimpleGate>>;

template <int NV>
using timer_mod_t = vantra::wrap::mod<vantra::parameter::from0To1<gate_t<NV>, 0, timer_modRange>,
                                  vantra::control::timer<NV, vantra::timer_logic::toggle<NV>>>;

template <int NV>
using tempo_sync_t = vantra::wrap::mod<vantra::parameter::plain<timer_mod_t<NV>, 1>, vantra::control::tempo_sync<NV>>;

template <int NV>
struct instance;

/** "Active" reaches the network only when it changes the timer's state. The timer flips its
    toggle on every call, also on one that leaves it running as it was, without publishing the
    flip: a host that sends the same value again (as it does when it restores its attributes)
    would otherwise put the gate one phase out of step with what it plays.
*/
template <int NV>
struct ActiveConnection
{
    static constexpr bool isConnection = true;

    void connect (instance<NV>& n) noexcept         { target = &n; }
    bool isConnected() const noexcept               { return target != nullptr; }

    void call (double value) const
    {
        if (target != nullptr)
            target->setActive (value > 0.5);
    }

    instance<NV>* target = nullptr;
};

template <int NV>
using Gate_t_parameter_list = vantra::parameter::list<
    vantra::parameter::plain<tempo_sync_t<NV>, 0>,                                           // Tempo
    vantra::parameter::empty,                                                                // Release
    vantra::parameter::empty,                                                                // Parameter
    vantra::parameter::from0To1<gate_t<NV>, 2, Gate_t_parameters::Rel2Range>,   // Rel2
    ActiveConnection<NV>>;                                                                   // Active

template <int NV>
using Gate_t_ = vantra::container::chain<Gate_t_parameter_list<NV>,
                                         vantra::wrap::fix<2, tempo_sync_t<NV>>,
                                         timer_mod_t<NV>,
                                         gate_t<NV>>;

template <int NV>
struct instance : public Gate_t_<NV>
{
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static constexpr bool hasTail()                 { return true; }

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x6554, 0x706d, 0x006f, 0x0000, 0x0000, 0x0000, 0x9000,
        0x0041, 0x0000, 0x0000, 0x8000, 0x003f, 0x8000, 0x5c3f, 0x0100, 0x0000, 0x5200,
        0x6c65, 0x6165, 0x6573, 0x0000, 0x0000, 0x0000, 0x0000, 0x437a, 0x0000, 0x4188,
        0x81a3, 0x3edc, 0xcccd, 0x3dcc, 0x005c, 0x0002, 0x0000, 0x6150, 0x6172, 0x656d,
        0x6574, 0x0072, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f, 0x8000, 0x003f, 0x8000,
        0x003f, 0x0000, 0x5c00, 0x0300, 0x0000, 0x5200, 0x6c65, 0x0032, 0x0000, 0x0000,
        0x0000, 0x8000, 0x023f, 0x072b, 0x003e, 0x8000, 0x003f, 0x0000, 0x5c00, 0x0400,
        0x0000, 0x4100, 0x7463, 0x7669, 0x0065, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f,
        0x8000, 0x003f, 0x8000, 0x003f, 0x0000, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    instance()
    {
        auto& tempo = getTempoClock();
        auto& timer = this->template get<1>();
        auto& gate = this->template get<2>();

        tempo.getParameter().connect (timer);
        timer.getParameter().connect (gate);

        this->template getParameter<0>().connect (tempo);
        this->template getParameter<3>().connect (gate);
        this->template getParameter<4>().connect (*this);

        tempo.template setParameter<2> (1.0);      // Enabled
        tempo.template setParameter<3> (200.0);    // UnsyncedTime
        tempo.template setParameter<1> (1.0);      // Multiplier

        gate.template setParameter<1> (3.3);       // Attack
        gate.template setParameter<4> (0.0);       // Sidechain: keyed by both channels

        this->template setParameter<0> (0.0);      // Tempo: "1/1"
        this->template setParameter<3> (0.132);    // Rel2
        this->template setParameter<4> (1.0);      // Active
    }

    /** Prepares the nodes; the timer's interval is converted again at the new rate. */
    void prepare (vantra::PrepareSpecs specs)
    {
        Gate_t_<NV>::prepare (specs);

        // The timer turns a duration into samples when it receives it. A duration sent before
        // a change of sample rate would keep the old length in samples (and the gate would run
        // off the tempo) until the next change of tempo or note value.
        auto& tempo = getTempoClock();
        this->template get<1>().template setParameter<1> (tempo.getObject().getState (0).durationMs);
    }

    /** Restarts the rhythm on a closed phase: the timer holds 1 (threshold 0 dB) and the gate's
        envelope rests. With "Active" off the gate is open at once instead (see holdOpen()).
    */
    void reset()
    {
        Gate_t_<NV>::reset();

        if (isActive())
            getGate().template setParameter<0> (timer_modRange::from0To1 (1.0));
        else
            holdOpen (true);
    }

    /** Whether the rhythm runs ("Active" on). */
    bool isActive() noexcept                        { return getTimer().getObject().getState (0).active; }

    /** "Active": switching on starts a full interval in the phase after the one the toggle
        holds (a closed one, as the gate is held open while off); switching off holds the gate
        open. A call that leaves the state as it is changes nothing.
    */
    void setActive (bool shouldBeActive)
    {
        if (isActive() == shouldBeActive)
            return;

        getTimer().template setParameter<0> (shouldBeActive ? 1.0 : 0.0);

        if (! shouldBeActive)
            holdOpen (false);
    }

    /** The block in spans that end where the timer's countdown runs out (see the class). */
    template <typename PD>
    void process (PD& data)
    {
        float* channels[vantra::ProcessData::maxChannels];

        for (int start = 0; start < data.numSamples;)
        {
            // The clock and the timer see no audio: only the length of the span. First the
            // clock passes a changed duration on and a value that waits (the phase a switch of
            // "Active" chose) reaches the gate, without a count.
            vantra::ProcessData step;
            step.numSamples = 0;
            this->template get<0>().process (step);

            auto samplesToGo = (int) getTimer().getObject().getState (0).samplesToGo;

            if (samplesToGo > 0)
                this->template get<1>().process (step);

            const auto active = isActive();
            samplesToGo = (int) getTimer().getObject().getState (0).samplesToGo;
            const auto length = active ? std::min (data.numSamples - start, std::max (1, samplesToGo))
                                       : data.numSamples - start;

            auto span = data.slice (start, length, channels);

            if (active)
                getGate().process (span);
            else
                processOpening (span);

            // A phase that ends with the span switches the threshold for the samples after it.
            step.numSamples = length;
            this->template get<1>().process (step);
            start += length;
        }
    }

    /** One frame: the clock and the timer take a one-sample step, then the gate runs (while
        the rhythm is off, only until it is fully open).
    */
    template <typename FD>
    void processFrame (FD& frame)
    {
        this->template get<0>().processFrame (frame);
        this->template get<1>().processFrame (frame);

        if (isActive() || getGate().getProcessor().getEnvelope() < 1.0)
            getGate().processFrame (frame);
    }

    tempo_sync_t<NV>& getTempoClock() noexcept      { return this->template get<0>().getObject(); }
    timer_mod_t<NV>& getTimer() noexcept                { return this->template get<1>(); }
    gate_t<NV>& getGate() noexcept                  { return this->template get<2>(); }

private:
    /** The open phase that the gate holds while the rhythm is off: the toggle rests at 0 (so
        that switching on flips it to a closed phase), no value waits for the gate, and the
        threshold is at the bottom. atOnce opens the envelope fully too (a reset: nothing plays
        yet); otherwise it rises with the attack, without a click.
    */
    void holdOpen (bool atOnce) noexcept
    {
        auto& timer = getTimer().getObject();
        timer.getLogic().states.forEach ([] (double& t) { t = 0.0; });
        timer.getState (0).pending.setSilently (0.0);
        getGate().template setParameter<0> (timer_modRange::from0To1 (0.0));

        if (atOnce)
            getGate().getProcessor().open();
    }

    /** A span while the rhythm is off: the gate runs frame by frame until its envelope is full,
        and from then on the samples pass untouched (a key of 0 would let a running gate
        release, which an open gate must not).
    */
    template <typename PD>
    void processOpening (PD& span) noexcept
    {
        auto& gate = getGate();
        float* const* ch = span.channels;

        for (int i = 0; i < span.numSamples && gate.getProcessor().getEnvelope() < 1.0; ++i)
        {
            vantra::span<2> frame { ch[0][i], ch[1][i] };
            gate.processFrame (frame);
            ch[0][i] = frame[0];
            ch[1][i] = frame[1];
        }
    }

};

} // namespace Gate_impl
