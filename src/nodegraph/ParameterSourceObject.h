#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/ranges/ParameterRange.h"

namespace vantra
{

/** What parameter editors and node editors read of a node without knowing its type: its tree
    and undo manager, the specs it was last prepared with, and the current value and range of
    each parameter. A node is one; so is the component that shows a node in the graph, which
    answers for its node, so that editors inside it find their node's values by walking up
    their parents.

    Called on the message thread.
*/
class ParameterSourceObject : public ObjectWithValueTree
{
public:
    ~ParameterSourceObject() override = default;

    /** The specs of the last prepare (all zero before the first). */
    virtual PrepareSpecs getCurrentSpecs() const = 0;

    /** The current value of the parameter with that index. */
    virtual double getParameterValue (int index) const = 0;

    /** The range of the parameter with that index (0 to 1, linear, for an index without one). */
    virtual ParameterRange getParameterRange (int index) const = 0;
};

} // namespace vantra
