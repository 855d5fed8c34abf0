#pragma once

#include "nodegraph/parameter/plain.h"

namespace vantra::parameter
{

/** A connection that takes a value in 0 ... 1 and converts it into the range R before it
    reaches parameter P of the target (R::from0To1).
*/
template <typename T, int P, typename R>
struct from0To1 : public plain<T, P>
{
    void call (double value) const
    {
        plain<T, P>::call (R::from0To1 (value));
    }
};

} // namespace vantra::parameter
