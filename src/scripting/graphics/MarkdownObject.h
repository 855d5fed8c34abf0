#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/graphics/MarkdownAction.h"

#include <vector>

namespace kobu::ScriptingObjects
{

//==============================================================================
/**
    Markdown text that a paint routine draws (Content.createMarkdownRenderer(), drawn with the
    graphics object's drawMarkdownText()).

    The object only holds and guards its draw action (DrawActions::MarkdownAction), which
    carries the renderer; a recorded paint that still holds the action keeps it alive after
    the script let go of the object. Text is measured with the main controller's fonts.

    Script methods: setText (text), setStyleData (style object), setTextBounds (area; returns
    the laid-out height), getStyleData(), setImageProvider (a list of entries, see
    readImageEntries()).
*/
class MarkdownObject : public ConstScriptingObject
{
public:
    explicit MarkdownObject (ProcessorWithScriptingContent* processor);
    ~MarkdownObject() override;

    juce::Identifier getObjectName() const override;
    juce::String getDisplayName() const override            { return "MarkdownRenderer"; }

    DrawActions::MarkdownAction::Ptr getAction() const      { return action; }

    /** The entries of a script's image provider data: an array of objects with "Type"
        ("Path": a path from "Data" filled with "Colour", default 0xff888888; any other value:
        the pool image of "Reference") and "URL" (an entry without one never matches a link).
        Anything that is not an array gives no entries.
    */
    std::vector<ScriptGraphicsBackend::MarkdownImageEntry> readImageEntries (const juce::var& data) const;

private:
    DrawActions::MarkdownAction::Ptr action;

    JUCE_DECLARE_NON_COPYABLE (MarkdownObject)
};

} // namespace kobu::ScriptingObjects
