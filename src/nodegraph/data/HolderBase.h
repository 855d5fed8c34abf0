#pragma once

#include "nodegraph/ObjectWithValueTree.h"

namespace vantra::data::pimpl
{

/** A data handler of a node: it is set up against the node once the node exists. */
class base
{
public:
    virtual ~base() = default;

    /** Called once the node exists; the object is the node that owns the handler. */
    virtual void initialise (ObjectWithValueTree* node) = 0;
};

} // namespace vantra::data::pimpl
