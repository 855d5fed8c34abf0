/*
 * Ends a page with a row of two buttons, a separating line and the footer text, or with the same
 * links and the page's metadata as HTML. The component is made at the first measure and looks up
 * its navigation links then, while the HTML export looks them up anew. Both button widths and the
 * vertical layout are built from the footer's line height. One look-and-feel object paints both
 * buttons and tells them apart by their text. The component refers back to its footer for the line
 * height, the text and the parser.
 */
#include "markdown/ui/MarkdownContentFooter.h"

#include "update/MarkdownLinkHelpers.h"
#include "update/SystemOpener.h"

namespace kobu
{

//==============================================================================
MarkdownParser::ContentFooter::ContentFooter (MarkdownParser* p, int line, const juce::AttributedString& s)
    : Element (p, line), content (s)
{
}

MarkdownParser::ContentFooter::~ContentFooter() = default;

// Cut to a whole number, so a font size of 17.9 counts as 17.
int MarkdownParser::ContentFooter::getLineHeight() const
{
    return (int) style().font.withHeight (style().fontSize).getHeight();
}

float MarkdownParser::ContentFooter::getHeightForWidth (float width)
{
    // The renderer may measure on another thread; the component is made on behalf of the
    // message thread.
    const juce::MessageManagerLock lock;
    // The lock above is given no thread to watch, so it waits until it is gained, and the
    // component can be made without a check.
    createComponent ((int) width);
    return 8.0f * (float) getLineHeight();
}

juce::Component* MarkdownParser::ContentFooter::createComponent (int maxWidth)
{
    // The links are fetched only when the component is made. Later calls keep it and its position
    // and change just its size.
    if (contentComponent == nullptr)
        contentComponent = std::make_unique<Content> (*this, MarkdownDataBase::getNavigationLinks (*parent));

    contentComponent->setBounds (contentComponent->getX(), contentComponent->getY(), juce::jmax (0, maxWidth), 8 * getLineHeight());
    return contentComponent.get();
}

// "index.html" has to be replaced first, or the second step would turn it into "index.md". So
// "guide/index.html" ends in "guide/Readme.md" and "guide/setup.html" in "guide/setup.md".
juce::String MarkdownParser::ContentFooter::getEditUrl (const MarkdownLink& link)
{
    return (juce::String (editBaseUrl) + link.toString (MarkdownLink::HtmlFilePath))
               .replace ("index.html", "Readme.md")
               .replace (".html", ".md");
}

juce::String MarkdownParser::ContentFooter::generateHtml() const
{
    const auto links = MarkdownDataBase::getNavigationLinks (*parent);
    const auto& header = parent->getHeader();

    const auto left = getHtmlTag (getHtmlTag ("Edit on GitHub", "a", "href=\"" + getEditUrl (links.current) + "\""),
                                  "span", "class=\"content-footer-left\"");
    const auto right = getHtmlTag ("Next: " + getHtmlTag (links.nextTitle, "a", "href=\"" + links.next.toString (MarkdownLink::HtmlFilePath) + "\""),
                                   "span", "class=\"content-footer-right\"");
    const auto meta = getHtmlTag (header.getFirstValue ("author") + "<br>" + header.getFirstValue ("modified") + "<br>",
                                  "p", "class=\"content-footer-metadata\"");

    return getHtmlTag (left + "\n" + right + "\n" + meta, "div", "class=\"content-footer\"");
}

//==============================================================================
juce::Path MarkdownParser::ContentFooter::Content::Factory::createPath (const juce::String& url) const
{
    const auto id = MarkdownLinkHelpers::toPathId (url);

    for (const auto* name : { "next", "discussion", "edit" })
        iconIds.addIfNotAlreadyThere (name);

    juce::Path p;

    if (id == "next")
    {
        // An arrow pointing right, with its shaft left of 0. The negative x does no harm, because
        // drawButtonBackground() fits the path's bounds into the icon area.
        p.addTriangle (0.0f, 0.0f, 10.0f, 5.0f, 0.0f, 10.0f);
        p.addRectangle (-6.0f, 4.0f, 6.0f, 2.0f);
    }
    else if (id == "edit")
    {
        // A pencil: a slanted shaft with its tip at the bottom left.
        p.startNewSubPath (0.0f, 10.0f);
        p.lineTo (1.0f, 7.0f);
        p.lineTo (8.0f, 0.0f);
        p.lineTo (10.0f, 2.0f);
        p.lineTo (3.0f, 9.0f);
        p.closeSubPath();
    }
    else if (id == "discussion")
    {
        // A speech bubble: a rounded box with a tail at its lower left.
        p.addRoundedRectangle (0.0f, 0.0f, 10.0f, 7.0f, 2.0f);
        p.addTriangle (2.0f, 6.0f, 5.0f, 6.0f, 2.0f, 10.0f);
    }

    return p;
}

// The edit button has its icon at the left, the other one at the right. A button 200 wide and 34
// high with an icon size of 34 has a margin of 34 / 8 = 4, so the right-hand icon starts at 166 +
// 4 = 170 and is 26 by 26. The label decides the side, so this text must match the edit button's
// exactly, here and in both drawing methods.
juce::Rectangle<float> MarkdownParser::ContentFooter::Content::ButtonLookAndFeel::iconArea (const juce::Button& b) const
{
    const auto isEdit = b.getButtonText() == "Edit on GitHub";
    const auto s = juce::jmin (b.getWidth(), iconSize);
    const auto m = b.getHeight() / 8;
    const auto x0 = isEdit ? 0 : b.getWidth() - s;
    return juce::Rectangle<int> (x0 + m, m, juce::jmax (0, s - 2 * m), juce::jmax (0, b.getHeight() - 2 * m)).toFloat();
}

void MarkdownParser::ContentFooter::Content::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b,
                                                                                      const juce::Colour&, bool over, bool down)
{
    const juce::Colour hover (0x1A808080);

    if (over)
        g.fillAll (hover);

    // A second layer over the first, so a button pressed under the mouse is tinted more strongly
    // than one merely hovered over.
    if (down)
        g.fillAll (hover);

    const auto isEdit = b.getButtonText() == "Edit on GitHub";
    auto icon = factory.createPath (isEdit ? juce::String ("edit") : b.getButtonText());
    const auto area = iconArea (b);

    if (! area.isEmpty() && ! icon.getBounds().isEmpty())
        icon.applyTransform (icon.getTransformToScaleToFit (area, true));

    g.setColour (textColour.withAlpha ((juce::uint8) (b.isEnabled() ? 0xFF : 0x1A)));
    g.fillPath (icon);
}

void MarkdownParser::ContentFooter::Content::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    // The text gets what the icon leaves, less 5 at each side: in a button 200 wide with an icon
    // size of 34, it is 156 wide and starts at 39 for the edit button and at 5 for the other.
    const auto isEdit = b.getButtonText() == "Edit on GitHub";
    const auto s = juce::jmin (b.getWidth(), iconSize);
    const auto x0 = isEdit ? s : 0;

    g.setFont (font);
    g.setColour (textColour.withAlpha ((juce::uint8) (b.isEnabled() ? 0xFF : 0x1A)));
    g.drawText (isEdit ? b.getButtonText() : "Next: " + nextTitle,
                juce::Rectangle<int> (x0 + 5, 5, juce::jmax (0, b.getWidth() - s - 10), juce::jmax (0, b.getHeight() - 10)),
                isEdit ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
}

//==============================================================================
MarkdownParser::ContentFooter::Content::Content (ContentFooter& owner, const MarkdownDataBase::NavigationLinks& links)
    : nextTitle (links.nextTitle),
      footer (owner),
      currentLink (links.current),
      nextLink (links.next)
{
    const auto& style = owner.style();
    buttonLookAndFeel.textColour = style.textColour;
    buttonLookAndFeel.font = style.font.withHeight (style.fontSize);
    buttonLookAndFeel.nextTitle = nextTitle;

    for (auto* b : { &nextButton, &editButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
        b->setLookAndFeel (&buttonLookAndFeel);
    }

    // Without a next page the button stays in place, but it takes no clicks and is drawn almost
    // transparent.
    nextButton.setEnabled (nextLink.getType() != MarkdownLink::Invalid);
}

MarkdownParser::ContentFooter::Content::~Content()
{
    // The buttons must not keep pointing to buttonLookAndFeel while the members are destroyed.
    for (auto* b : { &nextButton, &editButton })
        b->setLookAndFeel (nullptr);
}

void MarkdownParser::ContentFooter::Content::resized()
{
    const auto w = getWidth();
    const auto L = footer.getLineHeight();

    buttonLookAndFeel.iconSize = 2 * L;
    const auto rowHeight = juce::jmin (getHeight(), 2 * L);

    const auto& font = buttonLookAndFeel.font;
    // The next button is served first and the edit button gets at most what is left. With a line
    // height of 17, a title 100 wide needs 100 + 6 * 17 = 202, so at a width of 600 the button
    // starts at 398. The 6 line heights include 2 for the icon.
    const auto nextWidth = juce::jmin (w, (int) std::ceil (font.getStringWidthFloat (nextTitle)) + 6 * L);
    nextButton.setBounds (w - nextWidth, 0, nextWidth, rowHeight);

    const auto editWidth = juce::jmax (0, juce::jmin (w - nextWidth, (int) std::ceil (font.getStringWidthFloat (editButton.getButtonText())) + 6 * L));
    editButton.setBounds (0, 0, editWidth, rowHeight);
}

void MarkdownParser::ContentFooter::Content::paint (juce::Graphics& g)
{
    const auto L = footer.getLineHeight();
    auto area = getLocalBounds();
    auto cut = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };

    // Each cut starts where the last one ended. With a line height of 17 the buttons' row takes
    // 34, the line lies from 44 to 46 and the rest starts at 52, where the text is inset by 10 on
    // each side.
    cut (2 * L);
    cut (10);
    g.setColour (buttonLookAndFeel.textColour.withAlpha ((juce::uint8) 0x33));
    g.fillRect (cut (2));
    cut (6);

    const auto text = area.withSizeKeepingCentre (juce::jmax (0, area.getWidth() - 20), juce::jmax (0, area.getHeight() - 20));
    footer.content.draw (g, text.toFloat());
}

void MarkdownParser::ContentFooter::Content::buttonClicked (juce::Button* b)
{
    if (b == &editButton)
    {
        SystemOpener::openURL (juce::URL (getEditUrl (currentLink)));
        return;
    }

    if (b == &nextButton)
    {
        // The jump runs after the click handler has returned, since following a link may replace
        // the page and this component with it. The callback therefore holds a copy of the link and
        // a weak reference instead of this object, and does nothing if the parser is gone by then.
        juce::WeakReference<MarkdownParser> parser (footer.parent);
        const auto target = nextLink;

        juce::MessageManager::callAsync ([parser, target]
        {
            if (auto* p = parser.get())
                p->gotoLink (target);
        });
    }
}

} // namespace kobu
