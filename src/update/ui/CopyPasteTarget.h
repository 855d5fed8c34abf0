#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** A component whose data the user copies and pastes as text through the system clipboard.

    The keys are the desktop's own: command+C copies and command+V pastes (command is the ctrl
    key on Linux and Windows). A component that derives from the target hands itself to
    takeCopyAndPasteKeys() once, when it is made: it then takes the keyboard focus when it is
    clicked, and while it has the focus those two keys copy and paste its data. Every other key
    goes on to its parents as before. Message thread.
*/
class CopyPasteTarget
{
public:
    CopyPasteTarget();
    virtual ~CopyPasteTarget();

    /** The kind of data the target copies (for example "Table Data"). */
    virtual juce::String getCopyTypeName() const = 0;

    /** Puts the target's data on the system clipboard. */
    virtual void copyToSystemClipboard() = 0;

    /** Replaces the target's data with what the system clipboard holds. */
    virtual void pasteFromSystemClipboard() = 0;

    static bool isCopyKey (const juce::KeyPress& key);
    static bool isPasteKey (const juce::KeyPress& key);

protected:
    /** The component (the target itself) takes the focus on a click and answers the two keys
        while it has it. Call it once, from the component's constructor.
    */
    void takeCopyAndPasteKeys (juce::Component& targetComponent);

private:
    struct Keys;
    std::unique_ptr<Keys> keys;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CopyPasteTarget)
    JUCE_DECLARE_NON_COPYABLE (CopyPasteTarget)
};

} // namespace kobu
