/*
 * Shows code in a read-only editor, folds long blocks and turns code into HTML. The constructor
 * picks the tokeniser and fills the document, initialiseEditor() then builds the editor over both,
 * and addChildren() stacks the overlay and button on it. The line count and the expanded flag
 * together decide whether the block is folded, and both the preferred height and the layout in
 * resized() follow from that. A click on the button sets the flag and asks for a new layout. The
 * HTML helpers are static, so a block can be exported without a component.
 */
#include "markdown/ui/MarkdownCodeComponentBase.h"

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "ui/widgets/JavascriptTokeniser.h"
#include "ui/css/LanguageManager.h"

namespace kobu
{

juce::Path MarkdownCodeComponentBase::Factory::createPath (const juce::String& id) const
{
    // The id is registered on each call, whichever icon was asked for; an unknown id gives an
    // empty path.
    iconIds.addIfNotAlreadyThere ("copy");

    juce::Path p;

    if (id == "copy")
    {
        // Two sheets, the front one below and right of the back one.
        p.addRoundedRectangle (0.0f, 0.0f, 14.0f, 17.0f, 2.0f);
        p.addRoundedRectangle (2.0f, 2.0f, 10.0f, 13.0f, 1.0f);
        p.addRoundedRectangle (6.0f, 6.0f, 14.0f, 17.0f, 2.0f);
        // With even-odd filling the inner 10 by 13 rectangle becomes a hole in the 14 by 17 sheet,
        // leaving a border 2 wide. Non-zero winding would fill the sheet solid.
        p.setUsingNonZeroWinding (false);
    }

    return p;
}

//==============================================================================
MarkdownCodeComponentBase::MarkdownCodeComponentBase (MarkdownParser::CodeLanguage l, const juce::String& code,
                                                      MarkdownParser* p, float size)
    : language (l), fontSize (size), document (std::make_unique<juce::CodeDocument>()), parser (p)
{
    // Code of exactly 100000 characters is still coloured. Beyond that the tokeniser stays null,
    // and the editor shows everything in its default text colour.
    if (code.length() <= maxCharactersColoured)
        tokeniser = createTokeniser (language, colourScheme);

    document->replaceAllContent (code);
}

MarkdownCodeComponentBase::~MarkdownCodeComponentBase()
{
    {
        // The editor refers to the document and the tokeniser, so it has to go before both of
        // them.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        editor.reset();
    }

    if (expandButton != nullptr)
        expandButton->setLookAndFeel (nullptr);

    expandButton.reset();
    tokeniser.reset();
    document.reset();
}

std::unique_ptr<juce::CodeTokeniser> MarkdownCodeComponentBase::createTokeniser (MarkdownParser::CodeLanguage l,
                                                                                 juce::CodeEditorComponent::ColourScheme& scheme)
{
    using P = MarkdownParser;
    std::unique_ptr<juce::CodeTokeniser> t;

    switch (l)
    {
        case P::Cpp:
        {
            t = std::make_unique<juce::CPlusPlusCodeTokeniser>();

            // In the order of the tokeniser's token types.
            const std::pair<const char*, juce::uint32> colours[] = {
                { "Error", 0xffbb3333 }, { "Comment", 0xff77cc77 }, { "Keyword", 0xffbbbbff },
                { "Operator", 0xffcccccc }, { "Identifier", 0xffddddff }, { "Integer", 0xffddaadd },
                { "Float", 0xffeeaa00 }, { "String", 0xffddaaaa }, { "Bracket", 0xffffffff },
                { "Punctuation", 0xffcccccc }, { "Preprocessor Text", 0xffcc7777 } };

            // The tokeniser reports a token type as an index into the scheme, so "Keyword" must be
            // entry 2. Clearing the scheme first keeps entries it already held from shifting the
            // new ones, since set() appends a name it does not find.
            scheme = {};

            for (const auto& [name, colour] : colours)
                scheme.set (name, juce::Colour (colour));

            // Returns here because the code after the switch would overwrite these colours with
            // the tokeniser's defaults.
            return t;
        }

        case P::Javascript:
        case P::JavascriptBang:
        case P::JavascriptDoubleBang:
        case P::FloatingTile:
        case P::ScriptContent:     t = std::make_unique<JavascriptTokeniser>(); break;
        case P::Xml:               t = std::make_unique<juce::XmlTokeniser>(); break;
        case P::Css:               t = std::make_unique<simple_css::LanguageManager::Tokeniser>(); break;
        case P::Snippet:           t = std::make_unique<P::SnippetTokeniser>(); break;
        case P::Undefined:         return nullptr;
    }

    if (t != nullptr)
        scheme = t->getDefaultColourScheme();

    return t;
}

void MarkdownCodeComponentBase::initialiseEditor()
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    editor = std::make_unique<juce::CodeEditorComponent> (*document, tokeniser.get());

    // The editor takes the tokeniser's default colours by itself when it is constructed, so only
    // C++ with its own scheme needs this call.
    if (language == MarkdownParser::Cpp && tokeniser != nullptr)
        editor->setColourScheme (colourScheme);

    editor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff262626));
    editor->setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffcccccc));
    editor->setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xffcccccc));
    editor->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xff363636));
    editor->setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xff666666));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    editor->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));

    // "Menlo" in the embedded monospaced face.
    editor->setFont (MarkdownLayout::getGlyphFont (MarkdownParser::getCodeFont (fontSize)));
    editor->setReadOnly (true);

    // Shown, not edited: the mouse wheel over the text scrolls the page, the scroll bar of a
    // long line still works.
    editor->setInterceptsMouseClicks (false, true);
}

void MarkdownCodeComponentBase::addChildren()
{
    // Later children lie in front of earlier ones: the overlay has to cover the editor, and the
    // button has to stay visible and clickable above the overlay.
    if (editor != nullptr)
        addAndMakeVisible (*editor);

    addAndMakeVisible (overlay);

    expandButton = std::make_unique<juce::TextButton> ("Expand this code");
    addAndMakeVisible (*expandButton);
    expandButton->setLookAndFeel (&laf);
    expandButton->addListener (this);
}

bool MarkdownCodeComponentBase::isCollapsed() const
{
    // 20 lines stay open and 21 are folded. A line break at the end of the code counts as the
    // start of another line.
    return ! expanded && document->getNumLines() >= minLinesCollapsed;
}

int MarkdownCodeComponentBase::getPreferredHeight()
{
    const auto h = editor != nullptr ? editor->getLineHeight() : juce::roundToInt (fontSize);
    return isCollapsed() ? 2 * h : (document->getNumLines() + 2) * h;
}

void MarkdownCodeComponentBase::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (editor == nullptr)
        return;

    editor->setBounds (0, 0, w, h);

    if (editor->getFirstLineOnScreen() != 0)
        editor->scrollToLine (0);

    // The line numbers' column: where the first character sits without horizontal scrolling.
    const auto gutter = juce::jmin (w, editor->getCharacterBounds ({ *document, 0, 0 }).getX());
    const auto collapsed = isCollapsed();

    overlay.setVisible (collapsed);

    if (expandButton != nullptr)
        expandButton->setVisible (collapsed);

    if (collapsed)
    {
        const auto lineHeight = editor->getLineHeight();
        // The gutter was capped at the component's width, so the overlay's width cannot become
        // negative in a narrow block.
        overlay.setBounds (gutter, 0, w - gutter, h);

        if (expandButton != nullptr)
            expandButton->setBounds (gutter + (w - gutter - 130) / 2, (h - lineHeight) / 2, 130, lineHeight);
    }
}

void MarkdownCodeComponentBase::addImageLinks (juce::Array<MarkdownLink>&) {}

// Unlike createHtml(), this writes the code for a floating tile too.
juce::String MarkdownCodeComponentBase::generateHtml() const
{
    return createCodeHtml (language, document->getAllContent());
}

void MarkdownCodeComponentBase::buttonClicked (juce::Button* b)
{
    if (b != expandButton.get())
        return;

    // Set before the layout, which reads it through isCollapsed(). If the parser is gone or is no
    // renderer, resized() just uncovers the text, and the component keeps its height until its
    // owner sets a new one.
    expanded = true;

    if (auto* renderer = dynamic_cast<MarkdownRenderer*> (parser.get()))
        renderer->updateHeight();
    else
        resized();
}

// Languages without a class of their own, Undefined among them, are marked as JavaScript.
// Ampersands are replaced before the angle brackets; in the other order the ampersand of each new
// entity would be escaped a second time.
juce::String MarkdownCodeComponentBase::createCodeHtml (MarkdownParser::CodeLanguage l, const juce::String& code)
{
    const auto className = l == MarkdownParser::Cpp ? "language-clike"
                         : l == MarkdownParser::Xml ? "language-xml"
                         : l == MarkdownParser::Css ? "language-css"
                                                    : "language-javascript";

    // The code is text of the page, not markup.
    const auto escaped = code.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
    return juce::String ("<pre><code class=\"") + className + " line-numbers\">" + escaped + "</code></pre>\n";
}

juce::String MarkdownCodeComponentBase::createHtml (MarkdownParser::CodeLanguage l, const juce::String& code)
{
    if (l == MarkdownParser::FloatingTile)
    {
        // The tile's code is not used: the image source comes from a default-constructed link.
        const auto src = MarkdownLink().toString (MarkdownLink::HtmlFilePath);
        return MarkdownParser::Element::getHtmlTag (MarkdownParser::Element::getHtmlTag ({}, "img", "src=\"" + src + "\""), "p");
    }

    return createCodeHtml (l, code);
}

} // namespace kobu
