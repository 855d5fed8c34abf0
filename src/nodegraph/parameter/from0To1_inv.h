#pragma once

#include "nodegraph/parameter/plain.h"

namespace vantra::parameter
{

/** Like from0To1, on the inverted value 1 - value. */
template <typename T, int P, typename R>
struct from0To1_inv : public plain<T, P>
{
    void call (double value) const
    {
        plain<T, P>::call (R::from0To1 (1.0 - value));
    }
};

} // namespace vantra::parameter
