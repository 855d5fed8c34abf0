#pragma once

#include "update/events/KobuEvent.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/container/split.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/tempo_sync.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/core/fix_delay.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/routing/block.h"
#include "nodegraph/routing/receive.h"
#include "nodegraph/routing/send.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/fix_block.h"
#include "nodegraph/wrap/mod.h"
#include "nodegraph/wrap/no_process.h"

/** The tempo-synced feedback echo of the product ("Delay").

    Graph, fixed to two channels: a split whose branches are summed:
    - dry: an inert gain (held and prepared, never processed), the dry/wet fader (overlap law;
      both outputs through dry_wet_mixer2_c0Range, -100 ... 0 dB with skew 5.42227) and the dry
      gain, driven by the fader's first output;
    - wet: the tempo clock, whose duration in ms sets the delay time; the feedback loop in
      sub-blocks of 32 samples (receive, which adds the send's cable times "FB"; the delay of
      65,535 samples at most with a 1024-sample crossfade; send); the make-up gain (+1.3 dB);
      the wet gain, driven by the fader's second output.

    So y = g_dry x + 1.1614486 g_wet d, with d[n] = r[n - T] and r[n] = x[n] + FB d[n - 32]: the
    first echo comes after the delay time T, each further one T + 32 samples later. Frames are
    delayed without feedback (the cable carries no frames). Level changes glide over 20 ms; a
    reset starts every gain at unity (0 dB) and empties the delay lines, so the dry signal is
    there from the first sample.

    Parameters: 0 "Tempo" (a note value of the tempo table, default 8 "1/8"), 1 "Amount"
    (dry/wet: 0 dry only, 0.5 both at full level, 1 wet only), 2 "FB" (0 ... 1, step 0.01,
    default 0.52).
*/
namespace Delay_impl
{

using dry_wet_mixer2_c0Range = vantra::ranges::Skewed<-100.0, 0.0, 5.42227>;

template <int NV>
using gain_t = vantra::core::gain<NV>;

template <int NV>
using cable_t = vantra::cable::block<NV, 2>;

template <int NV>
using receive_t = vantra::routing::receive<NV, cable_t<NV>>;

template <int NV>
using send_t = vantra::routing::send<NV, cable_t<NV>>;

template <int NV>
using tempo_sync_t = vantra::wrap::mod<vantra::parameter::plain<vantra::core::fix_delay, 0>,
                                       vantra::control::tempo_sync<NV>>;

template <int NV>
using dry_wet_mixer2_t = vantra::control::xfader<
    vantra::parameter::list<vantra::parameter::from0To1<gain_t<NV>, 0, dry_wet_mixer2_c0Range>,
                            vantra::parameter::from0To1<gain_t<NV>, 0, dry_wet_mixer2_c0Range>>,
    vantra::faders::overlap>;

template <int NV>
using dry_path_t = vantra::container::chain<vantra::parameter::empty,
                                            vantra::wrap::fix<2, vantra::wrap::no_process<gain_t<NV>>>,
                                            dry_wet_mixer2_t<NV>,
                                            gain_t<NV>>;

/** The sub-block of the feedback loop: its cable returns each sample this many samples after
    it was written.
*/
constexpr int feedbackBlockSize = 32;

template <int NV>
using feedback_loop_t = vantra::wrap::fix_block<feedbackBlockSize,
                                                vantra::container::chain<vantra::parameter::empty,
                                                                         vantra::wrap::fix<2, receive_t<NV>>,
                                                                         vantra::core::fix_delay,
                                                                         send_t<NV>>>;

template <int NV>
using wet_path_t = vantra::container::chain<vantra::parameter::empty,
                                            vantra::wrap::fix<2, tempo_sync_t<NV>>,
                                            feedback_loop_t<NV>,
                                            gain_t<NV>,
                                            gain_t<NV>>;

template <int NV>
using split_t = vantra::container::split<vantra::parameter::plain<dry_wet_mixer2_t<NV>, 0>,
                                         dry_path_t<NV>,
                                         wet_path_t<NV>>;

template <int NV>
using Delay_t_parameter_list = vantra::parameter::list<vantra::parameter::plain<tempo_sync_t<NV>, 0>,   // Tempo
                                                       vantra::parameter::plain<split_t<NV>, 0>,        // Amount
                                                       vantra::parameter::plain<receive_t<NV>, 0>>;     // FB

template <int NV>
using Delay_t_ = vantra::container::chain<Delay_t_parameter_list<NV>, vantra::wrap::fix<2, split_t<NV>>>;

template <int NV>
struct instance : public Delay_t_<NV>
{
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static constexpr bool hasTail()                 { return true; }

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x6554, 0x706d, 0x006f, 0x0000, 0x0000, 0x0000, 0x9000,
        0x0041, 0x0000, 0x0041, 0x8000, 0x003f, 0x8000, 0x5c3f, 0x0100, 0x0000, 0x4100,
        0x6f6d, 0x6e75, 0x0074, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f, 0x0000, 0x0000,
        0x8000, 0x003f, 0x0000, 0x5c00, 0x0200, 0x0000, 0x4600, 0x0042, 0x0000, 0x0000,
        0x0000, 0x8000, 0xb83f, 0x051e, 0x003f, 0x8000, 0x0a3f, 0x23d7, 0x003c, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    instance()
    {
        auto& split = getSplit();
        auto& dryPath = split.template get<0>();
        auto& wetPath = split.template get<1>();

        auto& inertGain = dryPath.template get<0>().getObject().getObject();
        auto& fader = getFader();
        auto& dryGain = dryPath.template get<2>();

        auto& tempo = getTempoClock();
        auto& delay = getDelay();
        auto& makeUpGain = wetPath.template get<2>();
        auto& wetGain = wetPath.template get<3>();

        this->template getParameter<0>().connect (tempo);
        this->template getParameter<1>().connect (split);
        this->template getParameter<2>().connect (getFeedbackReturn());
        split.template getParameter<0>().connect (fader);
        fader.getParameter().template getParameter<0>().connect (dryGain);
        fader.getParameter().template getParameter<1>().connect (wetGain);
        tempo.getParameter().connect (delay);
        getFeedbackSend().getTypedCable().connect (getFeedbackReturn());

        inertGain.template setParameter<0> (1.6);     // Gain
        inertGain.template setParameter<1> (20.0);    // Smoothing
        inertGain.template setParameter<2> (0.0);     // ResetValue

        // A reset starts both paths' levels at unity and glides to the set levels: the dry
        // signal is there from the first sample (the delay lines start empty).
        dryGain.template setParameter<1> (20.0);
        dryGain.template setParameter<2> (0.0);

        tempo.template setParameter<2> (1.0);         // Enabled
        tempo.template setParameter<3> (200.0);       // UnsyncedTime
        tempo.template setParameter<1> (1.0);         // Multiplier

        delay.setFadeTime (1024.0);

        makeUpGain.template setParameter<0> (1.3);
        makeUpGain.template setParameter<1> (20.0);
        makeUpGain.template setParameter<2> (0.0);

        wetGain.template setParameter<1> (20.0);
        wetGain.template setParameter<2> (0.0);

        this->template setParameter<0> (8.0);         // Tempo: "1/8"
        this->template setParameter<1> (0.0);         // Amount: dry only
        this->template setParameter<2> (0.52);        // FB
    }

    /** Prepares the nodes. Blocks of a single sample are prepared as longer ones: the feedback
        loop would work in sub-blocks of one sample, its cable would bring each echo back one
        sample after the last instead of 32, and the echoes would follow the host's block size.
    */
    void prepare (vantra::PrepareSpecs specs)
    {
        Delay_t_<NV>::prepare (specs.blockSize == 1 ? specs.withBlockSize (feedbackBlockSize) : specs);
    }

    split_t<NV>& getSplit() noexcept                { return this->template get<0>().getObject(); }
    dry_wet_mixer2_t<NV>& getFader() noexcept       { return getSplit().template get<0>().template get<1>(); }
    gain_t<NV>& getDryGain() noexcept               { return getSplit().template get<0>().template get<2>(); }
    gain_t<NV>& getWetGain() noexcept               { return getSplit().template get<1>().template get<3>(); }
    tempo_sync_t<NV>& getTempoClock() noexcept      { return getSplit().template get<1>().template get<0>().getObject(); }

    auto& getFeedbackLoop() noexcept                { return getSplit().template get<1>().template get<1>().getObject(); }
    receive_t<NV>& getFeedbackReturn() noexcept     { return getFeedbackLoop().template get<0>().getObject(); }
    vantra::core::fix_delay& getDelay() noexcept    { return getFeedbackLoop().template get<1>(); }
    send_t<NV>& getFeedbackSend() noexcept          { return getFeedbackLoop().template get<2>(); }
};

} // namespace Delay_impl
