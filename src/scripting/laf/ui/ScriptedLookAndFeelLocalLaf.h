#pragma once

#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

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

    Each widget wrapper builds an instance of its own when it sets its widget up, also when
    several components share one object; the instance keeps nothing but the object's weak
    reference and the widgets it watches (whose graphics objects it has the object drop when
    they are deleted).
*/
class ScriptedLookAndFeel::LocalLaf : public ScriptedLookAndFeel::Laf
{
public:
    /** The object must not be null. */
    explicit LocalLaf (ScriptedLookAndFeel* object);
    ~LocalLaf() override;

    ScriptedLookAndFeel* get() override;

private:
    juce::WeakReference<ScriptedLookAndFeel> weakLaf;

    JUCE_DECLARE_NON_COPYABLE (LocalLaf)
};

} // namespace kobu::ScriptingObjects
