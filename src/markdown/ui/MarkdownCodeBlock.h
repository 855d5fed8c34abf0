#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/SnapshotMarkdownCodeComponent.h"

namespace kobu
{

/** Fenced code, shown by a component that the block makes when it is first measured: a
    read-only code editor (MarkdownCodeComponentBase), collapsed to two lines under "Expand
    this code" for a block of more than 20 lines until that button is clicked. The renderer
    places the component in its target.

    A block can show a picture instead (setUseSnapshot()): it then makes a
    SnapshotMarkdownCodeComponent, and the block's height and HTML are that component's. The
    parser never sets it.
*/
class MarkdownParser::CodeBlock : public Element
{
public:
    CodeBlock (MarkdownParser* p, int line, const juce::String& code, CodeLanguage language);
    ~CodeBlock() override;

    /** Nothing while the component sits in the renderer's target, which paints it; a
        renderer without a target (a help text drawn into a graphics context) gets the
        component painted into the area.
    */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** The component's preferred height at the width, and 20 below it; asked again each time,
        so that an expanded block is measured anew.
    */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** The component (made on first use), as wide as given and as high as it prefers. Takes
        the message-manager lock.
    */
    juce::Component* createComponent (int maxWidth) override;

    /** Marks every occurrence of the text (two characters or more) in the code, one bounding
        rectangle each, in the component's coordinates and 10 pixels lower.
    */
    void searchInContent (const juce::String& s) override;

    void addImageLinks (juce::Array<MarkdownLink>& links) override;
    juce::String getTextToCopy() const override             { return code; }
    juce::String generateHtml() const override;

    /** Shows the block as a snapshot picture (see SnapshotMarkdownCodeComponent) instead of
        its code; the block makes its other component at its next layout. Message thread.
    */
    void setUseSnapshot (bool shouldUseSnapshot);
    bool isUsingSnapshot() const noexcept                   { return useSnapshot; }

    /** The component, or null before the first measure. */
    MarkdownCodeComponentBase* getCodeComponent() const noexcept { return component.get(); }

    /** The snapshot component, made at the first measure with the flag set; null otherwise. */
    SnapshotMarkdownCodeComponent* getSnapshotComponent() const noexcept;

    juce::String code;
    CodeLanguage language = Undefined;

private:
    std::unique_ptr<MarkdownCodeComponentBase> createCodeComponent();

    bool useSnapshot = false;
    std::unique_ptr<MarkdownCodeComponentBase> component;
};

} // namespace kobu
