#include "nodegraph/interpreted/WrapperNode.h"

#include "nodegraph/network/ConnectionBase.h"
#include "nodegraph/network/ConnectionSourceManager.h"

namespace vantra
{

namespace
{
    struct EditorCreatorSlot
    {
        juce::SpinLock lock;
        WrapperNode::EditorCreators creators;
    };

    EditorCreatorSlot& getEditorCreatorSlot()
    {
        static EditorCreatorSlot slot;
        return slot;
    }
} // namespace

juce::var WrapperNode::addModulationConnection (const juce::var& source, Parameter* target)
{
    if (target == nullptr || target->getParentNode() == nullptr)
        return {};

    const auto switchTargets = getValueTree().getChildWithName ("SwitchTargets");
    const int index = (int) source;

    juce::ValueTree list;

    // An output without its list (a stored network without it, an undo that took it away)
    // gets it with the connection, as one step of the user's.
    if (juce::isPositiveAndBelow (index, switchTargets.getNumChildren()))
        list = switchTargets.getChild (index).getOrCreateChildWithName ("Connections", getUndoManager());

    // No output of that index: nothing is connected.
    if (! list.isValid())
        return {};

    auto c = ConnectionSourceManager::getOrAddConnection (list, target->getParentNode()->getId(), target->getId(), getUndoManager());
    return juce::var (new ConnectionBase (getRootNetwork(), c));
}

void WrapperNode::setEditorCreators (EditorCreators creators)
{
    auto& slot = getEditorCreatorSlot();
    const juce::SpinLock::ScopedLockType sl (slot.lock);
    slot.creators = std::move (creators);
}

WrapperNode::EditorCreators WrapperNode::getEditorCreators()
{
    auto& slot = getEditorCreatorSlot();
    const juce::SpinLock::ScopedLockType sl (slot.lock);
    return slot.creators;
}

} // namespace vantra
