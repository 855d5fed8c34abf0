#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/parameter/Definition.h"

namespace vantra
{

/** Holds one object of type T for a run-time wrapper node (T is an OpaqueNode, or a
    compile-time wrapper around one).
*/
template <typename T>
class SingleWrapper : public KobuDspBase
{
public:
    ~SingleWrapper() override = default;

    /** Appends parameter descriptions to a list; the plain holder has none. */
    virtual void createParameters (juce::Array<parameter::Definition>& list) { juce::ignoreUnused (list); }

    /** Lets the object set itself up against its node (when it has an init function). */
    virtual void initialise (ObjectWithValueTree* node)     { getOpaqueNode().initialise (node); }

    /** The opaque node at the heart of the object. */
    auto& getOpaqueNode() noexcept
    {
        if constexpr (requires { obj.obj; })
            return obj.obj;
        else
            return obj;
    }

    const auto& getOpaqueNode() const noexcept
    {
        if constexpr (requires { obj.obj; })
            return obj.obj;
        else
            return obj;
    }

    T obj;
};

} // namespace vantra
