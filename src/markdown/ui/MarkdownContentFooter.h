#pragma once

#include "markdown/ui/MarkdownDataBase.h"
#include "markdown/ui/MarkdownParser.h"
#include "ui/laf/PathFactory.h"

namespace kobu
{

/** The end of a documentation page: its Content component shows the page buttons, a
    separator and the author and date lines; the element itself draws nothing.
*/
class MarkdownParser::ContentFooter : public Element
{
public:
    class Content;

    ContentFooter (MarkdownParser* p, int line, const juce::AttributedString& s);
    ~ContentFooter() override;

    /** Nothing: the component paints. */
    void draw (juce::Graphics&, juce::Rectangle<float>) override   {}

    /** Makes and sizes the component (under the message manager's lock, so that any thread
        may ask) and answers 8 lines of the body font at the style's size, whatever the width
        (144 at size 18).
    */
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 30.0f; }

    /** The button row (made on first use, on the message thread), as wide as given. */
    juce::Component* createComponent (int maxWidth) override;

    juce::String getTextToCopy() const override             { return content.getText(); }

    /** A "content-footer" div with the edit link, the next page's link and the metadata. */
    juce::String generateHtml() const override;

    /** The address of the page's source in the repository's web editor. */
    static juce::String getEditUrl (const MarkdownLink& link);

    /** The repository's web-editor address that page paths are appended to. */
    static constexpr const char* editBaseUrl = "https://github.com/quillmere/documentation/edit/master/";

    juce::AttributedString content;
    std::unique_ptr<Content> contentComponent;

private:
    int getLineHeight() const;
};

/** The footer of a documentation page: "Edit on GitHub" on the left opens the page's source
    in the repository's web editor, "Next" on the right goes to the page after this one in the
    database (disabled on the last page); below them a separator line and the author and date
    lines.

    The next page is followed after the click returns, through a weak reference to the
    parser: a parser deleted in between is left alone.
*/
class MarkdownParser::ContentFooter::Content : public juce::Component,
                                               public juce::Button::Listener
{
public:
    /** The footer's icons: "next", "edit" and "discussion". */
    struct Factory : public PathFactory
    {
        juce::String getId() const override                 { return "FooterFactory"; }
        juce::Path createPath (const juce::String& url) const override;
    };

    struct ButtonLookAndFeel : public juce::LookAndFeel_V3
    {
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool over, bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool over, bool down) override;

        int iconSize = 0;
        juce::Colour textColour;
        juce::Font font;
        Factory factory;
        juce::String nextTitle;

    private:
        juce::Rectangle<float> iconArea (const juce::Button& b) const;
    };

    Content (ContentFooter& owner, const MarkdownDataBase::NavigationLinks& links);
    ~Content() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;

    ButtonLookAndFeel buttonLookAndFeel;
    juce::TextButton nextButton { "Next" };
    juce::TextButton editButton { "Edit on GitHub" };
    juce::String nextTitle;
    ContentFooter& footer;
    MarkdownLink currentLink, nextLink;

    JUCE_DECLARE_NON_COPYABLE (Content)
};

} // namespace kobu
