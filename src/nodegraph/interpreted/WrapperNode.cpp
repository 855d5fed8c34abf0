#include "nodegraph/interpreted/WrapperNode.h"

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
