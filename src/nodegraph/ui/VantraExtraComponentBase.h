#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class ObjectWithValueTree;

/** The base of the extra editors that the graph shows inside a node's box.

    The component that hosts an editor calls initialise() once after construction with the
    node, so that the editor can bind itself to the node's tree.
*/
class VantraExtraComponentBase : public juce::Component
{
public:
    VantraExtraComponentBase() = default;
    ~VantraExtraComponentBase() override = default;

    /** Binds the editor to its node's data; the default binds nothing. */
    virtual void initialise (ObjectWithValueTree* node)     { juce::ignoreUnused (node); }

private:
    JUCE_DECLARE_NON_COPYABLE (VantraExtraComponentBase)
};

} // namespace vantra
