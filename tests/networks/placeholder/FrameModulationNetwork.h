#pragma once

#include "PlaceholderGain.h"
#include "PlaceholderRamp.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/control_rate.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/frame_x.h"
#include "nodegraph/wrap/mod.h"
#include "nodegraph/wrap/no_data.h"

namespace project::placeholder
{

/** A small network of the compiled containers, for the factory tests, fixed to two channels and processed frame by frame: a ramp at
    control rate rises by "Rate" on every frame and modulates a gain, then "Depth" scales the
    result. Output sample i = input × ramp value after i + 1 steps × Depth.

    Parameters: 0 "Rate" (0 ... 0.1, step 0.001), 1 "Depth" (0 ... 1).
*/
template <int NV>
struct FrameModulationNetwork
{
    using Gain = PlaceholderGain<NV>;
    using RampToGain = vantra::wrap::mod<vantra::parameter::plain<Gain, 0>, vantra::wrap::no_data<PlaceholderRamp>>;
    using RampChain = vantra::container::chain<vantra::parameter::empty, RampToGain>;
    using FrameChain = vantra::container::chain<vantra::parameter::empty, vantra::wrap::control_rate<RampChain>, Gain, Gain>;

    using Parameters = vantra::parameter::list<vantra::parameter::plain<vantra::wrap::no_data<PlaceholderRamp>, 0>,
                                               vantra::parameter::plain<Gain, 0>>;

    struct Instance : public vantra::container::chain<Parameters, vantra::wrap::fix<2, vantra::wrap::frame_x<2, FrameChain>>>
    {
        static constexpr int32_t parameterDescriptors[] =
        {
            0x005c, 0x0000, 0x0000, 0x6152, 0x6574, 0x0000, 0x0000, 0x0000, 0xcccd, 0x3dcc,
            0xd70a, 0x3c23, 0x0000, 0x3f80, 0x126f, 0x3a83, 0x005c, 0x0001, 0x0000, 0x6544,
            0x7470, 0x0068, 0x0000, 0x0000, 0x0000, 0x8000, 0x003f, 0x8000, 0x003f, 0x8000,
            0x003f, 0x0000, 0x0000,
        };

        static constexpr int32_t modulationProperties[] =
        {
            0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
            0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
            0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        };

        static constexpr bool hasTail()     { return true; }

        Instance()
        {
            auto& frameChain = this->template get<0>().getObject().getObject();
            auto& rampToGain = frameChain.template get<0>().getObject().template get<0>();

            rampToGain.getParameter().connect (frameChain.template get<1>());
            this->template getParameter<0>().connect (rampToGain.getObject());
            this->template getParameter<1>().connect (frameChain.template get<2>());
        }
    };
};

} // namespace project::placeholder
