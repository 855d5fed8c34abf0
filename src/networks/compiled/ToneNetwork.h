#pragma once

#include "networks/compiled/SmoothedSoftClipper.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/container/split.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/core/brel_shaper.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/filters/FilterNodeBase.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/filters/StateVariableEqSubType.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/no_data.h"

/** "Tone": the signal split into two parallel bands, crossfaded by "Mix" and raised by a
    fixed factor:

        out = 5 (gA2 · 2 · HP (x) + gB2 · 10^(-15/20) · LP (sat (x)))

    Band A is the input high-passed at 1 kHz (state-variable EQ, Q 1) and doubled; band B is
    the input through a soft clipper of drive 1.2589213 (+7.08 dB for small signals, +1 and
    -1 unchanged), low-passed at 244.361 Hz (Q 0.370711) and lowered by 15 dB. A linear
    crossfader turns "Mix" into the band levels gA2 = level (1 - Mix) and gB2 = level (Mix),
    each taken as a 0 ... 1 position on a -100 ... 0 dB scale of skew 5.42227 (Mix 0.5 gives
    both -12 dB). Level changes glide over 20 ms; a reset starts every gain at its level
    (reset()).

    Parameters: 0 "Mix" (0 ... 1, default 0.516), 1 "Freq" (0 ... 1, default 0), which is
    connected to nothing.
*/
namespace Tone_impl
{

using dry_wet_mixer1_c0Range = vantra::ranges::Skewed<-100.0, 0.0, 5.42227>;

/** The expression of band B's shaper: the soft clipper at a fixed drive. */
template <int NV>
struct saturator : public project::SmoothedSoftClipper
{
    static constexpr float drive = 1.2589213f;

    saturator()                                     { setDrive (drive); }
};

template <int NV>
struct graph
{
    using Gain = vantra::core::gain<NV>;
    using Multiplier = vantra::math::OpNode<vantra::math::Operations::mul, NV>;
    using Filter = vantra::filters::FilterNodeBase<kobu::MultiChannelFilter<kobu::StateVariableEqSubType>, NV>;
    using Shaper = vantra::wrap::no_data<vantra::core::brel_shaper<saturator<NV>>>;

    using Fader = vantra::control::xfader<vantra::parameter::list<vantra::parameter::from0To1<Gain, 0, dry_wet_mixer1_c0Range>,
                                                                  vantra::parameter::from0To1<Gain, 0, dry_wet_mixer1_c0Range>>,
                                          vantra::faders::linear>;

    using BandA = vantra::wrap::fix<2, vantra::container::chain<vantra::parameter::empty,
                                                                vantra::wrap::fix<2, Fader>,
                                                                Filter, Multiplier, Gain, Gain>>;

    using BandB = vantra::container::chain<vantra::parameter::empty,
                                           vantra::wrap::fix<2, Shaper>,
                                           Filter, Gain, Gain>;

    using Split = vantra::container::split<vantra::parameter::plain<Fader, 0>, BandA, BandB>;

    using Parameters = vantra::parameter::list<vantra::parameter::plain<Split, 0>, vantra::parameter::empty>;

    using Root = vantra::container::chain<Parameters, vantra::wrap::fix<2, Split>, Multiplier, Gain>;
};

template <int NV>
struct instance : public graph<NV>::Root
{
    using Graph = graph<NV>;

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x694d, 0x0078, 0x0000, 0x0000, 0x0000, 0x8000, 0x933f,
        0x0418, 0x003f, 0x8000, 0x003f, 0x0000, 0x5c00, 0x0100, 0x0000, 0x4600, 0x6572,
        0x0071, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f, 0x0000, 0x0000, 0x8000, 0x003f,
        0x0000, 0x0000,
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
        auto& split = getSplit();
        auto& fader = getFader();

        fader.getParameter().template getParameter<0>().connect (getBandAMixGain());
        fader.getParameter().template getParameter<1>().connect (getBandBMixGain());
        split.template getParameter<0>().connect (fader);
        this->template getParameter<0>().connect (split);

        for (auto* g : { &getBandAGain(), &getBandAMixGain(), &getBandBGain(), &getBandBMixGain(), &getOutputGain() })
        {
            g->setSmoothing (20.0);
            g->setResetValue (0.0);
            g->setGain (0.0);
        }

        setUpFilter (getHighPass(), 1, 1000.0, 1.0);
        setUpFilter (getLowPass(), 0, 244.361, 0.370711);

        getBandAMultiplier().template setParameter<0> (2.0);
        getBandBGain().setGain (-15.0);
        getOutputMultiplier().template setParameter<0> (5.0);

        this->template setParameter<0> (0.516);
        this->template setParameter<1> (0.0);
    }

    /** Resets the nodes, with every gain starting at its own level: from unity (their
        "ResetValue") the five gains would glide down over the first 20 ms, the output up to
        17 dB louder than set.
    */
    void reset()
    {
        for (auto* g : { &getBandAGain(), &getBandAMixGain(), &getBandBGain(), &getBandBMixGain(), &getOutputGain() })
            g->setResetValueToGain();

        graph<NV>::Root::reset();
    }

    typename Graph::Split& getSplit() noexcept              { return this->template get<0>().getObject(); }
    auto& getBandA() noexcept                               { return getSplit().template get<0>().getObject(); }
    auto& getBandB() noexcept                               { return getSplit().template get<1>(); }

    typename Graph::Fader& getFader() noexcept              { return getBandA().template get<0>().getObject(); }
    typename Graph::Filter& getHighPass() noexcept          { return getBandA().template get<1>(); }
    typename Graph::Multiplier& getBandAMultiplier() noexcept { return getBandA().template get<2>(); }
    typename Graph::Gain& getBandAGain() noexcept           { return getBandA().template get<3>(); }
    typename Graph::Gain& getBandAMixGain() noexcept        { return getBandA().template get<4>(); }

    typename Graph::Shaper& getShaper() noexcept            { return getBandB().template get<0>().getObject(); }
    typename Graph::Filter& getLowPass() noexcept           { return getBandB().template get<1>(); }
    typename Graph::Gain& getBandBGain() noexcept           { return getBandB().template get<2>(); }
    typename Graph::Gain& getBandBMixGain() noexcept        { return getBandB().template get<3>(); }

    typename Graph::Multiplier& getOutputMultiplier() noexcept { return this->template get<1>(); }
    typename Graph::Gain& getOutputGain() noexcept          { return this->template get<2>(); }

private:
    static void setUpFilter (typename Graph::Filter& f, int mode, double frequency, double q)
    {
        f.setMode ((double) mode);
        f.setFrequency (frequency);
        f.setQ (q);
        f.setGain (0.0);
        f.setSmoothing (0.01);
        f.setEnabled (1.0);
    }
};

} // namespace Tone_impl
