#pragma once

#include "update/threading/RecursivePriorityMutex.h"
#include "scripting/graphics/DrawActions.h"
#include "scripting/graphics/ScriptGraphicsBackend.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace kobu::DrawActions
{

//==============================================================================
/**
    The draw action of a script's markdown renderer: markdown text laid out for the width of
    its text bounds and drawn into them.

    The script's markdown object changes it on the script thread while a recorded paint may
    draw it on the message thread; both sides hold its recursive lock. It is shared, not
    copied: a list that holds it shows the renderer's later changes.

    The renderer itself belongs to the interface toolkit (ScriptGraphicsBackend); it is made
    at the first call that needs it once the toolkit is installed, and takes over the text,
    style and image entries given before.
*/
class MarkdownAction : public ActionBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MarkdownAction>;

    explicit MarkdownAction (ScriptGraphicsBackend::StringWidthFunction stringWidth = {});
    ~MarkdownAction() override;

    void perform (juce::Graphics& g) override;
    dispatch::HashedId getActionName() const override;

    void setText (const juce::String& markdown);

    /** Reads the style's JSON form; fonts named in it come from the loader. */
    void setStyleData (const juce::var& style, const std::function<juce::Font (const juce::String&)>& fontLoader);

    /** The style's JSON form (an empty value while no renderer could be made). */
    juce::var getStyleData();

    void setImageEntries (std::vector<ScriptGraphicsBackend::MarkdownImageEntry> entries);

    /** Stores the area and returns the height of the text laid out for its width (the cached
        height when the width is the one of the last layout).
    */
    float setTextBounds (juce::Rectangle<float> area);

    juce::Rectangle<float> getTextBounds() const;

    /** How many layouts setTextBounds() has made. */
    int getNumLayouts() const;

private:
    ScriptGraphicsBackend::MarkdownText* getRenderer();

    mutable RecursivePriorityMutex lock;
    ScriptGraphicsBackend::StringWidthFunction stringWidthFunction;
    std::unique_ptr<ScriptGraphicsBackend::MarkdownText> renderer;

    juce::String text;
    juce::var style;
    std::function<juce::Font (const juce::String&)> styleFontLoader;
    std::vector<ScriptGraphicsBackend::MarkdownImageEntry> imageEntries;
    bool hasImageEntries = false;

    juce::Rectangle<float> textBounds;
    float cachedHeight = 0.0f;
    float cachedWidth = -1.0f;
    int numLayouts = 0;
};

} // namespace kobu::DrawActions
