#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "ui/laf/AlertWindowLookAndFeel.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

//==============================================================================
/**
    The component of a fenced code block: the code in a read-only code editor, coloured by
    the block's language.

    A block of 21 lines or more starts collapsed: the component is two lines high, a dark
    overlay covers the text and an "Expand this code" button in its middle opens the block to
    its whole height (the lines and two more). A renderer that owns the block lays the page out
    again then. Once expanded, a block stays so.

    The code block element makes the component when it is first measured and keeps it; the
    renderer places it in its target component. Construction, initialiseEditor() and the
    destructor take the message-manager lock, so a page may be measured on another thread.

    @code
    MarkdownCodeComponentBase c (MarkdownParser::Cpp, "int x = 1;", &renderer, 17.0f);
    c.initialiseEditor();
    c.addChildren();
    c.setSize (600, c.getPreferredHeight());
    @endcode
*/
class MarkdownCodeComponentBase : public juce::Component,
                                  public juce::Button::Listener
{
public:
    /** Covers the text of a collapsed block. */
    struct Overlay : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xaa262626)); }
    };

    /** The icon "copy" of a code block, for tools that offer to copy the code. */
    struct Factory : public PathFactory
    {
        juce::String getId() const override         { return "Copy Icon"; }
        juce::Path createPath (const juce::String& id) const override;
    };

    MarkdownCodeComponentBase (MarkdownParser::CodeLanguage language, const juce::String& code, MarkdownParser* parser,
                               float fontSize);
    ~MarkdownCodeComponentBase() override;

    /** The editor fills the component, scrolled to its first line; while collapsed the overlay
        covers the text right of the line numbers, with the button in its middle.
    */
    void resized() override;

    /** Adds the links of the images that the component shows (none here). */
    virtual void addImageLinks (juce::Array<MarkdownLink>& links);

    /** The code as an HTML "pre" block of the language's class. */
    virtual juce::String generateHtml() const;

    /** Makes the read-only editor over the document, in the block's colours and font. */
    virtual void initialiseEditor();

    /** Two lines while collapsed, else the lines and two more, in editor lines. */
    virtual int getPreferredHeight();

    /** True while the block has 21 lines or more and was not expanded. */
    virtual bool isCollapsed() const;

    /** The expand button: the block opens to its whole height, and a renderer that owns it
        lays the page out again.
    */
    void buttonClicked (juce::Button* b) override;

    /** Adds the editor, the overlay and the expand button as children (after
        initialiseEditor()).
    */
    void addChildren();

    juce::CodeEditorComponent* getEditor() const noexcept   { return editor.get(); }
    juce::TextButton* getExpandButton() const noexcept      { return expandButton.get(); }
    const Overlay& getOverlay() const noexcept              { return overlay; }
    juce::CodeDocument& getDocument() noexcept              { return *document; }
    MarkdownParser::CodeLanguage getLanguage() const noexcept { return language; }

    /** The tokeniser of a language with the colours its blocks are drawn in; null for
        languages shown plain (Undefined).
    */
    static std::unique_ptr<juce::CodeTokeniser> createTokeniser (MarkdownParser::CodeLanguage language,
                                                                 juce::CodeEditorComponent::ColourScheme& scheme);

    /** The HTML of a block: an image paragraph for a floating-tile block (naming an image link
        without text), else createCodeHtml().
    */
    static juce::String createHtml (MarkdownParser::CodeLanguage language, const juce::String& code);

    /** "<pre><code class="language-... line-numbers">", the code (with "&", "<" and ">" as
        entities), "</code></pre>" and a line break.
    */
    static juce::String createCodeHtml (MarkdownParser::CodeLanguage language, const juce::String& code);

    /** Blocks of this many lines or more start collapsed. */
    static constexpr int minLinesCollapsed = 21;

    /** Longer code is shown plain rather than tokenised. */
    static constexpr int maxCharactersColoured = 100000;

protected:
    Factory factory;
    Overlay overlay;
    const MarkdownParser::CodeLanguage language;
    const float fontSize;
    std::unique_ptr<juce::CodeDocument> document;
    std::unique_ptr<juce::CodeTokeniser> tokeniser;
    juce::CodeEditorComponent::ColourScheme colourScheme;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    AlertWindowLookAndFeel laf;
    std::unique_ptr<juce::TextButton> expandButton;
    bool expanded = false;
    juce::WeakReference<MarkdownParser> parser;

    JUCE_DECLARE_NON_COPYABLE (MarkdownCodeComponentBase)
};

} // namespace kobu
