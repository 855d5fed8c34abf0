// The scrolling flex container and the header/content/footer frame.

#include "CssTestHelpers.h"
#include "support/ComponentImage.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/HeaderContentFooter.h"

namespace kobu::simple_css::test
{

namespace viewportTests
{
    // A scrolling list that fills a root of 200 by 100, with a number of equally high items. The
    // tests choose the number and the height so that the content fits into the frame or overflows
    // it.
    struct Scene
    {
        explicit Scene (int numChildren, int childHeight)
        {
            root.setSize (200, 100);
            root.addAndMakeVisible (view);

            for (int i = 0; i < numChildren; ++i)
            {
                auto* c = children.add (new juce::Component());
                setComponentSelectors (c, { ".item" });
                view.addFlexItem (*c);
            }

            // The height is not given to the components but kept for setCSS, which writes it into
            // the ".item" rule, so that the items are sized by the sheet.
            height = childHeight;
        }

        // The extra rules stand after the basic ones, so they win over a basic rule with the same
        // selector, as the cascade has it.
        void setCSS (const juce::String& extra = {})
        {
            root.setCSS ("#list { flex-direction: column; background-color: #FF102030; color: #FFFFFFFF; }"
                         ".item { width: 100%; height: " + juce::String (height) + "px; }" + extra);
            view.setCSS (root.css);
            view.setBounds (root.getLocalBounds());
            // JUCE calls resized from setBounds only when the size changes. The explicit call
            // makes sure that the list is laid out with the new sheets even if its bounds stay the
            // same.
            view.resized();
        }

        RootComponent root;
        FlexboxViewport view { Selector ("#list") };
        // Declared last and so destroyed first, while the list that holds the items still exists.
        juce::OwnedArray<juce::Component> children;
        int height = 0;
    };
} // namespace viewportTests

TEST (CssFlexboxViewport, ContentTallerThanTheFrameLeavesRoomForTheScrollBar)
{
    struct Case { int numChildren; int expectedWidth; };

    // Ten items of 30 need 300 pixels in a frame of 100, so the bar takes 13 from the width of
    // 200. Two items need 60 and fit, and the content keeps the full width.
    for (const auto& c : { Case { 10, 200 - 13 }, Case { 2, 200 } })
    {
        viewportTests::Scene scene (c.numChildren, 30);
        scene.setCSS();
        EXPECT_EQ (scene.view.content.getWidth(), c.expectedWidth) << c.numChildren;
        // The content is as high as its items together, even where that is less than the frame: 60
        // with two items, not 100.
        EXPECT_EQ (scene.view.content.getHeight(), c.numChildren * 30) << c.numChildren;
    }
}

TEST (CssFlexboxViewport, MarginPlacesTheViewportAndInlineStyleStaysOnTheFrame)
{
    viewportTests::Scene scene (1, 20);
    scene.setCSS ("#list { margin: 10px; }");
    // The margin of 10 on both sides leaves 200 - 20 = 180 by 100 - 20 = 80 for the viewport
    // inside the frame.
    EXPECT_EQ (scene.view.viewport.getBounds(), juce::Rectangle<int> (10, 10, 180, 80));

    scene.view.setInlineStyle ("color: red;");
    EXPECT_EQ (scene.view.getProperties()[ComponentPropertyIds::style].toString(), "color: red;");
    // The content has an inline style of its own, which makes it a flex container that grows with
    // its items. A style set on the frame must not replace it, or the content would lose its
    // automatic height.
    EXPECT_EQ (scene.view.content.getProperties()[ComponentPropertyIds::style].toString(),
               "display: flex; width: 100%;height: auto;");
}

TEST (CssFlexboxViewport, EmptyViewportShowsItsEmptyStateAndAText)
{
    viewportTests::Scene scene (0, 20);
    // The ":empty" rule changes just the background. The white text colour still comes from the
    // basic "#list" rule.
    scene.setCSS ("#list:empty { background-color: #FF00FF00; }");

    const auto image = kobu::test::paintIntoImage (scene.root);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff00ff00);
    EXPECT_GT (kobu::test::maxBrightness (image, { 40, 40, 120, 20 }), 0.9f);   // the white text
}

// The header and the footer keep the heights from their rules, and the content grows into what is
// left: 200 - 20 - 30 = 150. Both kinds of content, the plain container and the scrolling one,
// have to end up with the same bounds.
TEST (CssHeaderContentFooter, ColumnWithGrowingContent)
{
    for (const auto useViewport : { false, true })
    {
        HeaderContentFooter frame (useViewport);
        ASSERT_TRUE (frame.setStyleSheets ("#header { height: 20px; } #footer { height: 30px; }").wasOk());
        // The body gets the sheets before the frame has a size, and setSize then brings about the
        // layout that the checks look at.
        frame.body.setCSS (frame.css);
        frame.setSize (300, 200);

        // The flag decides which class the content has, so the test reaches its bounds through a
        // cast to the common component base.
        auto* content = dynamic_cast<juce::Component*> (frame.content.get());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (frame.header.getBounds(), juce::Rectangle<int> (0, 0, 300, 20)) << useViewport;
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 20, 300, 150)) << useViewport;
        EXPECT_EQ (frame.footer.getBounds(), juce::Rectangle<int> (0, 170, 300, 30)) << useViewport;
        EXPECT_EQ (useViewport, dynamic_cast<FlexboxViewport*> (frame.content.get()) != nullptr);
    }
}

// The growth that fills the frame in the test above can be switched off by a rule for the content.
// A scrolling content must obey that rule like a plain one, despite the inline style of its inner
// container.
TEST (CssHeaderContentFooter, TheContentsRuleSizesTheContentWithOrWithoutAViewport)
{
    for (const auto useViewport : { false, true })
    {
        HeaderContentFooter frame (useViewport);
        ASSERT_TRUE (frame.setStyleSheets ("#header { height: 20px; } #footer { height: 30px; }"
                                           "#content { flex-grow: 0; height: 50px; }").wasOk());
        frame.body.setCSS (frame.css);
        frame.setSize (300, 200);

        auto* content = dynamic_cast<juce::Component*> (frame.content.get());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 20, 300, 50)) << useViewport;
        // The footer follows the content directly, at 20 + 50 = 70, and the rest of the frame
        // stays empty below it.
        EXPECT_EQ (frame.footer.getY(), 70) << useViewport;
    }
}

TEST (CssFlexboxViewport, AnswersWithTheIdAndClassesOfItsContent)
{
    FlexboxViewport view { Selector ("#list") };
    // The classes are set on the inner content, but the checks ask the outer component. The
    // selectors have to be passed through, or a rule written for the list would not match the
    // component that the page lays out.
    setComponentClasses (&view.content, { Selector (".rows"), Selector (".dark") }, false);

    EXPECT_EQ (getIdSelectorFromComponent (&view).toString(), "#list");

    juce::StringArray classes;

    for (const auto& s : getClassSelectorsFromComponent (&view))
        classes.add (s.toString());

    EXPECT_EQ (classes, juce::StringArray ({ ".rows", ".dark" }));
}

TEST (CssFlexboxViewport, IsLaidOutByTheRulesOfItsContainersElementType)
{
    // A scrolling list made for a "nav" element is a flex item of the page like any other: the
    // page sizes it by the nav rule, not by the rule for plain panels.
    RootComponent root;
    FlexboxComponent page (Selector (ElementType::Body));
    FlexboxViewport nav (Selector (SelectorType::Type, "nav"));
    FlexboxViewport list (Selector ("#list"));

    root.addAndMakeVisible (page);
    page.addFlexItem (nav);
    page.addFlexItem (list);

    root.setCSS ("body { display: flex; flex-direction: column; align-items: flex-start; }"
                 "div { width: 80px; height: 10px; } nav { width: 50px; height: 20px; }");
    page.setCSS (root.css);
    page.setBounds (0, 0, 200, 100);

    // The nav rule gives 50 by 20. The list, made from an id, counts as a "div", so it gets 80 by
    // 10 and stands below at a y of 20.
    EXPECT_EQ (nav.getBounds(), juce::Rectangle<int> (0, 0, 50, 20));
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 20, 80, 10));

    // The expected text lists the selectors in the order in which they are returned, the element
    // type first and then the id. A container made from an id is a "div" as well, while one made
    // from a type has no id to add.
    struct Case { juce::Component* component; const char* selectors; };

    FlexboxComponent body (Selector (ElementType::Body));
    FlexboxComponent header (Selector ("#header"));
    FlexboxComponent::SimpleTextDisplay text (ElementType::Headline2);

    for (const auto& c : { Case { &nav, "nav" }, Case { &list, "div #list" }, Case { &body, "body" },
                           Case { &header, "div #header" }, Case { &text, "h2" } })
    {
        juce::StringArray texts;

        for (const auto& s : getSelectorsFromComponent (c.component))
            texts.add (s.toString());

        EXPECT_EQ (texts.joinIntoString (" "), c.selectors);
    }

    // The container's own type is not written into its properties: a custom type still wins.
    EXPECT_FALSE (body.getProperties().contains (ComponentPropertyIds::customType));
    // The type is set on the inner content and read through the outer list, where it takes the
    // place of the "nav" that the list was made with.
    setCustomTypeProperty (&nav.content, Selector ("section"));
    EXPECT_EQ (getSelectorsFromComponent (&nav).getFirst().toString(), "section");
}

} // namespace kobu::simple_css::test
