#pragma once

#include "nodegraph/container/chain.h"
#include "nodegraph/container/multi.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/routing/ms_decode.h"
#include "nodegraph/routing/ms_encode.h"
#include "nodegraph/wrap/fix.h"

/** "Width": narrows a stereo signal towards mono or widens it. The signal is split into a sum
    (L + R) and a difference (L - R) channel, each gets its own level, and the two are joined
    back into left and right (halved):

        left  = (gm (L + R) + gs (L - R)) / 2
        right = (gm (L + R) - gs (L - R)) / 2

    One parameter, "Width" (0 ... 1, default 1), drives an overlapping crossfader at
    v = 0.7 x Width: the sum level follows clamp (2 - 2v) and the difference level clamp (2v),
    each taken as a 0 ... 1 position on a -100 ... 0 dB scale of skew 5.42227. Width 0 gives
    the mono sum, 5/7 passes the signal unchanged, 1 keeps the difference at unity and lowers
    the sum to 0.35519 (-8.99 dB). Level changes glide over 20 ms; a reset starts both levels
    where "Width" puts them (reset()).

    The network runs node by node over the whole block.
*/
namespace Width_impl
{

namespace Width_t_parameters
{
    using WidthRange = vantra::ranges::Skewed<0.0, 0.7>;
}

using xfader_c0Range = vantra::ranges::Skewed<-100.0, 0.0, 5.42227>;

template <int NV>
struct graph
{
    using Gain = vantra::core::gain<NV>;

    using Fader = vantra::control::xfader<vantra::parameter::list<vantra::parameter::from0To1<Gain, 0, xfader_c0Range>,
                                                                  vantra::parameter::from0To1<Gain, 0, xfader_c0Range>>,
                                          vantra::faders::overlap>;

    using Levels = vantra::container::multi<vantra::parameter::empty,
                                            vantra::wrap::fix<1, Gain>,
                                            vantra::wrap::fix<1, Gain>>;

    using MidSide = vantra::container::chain<vantra::parameter::empty,
                                             vantra::wrap::fix<2, vantra::routing::ms_decode>,
                                             Levels,
                                             vantra::routing::ms_encode>;

    using Parameter = vantra::parameter::from0To1<Fader, 0, Width_t_parameters::WidthRange>;

    using Root = vantra::container::chain<Parameter, vantra::wrap::fix<2, Fader>, MidSide>;
};

template <int NV>
struct instance : public graph<NV>::Root
{
    using Graph = graph<NV>;

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x6957, 0x7464, 0x0068, 0x0000, 0x0000, 0x0000, 0x8000,
        0x003f, 0x8000, 0x003f, 0x8000, 0x003f, 0x0000, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    static constexpr bool hasTail()                 { return false; }

    instance()
    {
        auto& fader = getFader();
        fader.getParameter().template getParameter<0>().connect (getSumGain());
        fader.getParameter().template getParameter<1>().connect (getDifferenceGain());
        this->template getParameter<0>().connect (fader);

        for (auto* g : { &getSumGain(), &getDifferenceGain() })
        {
            g->setSmoothing (20.0);
            g->setResetValue (0.0);
        }

        this->template setParameter<0> (1.0);
    }

    /** Resets the nodes, with both levels starting where "Width" puts them: from silence the
        output would fade in over the first 20 ms, and from unity (their "ResetValue") it
        would start at the input and glide down, up to 9 dB louder than set for a mono signal
        at full width.
    */
    void reset()
    {
        for (auto* g : { &getSumGain(), &getDifferenceGain() })
            g->setResetValueToGain();

        graph<NV>::Root::reset();
    }

    typename Graph::Fader& getFader() noexcept      { return this->template get<0>().getObject(); }
    typename Graph::Levels& getLevels() noexcept    { return this->template get<1>().template get<1>(); }
    typename Graph::Gain& getSumGain() noexcept     { return getLevels().template get<0>().getObject(); }
    typename Graph::Gain& getDifferenceGain() noexcept { return getLevels().template get<1>().getObject(); }
};

} // namespace Width_impl
