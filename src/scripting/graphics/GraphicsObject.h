#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/graphics/DrawActions.h"

namespace kobu
{

/** The justification of a name ("left", "centred", "topLeft", ...), compared exactly; an
    unknown name gives centred and, with a result, a failure.
*/
juce::Justification getJustificationFromName (const juce::String& name, juce::Result* result = nullptr);

/** The names that getJustificationFromName() knows, in table order. */
const juce::StringArray& getJustificationNames();

namespace ScriptingObjects
{

/**
    The drawing argument of a script paint routine (by convention `g`).

    It draws nothing itself: every method checks and converts its arguments and records one
    draw action (or a short fixed sequence) into its handler. The owner runs the paint
    routine, then flushes drawActionHandler; its listeners repaint, and the recorded list is
    replayed on the message thread without running the script again.

    No method raises a script error: a bad argument only changes what is recorded (a colour of
    the wrong kind is transparent, an unreadable area is empty, a path method without a path
    records nothing).
*/
class GraphicsObject : public ConstScriptingObject
{
public:
    /** The owner (a panel, a look-and-feel, ...) is not owned and may be null. */
    GraphicsObject (ProcessorWithScriptingContent* processor, ConstScriptingObject* parent);
    ~GraphicsObject() override;

    juce::Identifier getObjectName() const override;

    /** The width of the text in the font of the last font call. */
    float getStringWidth (const juce::String& text) const;

    ConstScriptingObject* getParent() const noexcept        { return parent; }

    juce::Font currentFont;
    juce::String currentFontName;
    float currentKerning = 0.0f;
    float currentFontSize = 13.0f;

    /** Where the rectangle and point readers put their messages; nothing reads it. */
    juce::Result rectangleResult = juce::Result::ok();

    DrawActions::Handler drawActionHandler;

private:
    friend struct GraphicsMethods;

    juce::Font getFont (const juce::String& name, float size) const;

    ConstScriptingObject* parent = nullptr;

    JUCE_DECLARE_NON_COPYABLE (GraphicsObject)
};

} // namespace ScriptingObjects
} // namespace kobu
