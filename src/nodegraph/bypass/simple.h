#pragma once

#include "nodegraph/wrap/SingleWrapper.h"

namespace vantra::bypass
{

/** A wrapped object with a bypass flag, which the wrapper node tests before each call. The
    flag is written on the message thread and read on the audio thread as a plain flag.
*/
template <typename T>
class simple : public SingleWrapper<T>
{
public:
    ~simple() override = default;

    /** Appends the opaque node's parameter descriptions. */
    void createParameters (juce::Array<parameter::Definition>& list) override
    {
        list.addArray (this->getOpaqueNode().getParameterList());
    }

    bool bypassed = false;
};

} // namespace vantra::bypass
