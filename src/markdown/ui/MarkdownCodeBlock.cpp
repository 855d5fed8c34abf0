/*
 * Measures, paints, searches and exports one fenced code block, using a component made on demand.
 * Measuring the height makes or resizes that component, and drawing only uses what is already
 * there, so a block without a component paints nothing. Switching between code and snapshot drops
 * the component, and the next measure makes the other kind. A search builds a second, short-lived
 * component, while the HTML needs only the code and its language.
 */
#include "markdown/ui/MarkdownCodeBlock.h"

namespace kobu
{

//==============================================================================
MarkdownParser::CodeBlock::CodeBlock (MarkdownParser* p, int line, const juce::String& codeToShow, CodeLanguage l)
    : Element (p, line), code (codeToShow), language (l)
{
}

MarkdownParser::CodeBlock::~CodeBlock()
{
    // The renderer's target may still hold the component.
    if (component != nullptr)
        if (auto* p = component->getParentComponent())
            p->removeChildComponent (component.get());

    component.reset();
}

SnapshotMarkdownCodeComponent* MarkdownParser::CodeBlock::getSnapshotComponent() const noexcept
{
    return dynamic_cast<SnapshotMarkdownCodeComponent*> (component.get());
}

void MarkdownParser::CodeBlock::setUseSnapshot (bool shouldUseSnapshot)
{
    if (useSnapshot == shouldUseSnapshot)
        return;

    useSnapshot = shouldUseSnapshot;
    lastWidth = -1.0f;

    if (component != nullptr)
    {
        if (auto* p = component->getParentComponent())
            p->removeChildComponent (component.get());

        component.reset();
    }
}

// initialiseEditor() has to run before addChildren(), which adds the editor only if it exists and
// stacks the overlay and button above it. Both callers hold the message-manager lock here.
std::unique_ptr<MarkdownCodeComponentBase> MarkdownParser::CodeBlock::createCodeComponent()
{
    const auto size = style().fontSize;
    std::unique_ptr<MarkdownCodeComponentBase> c;

    if (useSnapshot)
        c = std::make_unique<SnapshotMarkdownCodeComponent> (language, code, parent, size);
    else
        c = std::make_unique<MarkdownCodeComponentBase> (language, code, parent, size);

    c->initialiseEditor();
    c->addChildren();
    return c;
}

juce::Component* MarkdownParser::CodeBlock::createComponent (int maxWidth)
{
    // On another thread the wait for the lock ends early when that thread is asked to stop. The
    // caller then gets the component at its old size, or null if none was made yet.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return component.get();

    if (component == nullptr)
        component = createCodeComponent();

    component->setSize (juce::jmax (0, maxWidth), component->getPreferredHeight());
    // setSize() calls resized() only when the size changes; this call updates the overlay and
    // button at an unchanged size too.
    component->resized();
    return component.get();
}

void MarkdownParser::CodeBlock::addImageLinks (juce::Array<MarkdownLink>& links)
{
    // Only the snapshot shows images.
    if (useSnapshot)
        if (createComponent (800) != nullptr)
            component->addImageLinks (links);
}

void MarkdownParser::CodeBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (component == nullptr || component->getParentComponent() != nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.setOrigin (area.getTopLeft().toInt());
    component->paintEntireComponent (g, false);
}

float MarkdownParser::CodeBlock::getHeightForWidth (float width)
{
    createComponent ((int) width);
    return component != nullptr ? (float) component->getPreferredHeight() + 20.0f : 20.0f;
}

void MarkdownParser::CodeBlock::searchInContent (const juce::String& s)
{
    if (! code.contains (s))
        return;

    searchResults.clear();

    // A component of its own measures the characters' places.
    std::unique_ptr<MarkdownCodeComponentBase> measure;

    {
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        if (! lock.lockWasGained())
            return;

        measure = createCodeComponent();
    }

    auto* editor = measure->getEditor();

    if (editor == nullptr)
        return;

    auto& document = measure->getDocument();

    for (const auto& range : findMatches (code, s, true))
    {
        juce::Rectangle<int> bounds;

        // Each character has a cell of its own, and the cells are joined into one rectangle: 3
        // characters in cells 10 wide give a width of 30. The editor was given no size, and these
        // positions do not depend on one.
        for (int i = range.getStart(); i < range.getEnd(); ++i)
        {
            const auto r = editor->getCharacterBounds ({ document, i });
            bounds = i == range.getStart() ? r : bounds.getUnion (r);
        }

        searchResults.add (bounds.toFloat());
    }

    searchResults.offsetAll (0.0f, 10.0f);

    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    measure.reset();
}

juce::String MarkdownParser::CodeBlock::generateHtml() const
{
    // A snapshot of a tile names its picture; any other block exports its code, also when it
    // is shown as a snapshot.
    if (useSnapshot && language == FloatingTile)
        return SnapshotMarkdownCodeComponent::createSnapshotHtml (language, code);

    // A floating tile that is not shown as a snapshot also arrives here, and createHtml() gives it
    // an image paragraph instead of its code.
    return MarkdownCodeComponentBase::createHtml (language, code);
}

} // namespace kobu
