#pragma once

#include "nodegraph/math/OpNode.h"

namespace vantra::math
{

/** Calls f.template operator()<Op, NumVoices>() for every operator node form of the math family,
    in the family's registration order: for an operation with both forms the 256-voice form
    first, then the one-voice form.

    @code
    forEachOperatorForm ([&]<typename Op, int NumVoices>() { registerOperator<Op, NumVoices>(); });
    @endcode
*/
template <typename F>
void forEachOperatorForm (F&& f)
{
    auto forms = [&f]<typename Op>()
    {
        if constexpr (Op::hasPolyphonicForm)
            f.template operator()<Op, 256>();

        f.template operator()<Op, 1>();
    };

    namespace o = Operations;
    forms.template operator()<o::add>();
    forms.template operator()<o::fill1>();
    forms.template operator()<o::tanh>();
    forms.template operator()<o::fmod>();
    forms.template operator()<o::mul>();
    forms.template operator()<o::sub>();
    forms.template operator()<o::div>();
    forms.template operator()<o::clip>();
    forms.template operator()<o::clear>();
    forms.template operator()<o::sin>();
    forms.template operator()<o::pi>();
    forms.template operator()<o::sig2mod>();
    forms.template operator()<o::mod2sig>();
    forms.template operator()<o::rect>();
    forms.template operator()<o::mod_inv>();
    forms.template operator()<o::inv>();
    forms.template operator()<o::abs>();
    forms.template operator()<o::square>();
    forms.template operator()<o::sqrt>();
    forms.template operator()<o::pow>();
    forms.template operator()<o::intensity>();
}

} // namespace vantra::math
