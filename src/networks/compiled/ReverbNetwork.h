#pragma once

#include "nodegraph/container/chain.h"
#include "nodegraph/container/split.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/fx/reverb.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/wrap/fix.h"

/** "Reverb": the dry signal mixed with the output of the reverb node (which gives the
    reverberated signal alone).

    An equal-power crossfader turns "Mix" into the dry gain and the wet gain in front of the
    reverb: sqrt (1 - Mix) and sqrt (Mix), each taken as a 0 ... 1 position on a -100 ... 0 dB
    scale of skew 5.42227, so "Mix" 0.5 gives both paths 0.4902 (-6.19 dB). Both gains glide
    to a new value over 20 ms; every reset starts them at their levels (reset()).

    Parameters: 0 "Mix" (default 0.5), 1 "Damping" (0.36), 2 "Width" (0.5), 3 "Size" (0.948),
    each 0 ... 1; the last three are clamped to that range and set the reverb's damping,
    stereo width and room size.

    "Width" is the network's own width control: it reaches the reverb through WidthConnection
    (fx::reverb::setWidth()), not through the reverb node's parameter 1, which writes the
    damping a second time. So the network's "Width" 0.5 at construction leaves the damping at
    "Damping"'s 0.36 and narrows the reverberation to half its width.
*/
namespace Reverb_impl
{

using xfader_c0Range = vantra::ranges::Skewed<-100.0, 0.0, 5.42227>;

/** The connection of "Width": the reverb's stereo width. */
struct WidthConnection
{
    static constexpr bool isConnection = true;

    void connect (vantra::fx::reverb& r) noexcept   { target = &r; }
    bool isConnected() const noexcept              { return target != nullptr; }

    void call (double value) const noexcept
    {
        if (target != nullptr)
            target->setWidth (value);
    }

    vantra::fx::reverb* target = nullptr;
};

template <int NV>
struct graph
{
    using Gain = vantra::core::gain<NV>;
    using Reverb = vantra::fx::reverb;

    using Fader = vantra::control::xfader<vantra::parameter::list<vantra::parameter::from0To1<Gain, 0, xfader_c0Range>,
                                                                  vantra::parameter::from0To1<Gain, 0, xfader_c0Range>>,
                                          vantra::faders::rms>;

    using DryBranch = vantra::container::chain<vantra::parameter::empty, Gain>;
    using WetBranch = vantra::container::chain<vantra::parameter::empty, Gain, Reverb>;
    using Split = vantra::container::split<vantra::parameter::empty, DryBranch, WetBranch>;

    using Parameters = vantra::parameter::list<vantra::parameter::plain<Fader, 0>,
                                               vantra::parameter::plain<Reverb, 0>,
                                               WidthConnection,
                                               vantra::parameter::plain<Reverb, 2>>;

    using Root = vantra::container::chain<Parameters, vantra::wrap::fix<2, Fader>, vantra::wrap::fix<2, Split>>;
};

template <int NV>
struct instance : public graph<NV>::Root
{
    using Graph = graph<NV>;

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x694d, 0x0078, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f,
        0x0000, 0x003f, 0x8000, 0x003f, 0x0000, 0x5c00, 0x0100, 0x0000, 0x4400, 0x6d61,
        0x6970, 0x676e, 0x0000, 0x0000, 0x0000, 0x0000, 0x3f80, 0x51ec, 0x3eb8, 0x0000,
        0x3f80, 0x0000, 0x0000, 0x005c, 0x0002, 0x0000, 0x6957, 0x7464, 0x0068, 0x0000,
        0x0000, 0x0000, 0x8000, 0x003f, 0x0000, 0x003f, 0x8000, 0x003f, 0x0000, 0x5c00,
        0x0300, 0x0000, 0x5300, 0x7a69, 0x0065, 0x0000, 0x0000, 0x0000, 0x8000, 0x213f,
        0x72b0, 0x003f, 0x8000, 0x003f, 0x0000, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    static constexpr bool hasTail()                 { return true; }

    instance()
    {
        auto& fader = getFader();
        fader.getParameter().template getParameter<0>().connect (getDryGain());
        fader.getParameter().template getParameter<1>().connect (getWetGain());

        this->template getParameter<0>().connect (fader);
        this->template getParameter<1>().connect (getReverb());
        this->template getParameter<2>().connect (getReverb());
        this->template getParameter<3>().connect (getReverb());

        for (auto* g : { &getDryGain(), &getWetGain() })
        {
            g->setSmoothing (20.0);
            g->setResetValue (0.0);
        }

        this->template setParameter<0> (0.5);
        this->template setParameter<1> (0.36000001430511475);
        this->template setParameter<2> (0.5);
        this->template setParameter<3> (0.9480000138282776);
    }

    /** Resets the nodes, with both levels starting where "Mix" puts them: from unity (their
        "ResetValue") the levels would glide down over the first 20 ms, twice as loud as set
        at "Mix" 0.5 and the muted path heard at 0 or 1.
    */
    void reset()
    {
        for (auto* g : { &getDryGain(), &getWetGain() })
            g->setResetValueToGain();

        graph<NV>::Root::reset();
    }

    typename Graph::Fader& getFader() noexcept      { return this->template get<0>().getObject(); }
    typename Graph::Split& getSplit() noexcept      { return this->template get<1>().getObject(); }
    typename Graph::Gain& getDryGain() noexcept     { return getSplit().template get<0>().template get<0>(); }
    typename Graph::Gain& getWetGain() noexcept     { return getSplit().template get<1>().template get<0>(); }
    vantra::fx::reverb& getReverb() noexcept        { return getSplit().template get<1>().template get<1>(); }
};

} // namespace Reverb_impl
