#pragma once

#include "networks/compiled/SmoothedSoftClipper.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/core/brel_shaper.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/no_data.h"

#include <algorithm>
#include <cmath>

/** "Saturation": a stereo waveshaper with one control. Every sample of both channels passes
    the soft-clipping curve of project::SmoothedSoftClipper, whose drive follows "Saturation"
    and glides to each new setting over one second.

    Parameter 0 "Saturation" (0 ... 1, default 0): the amount a, limited to 0 ... 0.999, gives
    the drive k = 2a / (1 - a): 0 at a = 0, 2 at 0.5 and 1998 at the top (so 1 acts as 0.999).
*/
namespace Saturation_impl
{

/** The expression of the network's shaper: the soft clipper, driven by the amount. */
template <int NV>
struct saturator : public project::SmoothedSoftClipper
{
    static constexpr float maxAmount = 0.999f;

    /** The drive of an amount. An amount below 0 (outside the range, or not a number) counts
        as 0: below -1 the curve would divide by zero for some inputs.
    */
    static float driveOfAmount (double amount) noexcept
    {
        const auto a = std::isnan (amount) ? 0.0f : std::clamp ((float) amount, 0.0f, maxAmount);
        return 2.0f * a / (1.0f - a);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "the saturator has one parameter");
        setDrive (driveOfAmount (v));
    }
};

template <int NV>
using shaper = vantra::wrap::no_data<vantra::core::brel_shaper<saturator<NV>>>;

template <int NV>
struct instance : public vantra::container::chain<vantra::parameter::plain<shaper<NV>, 0>,
                                                  vantra::wrap::fix<2, shaper<NV>>>
{
    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x6153, 0x7574, 0x6172, 0x6974, 0x6e6f, 0x0000, 0x0000,
        0x0000, 0x0000, 0x3f80, 0x0000, 0x0000, 0x0000, 0x3f80, 0x0000, 0x0000, 0x0000,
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
        this->template getParameter<0>().connect (getShaper());
        this->template setParameter<0> (0.0);
    }

    shaper<NV>& getShaper() noexcept                { return this->template get<0>().getObject(); }
};

} // namespace Saturation_impl
