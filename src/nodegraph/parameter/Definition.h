#pragma once

#include "nodegraph/parameter/Descriptor.h"

namespace vantra::parameter
{

/** One parameter of an opaque node: its descriptor and the function that sets it on the
    running object.

    setter (setterObject, value) applies the value through the node's own parameter operation,
    so that whatever depends on it is recomputed at once. It does not allocate and may be
    called from the audio thread between blocks.
*/
struct Definition
{
    using SetterFunction = void (*) (void* object, double value);

    /** Applies the value when a setter is installed. */
    void callSetter (double value) const
    {
        if (setter != nullptr)
            setter (setterObject, value);
    }

    Descriptor descriptor;
    void* setterObject = nullptr;
    SetterFunction setter = nullptr;
    juce::StringArray valueNames;
};

} // namespace vantra::parameter
