#pragma once

#include "markdown/ui/MarkdownDataBase.h"
#include "markdown/ui/MarkdownElements.h"
#include "ui/laf/PathFactory.h"

namespace kobu
{

/** The button row of a documentation page's footer: "Edit on GitHub" on the left opens the
    page's source in the repository's web editor, "Next" on the right goes to the page after
    this one in the database; it is disabled on the last page. The element below it draws the
    separator and the author and date lines.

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

    void paint (juce::Graphics&) override                   {}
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
