/*
 * Ties a component's key presses to the target's clipboard methods: takeCopyAndPasteKeys() creates
 * a Keys listener, which tests each key with isCopyKey() and isPasteKey() and calls the matching
 * virtual method.
 */
#include "update/ui/CopyPasteTarget.h"

namespace kobu
{

/** Listens to the keys of the target's component, in front of the component's own
    keyPressed(), and leaves it again when the target goes.
*/
struct CopyPasteTarget::Keys : public juce::KeyListener
{
    Keys (CopyPasteTarget& t, juce::Component& c)
        : target (t), component (&c)
    {
        c.setWantsKeyboardFocus (true);
        c.setMouseClickGrabsKeyboardFocus (true);
        c.addKeyListener (this);
    }

    ~Keys() override
    {
        // The component may be deleted before this listener; the safe pointer is then null and
        // there is nothing to leave.
        if (auto* c = component.getComponent())
            c->removeKeyListener (this);
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (isCopyKey (key))
        {
            target.copyToSystemClipboard();
            return true;
        }

        if (isPasteKey (key))
        {
            target.pasteFromSystemClipboard();
            return true;
        }

        return false;
    }

    CopyPasteTarget& target;
    juce::Component::SafePointer<juce::Component> component;
};

CopyPasteTarget::CopyPasteTarget() = default;

CopyPasteTarget::~CopyPasteTarget()
{
    keys.reset();
    masterReference.clear();
}

bool CopyPasteTarget::isCopyKey (const juce::KeyPress& key)
{
    // The text character 0 matches any character, but the modifiers must be equal: command+shift+C
    // is not a copy.
    return key == juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0);
}

bool CopyPasteTarget::isPasteKey (const juce::KeyPress& key)
{
    return key == juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0);
}

void CopyPasteTarget::takeCopyAndPasteKeys (juce::Component& targetComponent)
{
    // On a repeated call the new listener is added before the old one is removed.
    keys = std::make_unique<Keys> (*this, targetComponent);
}

} // namespace kobu
