#pragma once

#include "nodegraph/interpreted/WrapperNode.h"

#include <map>

namespace vantra
{

/** The editors of node types by factory path ("fx.reverb"): a wrapper node whose type brings
    no editor of its own gets the creator listed here for its path, or none.

    The interface side lists its creators once at start-up (setCreators, or addCreators per
    node family; the engine makes no components). The shared map is built from that list on first use and released with its
    last user: hold it through juce::SharedResourcePointer for the look-up.

    @code
    juce::SharedResourcePointer<ExtraComponentCreatorMap> map;
    node->extraComponentFunction = map->getCreator (nodeTree);
    @endcode
*/
class ExtraComponentCreatorMap
{
public:
    using CreatorFunction = WrapperNode::ExtraComponentFunction;
    using CreatorList = std::map<juce::String, CreatorFunction>;

    /** Takes the creators listed when it is made. */
    ExtraComponentCreatorMap();
    ~ExtraComponentCreatorMap();

    /** A copy of the creator listed for the tree's "FactoryPath"; empty when none is. */
    CreatorFunction getCreator (const juce::ValueTree& nodeTree) const;

    int getNumCreators() const noexcept                     { return (int) creators.size(); }

    /** Replaces the list that maps made from now on take. Any thread. */
    static void setCreators (CreatorList newCreators);

    /** A copy of that list (for instance to put it back after a temporary change). Any thread. */
    static CreatorList getInstalledCreators();

    /** Adds creators to that list (replacing those of the same paths), so that each node
        family's interface side can list its own. Any thread.
    */
    static void addCreators (const CreatorList& newCreators);

private:
    const CreatorList creators;

    JUCE_DECLARE_NON_COPYABLE (ExtraComponentCreatorMap)
};

} // namespace vantra
