#pragma once

#include "update/events/KobuEvent.h"
#include "PlaceholderGain.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/container/multi.h"
#include "nodegraph/container/split.h"
#include "nodegraph/parameter/chain.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/from0To1.h"
#include "nodegraph/parameter/from0To1_inv.h"
#include "nodegraph/parameter/list.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/ranges/Identity.h"
#include "nodegraph/ranges/Skewed.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/fix_block.h"

namespace project::placeholder
{

/** A small network of the compiled containers, for the factory tests, fixed to two channels, processed in blocks of 32 samples: a split
    whose first branch scales both channels by 1 - Balance and whose second branch passes the
    left channel scaled by Balance and silences the right one; then the Level.

    Output: left = input × Level, right = input × (1 - Balance) × Level.

    Parameters: 0 "Balance" (0 ... 1, page "Mix"), 1 "Level" (0 ... 1, a percentage).
*/
template <int NV>
struct ParallelNetwork
{
    using Gain = PlaceholderGain<NV>;
    using Unit = vantra::ranges::Skewed<0.0, 1.0>;

    using BalanceConnection = vantra::parameter::chain<vantra::ranges::Identity,
                                                       vantra::parameter::from0To1_inv<Gain, 0, Unit>,
                                                       vantra::parameter::from0To1<Gain, 0, Unit>>;

    using Parameters = vantra::parameter::list<BalanceConnection, vantra::parameter::plain<Gain, 0>>;

    using SecondBranch = vantra::container::multi<vantra::parameter::empty,
                                                  vantra::wrap::fix<1, Gain>,
                                                  vantra::wrap::fix<1, Gain>>;

    using Split = vantra::container::split<vantra::parameter::empty, Gain, SecondBranch>;

    struct Instance : public vantra::container::chain<Parameters,
                                                      vantra::wrap::fix<2, vantra::wrap::fix_block<32, Split>>,
                                                      Gain>
    {
        static constexpr int32_t parameterDescriptors[] =
        {
            0x005c, 0x0000, 0x0000, 0x6142, 0x616c, 0x636e, 0x0065, 0x4d10, 0x7869, 0x0000,
            0x0000, 0x0000, 0x8000, 0x003f, 0x0000, 0x003f, 0x8000, 0x003f, 0x0000, 0x0000,
            0x055c, 0x0001, 0x0000, 0x654c, 0x6576, 0x006c, 0x0000, 0x0000, 0x0000, 0x8000,
            0x003f, 0x8000, 0x003f, 0x8000, 0x0a3f, 0x23d7, 0x003c,
        };

        static constexpr int32_t modulationProperties[] =
        {
            0x003a, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
            0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
            0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        };

        static constexpr bool hasTail()     { return false; }

        Instance()
        {
            auto& split = this->template get<0>().getObject().getObject();
            auto& secondBranch = split.template get<1>();

            auto& balance = this->template getParameter<0>();
            balance.template getParameter<0>().connect (split.template get<0>());
            balance.template getParameter<1>().connect (secondBranch.template get<0>().getObject());

            this->template getParameter<1>().connect (this->template get<1>());

            secondBranch.template get<1>().getObject().template setParameter<0> (0.0);
            this->template setParameter<0> (0.5);
        }
    };
};

} // namespace project::placeholder
