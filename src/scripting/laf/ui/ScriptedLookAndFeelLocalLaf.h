#pragma once

#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include <memory>

namespace kobu::ScriptingObjects
{

/**
    The scripted look-and-feel of one component: it draws with the paint functions of the
    script look-and-feel object that the script gave the component (setLocalLookAndFeel) and
    with nothing of the global object.

    It holds the object weakly: once the object is gone (the script was recompiled, the
    content was reset), get() answers null and the widget is drawn by the framework, with the
    framework's default font. It never takes another object. The weak reference is read
    under the drawing lock's read side, which the object's destructor excludes while it clears
    its weak references, so no drawing meets it half destroyed.

    The widget wrappers share one instance per object (getSharedFor()): it keeps nothing of
    its own for a widget but the widgets it watches (whose graphics objects it has the object
    drop when they are deleted), so that each widget draws as it would with an instance of
    its own. createForComponent() makes an instance for one component alone.
*/
class ScriptedLookAndFeel::LocalLaf : public ScriptedLookAndFeel::Laf
{
public:
    /** The object must not be null. */
    explicit LocalLaf (ScriptedLookAndFeel* object);
    ~LocalLaf() override;

    ScriptedLookAndFeel* get() override;

    /** A new instance for a component's local look-and-feel value, or null when the value
        holds no script look-and-feel object.
    */
    static std::unique_ptr<juce::LookAndFeel> createForComponent (const juce::var& localLookAndFeelValue);

    /** The instance that the widgets given the object share: the living one, else a new one
        (the last holder's release deletes it). The object must not be null. Message thread.
    */
    static std::shared_ptr<juce::LookAndFeel> getSharedFor (ScriptedLookAndFeel* object);

private:
    juce::WeakReference<ScriptedLookAndFeel> weakLaf;

    JUCE_DECLARE_NON_COPYABLE (LocalLaf)
};

} // namespace kobu::ScriptingObjects
