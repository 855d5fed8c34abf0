#pragma once

#include "nodegraph/container/chain.h"
#include "nodegraph/control/faders/FadeLaws.h"
#include "nodegraph/control/multi_parameter.h"
#include "nodegraph/control/multilogic/minmax.h"
#include "nodegraph/control/xfader.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/filters/FilterNodeBase.h"
#include "nodegraph/filters/StateVariableFilterSubType.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/fix.h"

/** The band limiter of the product ("Filter"): a high-pass and then a low-pass
    state-variable filter on both channels.

    Graph, fixed to two channels:
    1. cutoff fader (control::xfader, linear law): "HPFreq" x becomes 1 - x on its first
       output (the second is unused);
    2. range mapper (control::multi_parameter with multilogic::minmax): 20 ... 20000 Hz, skew
       0.323803, inverted, so the high-pass cutoff is 20 + 19980 x^(1 / 0.323803) Hz;
    3. high-pass filter (mode "HP", Q 1, smoothing 0.01 s);
    4. low-pass filter (mode "LP", Q 1, smoothing 0.01 s), its frequency set by "LPFreq".

    Parameters: 0 "HPFreq" (0 ... 1, default 0.688: 6315.36 Hz), 1 "LPFreq" (20 ... 20000 Hz,
    skew 0.22990456, default 20000).

    The filters clamp their cutoff below half the sample rate, so the network stays finite at
    low rates.
*/
namespace Filter_impl
{

/** The high-pass cutoff in Hz of an "HPFreq" x: 20 + 19980 x^(1 / 0.323803), the range the
    fader and the inverted range mapper give together.
*/
using HighPassRange = vantra::ranges::Skewed<20.0, 20000.0, 0.323803>;

template <int NV>
using svf_t = vantra::filters::FilterNodeBase<kobu::MultiChannelFilter<kobu::StateVariableFilterSubType>, NV>;

template <int NV>
using minmax_t = vantra::control::multi_parameter<NV, vantra::parameter::plain<svf_t<NV>, 0>,
                                                  vantra::control::multilogic::minmax>;

template <int NV>
using xfader_c0 = vantra::parameter::plain<minmax_t<NV>, 0>;

template <int NV>
using xfader_t = vantra::control::xfader<vantra::parameter::list<xfader_c0<NV>, vantra::parameter::empty>,
                                         vantra::faders::linear>;

template <int NV>
using Filter_t_parameter_list = vantra::parameter::list<vantra::parameter::plain<xfader_t<NV>, 0>,   // HPFreq
                                                        vantra::parameter::plain<svf_t<NV>, 0>>;     // LPFreq

template <int NV>
using Filter_t_ = vantra::container::chain<Filter_t_parameter_list<NV>,
                                           vantra::wrap::fix<2, xfader_t<NV>>,
                                           minmax_t<NV>,
                                           svf_t<NV>,
                                           svf_t<NV>>;

template <int NV>
struct instance : public Filter_t_<NV>
{
    static constexpr bool isProcessingKobuEvent()   { return false; }
    static constexpr bool hasTail()                 { return true; }

    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x5048, 0x7246, 0x7165, 0x0000, 0x0000, 0x0000, 0x0000,
        0x3f80, 0x20c5, 0x3f30, 0x0000, 0x3f80, 0x0000, 0x0000, 0x005c, 0x0001, 0x0000,
        0x504c, 0x7246, 0x7165, 0x0000, 0x0000, 0x41a0, 0x4000, 0x469c, 0x4000, 0x469c,
        0x6c1a, 0x3e6b, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    instance()
    {
        auto& fader = getFader();
        auto& mapper = getRangeMapper();
        auto& highPass = getHighPass();
        auto& lowPass = getLowPass();

        this->template getParameter<0>().connect (fader);
        fader.getParameter().template getParameter<0>().connect (mapper);
        mapper.getParameter().connect (highPass);
        this->template getParameter<1>().connect (lowPass);

        mapper.template setParameter<1> (HighPassRange::min);   // Minimum
        mapper.template setParameter<2> (HighPassRange::max);   // Maximum
        mapper.template setParameter<3> (HighPassRange::skew);  // Skew
        mapper.template setParameter<4> (0.0);         // Step
        mapper.template setParameter<5> (1.0);         // Polarity: inverted

        for (auto* f : { &highPass, &lowPass })
        {
            f->template setParameter<1> (1.0);         // Q
            f->template setParameter<2> (1.0);         // Gain
            f->template setParameter<3> (0.01);        // Smoothing
            f->template setParameter<4> (f == &highPass ? 1.0 : 0.0);   // Mode: HP, LP
            f->template setParameter<5> (1.0);         // Enabled
        }

        this->template setParameter<0> (0.688);        // HPFreq
        this->template setParameter<1> (20000.0);      // LPFreq
    }

    xfader_t<NV>& getFader() noexcept               { return this->template get<0>().getObject(); }
    minmax_t<NV>& getRangeMapper() noexcept         { return this->template get<1>(); }
    svf_t<NV>& getHighPass() noexcept               { return this->template get<2>(); }
    svf_t<NV>& getLowPass() noexcept                { return this->template get<3>(); }
};

} // namespace Filter_impl
