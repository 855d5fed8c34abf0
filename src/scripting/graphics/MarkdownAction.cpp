/*
 * Keeps a script's markdown text, style and images, and passes them to a renderer that the
 * interface toolkit supplies, possibly later than the first calls. Each setter stores its value
 * first, then updates the renderer or tries to make one. A changed value also resets the cached
 * width to -1, which makes the next measuring or drawing lay the text out again.
 */
#include "scripting/graphics/MarkdownAction.h"

#include <mutex>

namespace kobu::DrawActions
{

MarkdownAction::MarkdownAction (ScriptGraphicsBackend::StringWidthFunction stringWidth)
    : stringWidthFunction (std::move (stringWidth))
{
}

MarkdownAction::~MarkdownAction() = default;

dispatch::HashedId MarkdownAction::getActionName() const
{
    return dispatch::HashedId::fromLiteral ("renderMarkdown");
}

// Callers hold the lock. Without a toolkit this returns null and the next call tries again, so
// callers must test the result.
ScriptGraphicsBackend::MarkdownText* MarkdownAction::getRenderer()
{
    if (renderer != nullptr)
        return renderer.get();

    auto backend = ScriptGraphicsBackend::get();

    if (backend == nullptr)
        return nullptr;

    renderer = backend->createMarkdownText (stringWidthFunction);

    if (renderer != nullptr)
    {
        // What the script gave before the toolkit was there.
        if (style.isObject())
            renderer->setStyleData (style, styleFontLoader);

        if (hasImageEntries)
            renderer->setImageEntries (imageEntries);

        // Handed over last, after the style and images it is laid out with.
        renderer->setText (text);
    }

    return renderer.get();
}

void MarkdownAction::setText (const juce::String& markdown)
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);
    text = markdown;
    cachedWidth = -1.0f;

    // A renderer made here already takes over the stored text, so setting it again is not needed.
    if (renderer != nullptr)
        renderer->setText (markdown);
    else
        getRenderer();
}

void MarkdownAction::setStyleData (const juce::var& newStyle, const std::function<juce::Font (const juce::String&)>& fontLoader)
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);
    style = newStyle;
    styleFontLoader = fontLoader;
    cachedWidth = -1.0f;

    if (renderer != nullptr)
    {
        renderer->setStyleData (newStyle, fontLoader);
    }
    else
    {
        getRenderer();
    }
}

juce::var MarkdownAction::getStyleData()
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);

    if (auto* r = getRenderer())
        return r->getStyleData();

    return {};
}

void MarkdownAction::setImageEntries (std::vector<ScriptGraphicsBackend::MarkdownImageEntry> entries)
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);
    imageEntries = std::move (entries);
    hasImageEntries = true;
    cachedWidth = -1.0f;

    if (renderer != nullptr)
    {
        renderer->setImageEntries (imageEntries);
    }
    else
    {
        getRenderer();
    }
}

float MarkdownAction::setTextBounds (juce::Rectangle<float> area)
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);
    textBounds = area;

    // A height of 0 or less does not count as cached, so a text that measures 0 is laid out at
    // each call.
    if (area.getWidth() != cachedWidth || cachedHeight <= 0.0f)
    {
        if (auto* r = getRenderer())
        {
            cachedHeight = r->getHeightForWidth (area.getWidth());
            cachedWidth = area.getWidth();
            ++numLayouts;
        }
    }

    // While no renderer can be made this is the last known height, at first 0.
    return cachedHeight;
}

juce::Rectangle<float> MarkdownAction::getTextBounds() const
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);
    return textBounds;
}

int MarkdownAction::getNumLayouts() const
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);
    return numLayouts;
}

void MarkdownAction::perform (juce::Graphics& g)
{
    const std::lock_guard<RecursivePriorityMutex> sl (lock);

    if (textBounds.getWidth() <= 0.0f || textBounds.getHeight() <= 0.0f)
        return;

    if (auto* r = getRenderer())
    {
        // Content changed since the last measuring has reset the width, so it is laid out before
        // drawing. The bounds stay as the script set them, and this layout is not counted in
        // numLayouts.
        if (cachedWidth != textBounds.getWidth())
        {
            cachedHeight = r->getHeightForWidth (textBounds.getWidth());
            cachedWidth = textBounds.getWidth();
        }

        r->draw (g, textBounds);
    }
}

} // namespace kobu::DrawActions
