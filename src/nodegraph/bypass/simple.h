#pragma once

#include "nodegraph/wrap/SingleWrapper.h"

#include <atomic>

namespace vantra::bypass
{

/** A wrapped object with a bypass flag, which the wrapper node tests before each call. The
    flag is written on the thread that edits the node and read by processing: an atomic, read
    and written relaxed (a block sees either state).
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

    std::atomic<bool> bypassed { false };
};

} // namespace vantra::bypass
