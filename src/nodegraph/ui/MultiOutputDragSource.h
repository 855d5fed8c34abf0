#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

class NodeBase;
class Parameter;

/** A drag source that stands for one of the several outputs of a node (a handle of the
    multi-output strip). The graph asks it which node and output it drags, and whether that
    output already drives a parameter.
*/
class MultiOutputDragSource
{
public:
    virtual ~MultiOutputDragSource() = default;

    /** The node that owns the outputs, or null once it is gone. */
    virtual NodeBase* getDragSourceNode() const = 0;

    /** The number of outputs the node has now. */
    virtual int getNumDragOutputs() const = 0;

    /** The output this source stands for. */
    virtual int getDragOutputIndex() const = 0;

    /** True when the output exists and one of its connections targets p. */
    virtual bool isDragOutputConnectedTo (const Parameter& p) const = 0;
};

} // namespace vantra
