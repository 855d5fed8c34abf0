/*
 * Connects the one parameter of a chain to the gain that is the chain's one node. A value set on
 * parameter 0 goes through the plain connection to setParameter<0> of the gain, which stores it
 * for its voices, and processing then multiplies both channels by the stored factor. The
 * constructor makes the connection, so it exists before the first parameter change.
 */
#pragma once

#include "PlaceholderGain.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/wrap/fix.h"

namespace project::placeholder
{

/** A small network of the compiled containers, for the factory tests, fixed to two channels: one gain, parameter 0 "Gain" (0 ... 2). */
template <int NV>
struct StereoGainNetwork : public vantra::container::chain<vantra::parameter::plain<PlaceholderGain<NV>, 0>,
                                                           vantra::wrap::fix<2, PlaceholderGain<NV>>>
{
    static constexpr int32_t parameterDescriptors[] =
    {
        0x005c, 0x0000, 0x0000, 0x6147, 0x6e69, 0x0000, 0x0000, 0x0000, 0x0000, 0x4000,
        0x0000, 0x3f80, 0x0000, 0x3f80, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    static constexpr int32_t modulationProperties[] =
    {
        0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    };

    StereoGainNetwork()
    {
        // get<0>() gives the fix wrapper and getObject() the gain inside it, the type that the
        // plain parameter names as its target.
        this->template getParameter<0>().connect (this->template get<0>().getObject());
    }
};

} // namespace project::placeholder
