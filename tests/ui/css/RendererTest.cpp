// The renderer: the pseudo-class bits of a component, the brush of a colour property, and the
// CSS box painted into an image under a root (layers, border box, pseudo-elements, path
// outlines, a background picture and the transform that the text after the box keeps).

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"
#include "support/ComponentImage.h"
#include "ui/css/Renderer.h"

namespace kobu::simple_css::test
{

namespace rendererTests
{
    /** A component that paints its CSS box and its name through a renderer. */
    struct Box : public juce::Component
    {
        // The selector is what ties this component to the "#Box" rules of the scenes; without it
        // they would not apply.
        Box()                        { setComponentSelectors (this, { "#Box" }); }

        void paint (juce::Graphics& g) override
        {
            // Without a root above it or a sheet for it the box paints nothing, and the image
            // stays transparent there.
            if (auto* root = CSSRootComponent::find (this))
                if (auto sheet = root->css.getForComponent (this))
                {
                    // The renderer lives until the end of this paint, so the box is the current
                    // target of the root's animator during both drawing calls.
                    Renderer r (this, &root->stateWatcher);
                    // The target is reported with its sheet and state before the drawing, because
                    // the shadows are drawn for targets that the state watcher knows.
                    root->stateWatcher.checkChanges ({ this }, sheet, Renderer::getPseudoClassState (this));
                    r.drawBackground (g, getLocalBounds().toFloat(), sheet);
                    // The text comes second and on the same graphics context, so it lies over the
                    // box and is drawn with the transform that drawBackground leaves there.
                    r.renderText (g, getLocalBounds().toFloat(), text, sheet);
                }
        }

        // Empty unless a test sets it, so most scenes show the box without letters of its own.
        juce::String text;
    };

    /** A root holding one box that fills it. */
    struct Scene
    {
        explicit Scene (const juce::String& css, int w = 100, int h = 60)
        {
            root.setCSS (css);
            // The root gets its size first, since the box takes its bounds from it; in the other
            // order the box would be 0 by 0.
            root.setSize (w, h);
            root.addAndMakeVisible (box);
            box.setBounds (root.getLocalBounds());
        }

        juce::Image paint()
        {
            // The first paint reports the target to the state watcher, which keeps its shadows.
            kobu::test::paintIntoImage (root);
            // This second image is the one tested, as by now the watcher knows the box.
            return kobu::test::paintIntoImage (root);
        }

        // The root is declared before the box, so the box is destroyed first and leaves a parent
        // that still exists.
        RootComponent root;
        Box box;
    };

    juce::uint32 argb (const juce::Image& i, int x, int y)  { return i.getPixelAt (x, y).getARGB(); }
} // namespace rendererTests

TEST (CssRenderer, PseudoClassBitsOfAComponent)
{
    juce::TextButton button;
    button.setClickingTogglesState (true);
    button.setToggleState (true, juce::dontSendNotification);
    button.getProperties().set ("manualPseudoState", (int) PseudoClassType::Hover);
    // 0x108 is 0x100 for the toggled button plus 0x8 for the hover state forced through the
    // property. Disabling the button below adds 0x40, which makes 0x140 without the manual bit.
    EXPECT_EQ (Renderer::getPseudoClassState (&button), 0x108);

    button.setEnabled (false);
    EXPECT_EQ (Renderer::getPseudoClassState (&button), 0x140 | 0x8);   // the manual bits stay

    button.getProperties().remove ("manualPseudoState");
    EXPECT_EQ (Renderer::getPseudoClassState (&button), 0x140);

    juce::Component c;
    c.getProperties().set ("first-child", true);
    c.getProperties().set ("last-child", true);
    // The two child positions come from properties of the component, not from its place in a
    // parent: one sets bit 0x1, the other 0x2. A null component has no bits.
    EXPECT_EQ (Renderer::getPseudoClassState (&c), 0x3);
    EXPECT_EQ (Renderer::getPseudoClassState (nullptr), 0);

    // A renderer without component and state watcher can still be made and asked; the state to
    // paint is then the one written into its field.
    Renderer r (nullptr, nullptr);
    r.pseudoClassState = 0x200;
    EXPECT_EQ (r.getStateToPaint(), 0x200);
}

TEST (CssRenderer, ATargetIsInstalledOnTheNearestRootWhileItsRendererLives)
{
    // Transition lookups while painting find the painted target: the renderer writes it into the
    // animator of the nearest root (the component itself when it is a root), and nested
    // renderers give the previous target back in reverse order.
    RootComponent outer, inner;
    // "loose" is never added to a parent, so no root can be found above it.
    juce::Component child, loose;
    outer.addAndMakeVisible (child);
    outer.addAndMakeVisible (inner);

    // The target is read as a pair of component and part index, so a single comparison checks
    // both. An index of -1 stands for the component as a whole.
    auto currentOf = [] (const RootComponent& r) { return std::pair (r.animator.currentTarget.component.get(), r.animator.currentTarget.subComponentIndex); };
    using Target = std::pair<juce::Component*, int>;
    const Target none { nullptr, -1 };

    {
        Renderer onRoot (&outer, &outer.stateWatcher);
        EXPECT_EQ (currentOf (outer), Target (&outer, -1));

        {
            // The third argument is the part index that turns up in the animator. The child is no
            // root, so the target goes to the root above it, in place of the outer root's own.
            Renderer onPart (&child, &outer.stateWatcher, 2);
            EXPECT_EQ (currentOf (outer), Target (&child, 2));

            Renderer onInnerRoot (&inner, &inner.stateWatcher);
            EXPECT_EQ (currentOf (inner), Target (&inner, -1)) << "a root takes the target on its own animator";
            EXPECT_EQ (currentOf (outer), Target (&child, 2));
        }

        // Leaving the block destroys onInnerRoot first and onPart second. Each puts back what it
        // found: the inner animator had no target, the outer one had the outer root with -1.
        EXPECT_EQ (currentOf (inner), none);
        EXPECT_EQ (currentOf (outer), Target (&outer, -1));

        // Without a root above it, or without a component, a renderer installs nothing.
        Renderer withoutRoot (&loose, nullptr);
        // These two are still alive at the check below and are destroyed before onRoot, so neither
        // their making nor their end may touch the outer target.
        Renderer withoutComponent (nullptr, nullptr);
        EXPECT_EQ (currentOf (outer), Target (&outer, -1));
    }

    EXPECT_EQ (currentOf (outer), none);
}

TEST (CssRenderer, BrushTakesTheSheetsOpacity)
{
    const auto sheet = buildFirstSheet ("p { background-color: #FF00FF00; opacity: 0.5; }");
    // The image starts out transparent, so the alpha read back is that of the brush alone.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    Renderer::setCurrentBrush (g, sheet, { 0, 0, 4, 4 }, { "background-color", PseudoState (0) }, juce::Colour());
    g.fillAll();
    // The colour itself is opaque, so the alpha comes from the opacity: 255 * 0.5 = 127.5, rounded
    // to 128.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 128);
}

TEST (CssRenderer, BoxLayersInOrder)
{
    // The numbers along the row y = 30: the margin puts the box at x = 10 to 90, and the 4 pixel
    // border covers 10 to 14. The shadow reaches 6 pixels further out, to x = 4, so pixel 6 is
    // green and pixel 2 is still empty. The shadow is opaque, too, so a blue centre means that the
    // background was painted over it.
    rendererTests::Scene scene ("#Box { background-color: #FF0000FF; border-width: 4px; border-color: #FFFF0000;"
                                "  margin: 10px; box-shadow: 0px 0px 0px 6px #FF00FF00; }");
    const auto image = scene.paint();

    EXPECT_EQ (rendererTests::argb (image, 50, 30), 0xff0000ff);   // background
    EXPECT_EQ (rendererTests::argb (image, 11, 30), 0xffff0000);   // border stroke inside the margin box
    EXPECT_EQ (rendererTests::argb (image, 6, 30), 0xff00ff00);    // the spread drop shadow in the margin
    EXPECT_EQ (image.getPixelAt (2, 30).getAlpha(), 0);
}

TEST (CssRenderer, BorderBoxInsetsTheFillAndKeepsTheStroke)
{
    {
        rendererTests::Scene scene ("#Box { background-color: #FF0000FF; border-width: 4px; border-color: #FFFF0000;"
                                    "  box-sizing: border-box; }", 6, 20);
        // The path runs 2 pixels inside each edge, from x = 2 to 4, and a 4 pixel stroke on it
        // reaches from 0 to 6. Pixel 3 is therefore red although the fill has no width left.
        const auto image = scene.paint();
        // 6 - 8 leaves no fill; the stroke (6 - 4 = 2 wide path) still paints.
        EXPECT_EQ (image.getPixelAt (3, 10).getRed(), 255);
        EXPECT_EQ (image.getPixelAt (3, 10).getBlue(), 0);
    }

    {
        // The border has an alpha of 0x80, so a fill running beneath it would shine through as
        // blue at x = 1. With an opaque border this mistake would not be visible.
        rendererTests::Scene scene ("#Box { background-color: #FF0000FF; border-width: 4px; border-color: #80FF0000;"
                                    "  box-sizing: border-box; }");
        const auto image = scene.paint();
        // The half-transparent border lies on nothing: the fill starts 4 pixels inside.
        EXPECT_EQ (image.getPixelAt (1, 30).getBlue(), 0);
        EXPECT_EQ (rendererTests::argb (image, 50, 30), 0xff0000ff);
    }
}

TEST (CssRenderer, DisplayNoneHidesTheElementAndItsPseudoElements)
{
    // The ::before rule has a width and a colour and no display of its own, so it would leave blue
    // pixels if the box alone were hidden.
    rendererTests::Scene scene ("#Box { background-color: red; display: none; }"
                                "#Box::before { content: ''; width: 10px; background-color: blue; }");
    EXPECT_FALSE (kobu::test::isPaintedIn (scene.paint()));
}

TEST (CssRenderer, PseudoElementsAreBoxesBesideTheText)
{
    rendererTests::Scene scene ("#Box { background-color: #FFFFFFFF; }"
                                "#Box::before { content: ''; width: 10px; background-color: #FF0000FF; }"
                                "#Box::after { content: ''; width: 20px; background-color: #FFFF0000; }");
    // The ::before takes x = 0 to 10 and the ::after x = 80 to 100, so the three pixels lie in the
    // left box, the right box and the free middle.
    const auto image = scene.paint();
    EXPECT_EQ (rendererTests::argb (image, 5, 30), 0xff0000ff);
    EXPECT_EQ (rendererTests::argb (image, 90, 30), 0xffff0000);
    EXPECT_EQ (rendererTests::argb (image, 50, 30), 0xffffffff);
}

TEST (CssRenderer, AnAbsolutePseudoElementIsPlacedInTheWholeBoxWithOrWithoutATransition)
{
    // An absolute ::before lies in the box before the margin and leaves the rest to the
    // ::after; a transition of the rule's values changes neither.
    for (const auto* transition : { "", " transition: 0.3s;", " transition: all 1s ease-in;" })
    {
        rendererTests::Scene scene (juce::String ("#Box { margin: 10px; background-color: #FFFFFFFF; }"
                                                  "#Box::before { content: ''; position: absolute; left: 0px; width: 10px;"
                                                  "  height: 100%; background-color: #FF0000FF;") + transition + " }"
                                    "#Box::after { content: ''; width: 20px; background-color: #FFFF0000; }");
        // The box is 100 by 60 and its margin leaves x = 10 to 90 and y = 10 to 50. Pixels (5, 5)
        // and (5, 55) lie in that margin, so they are blue only if the ::before is placed in the
        // whole box. Pixel 15 would be blue if the ::before took the first 10 pixels inside the
        // margin instead. The ::after fills x = 70 to 90, so pixel 80 is red.
        const auto image = scene.paint();
        EXPECT_EQ (rendererTests::argb (image, 5, 5), 0xff0000ff) << transition;
        EXPECT_EQ (rendererTests::argb (image, 5, 55), 0xff0000ff) << transition;
        EXPECT_EQ (rendererTests::argb (image, 15, 30), 0xffffffff) << transition;
        EXPECT_EQ (rendererTests::argb (image, 80, 30), 0xffff0000) << transition;
    }
}

TEST (CssRenderer, AColourMixedInTheBackgroundShorthandIsPainted)
{
    // The factor is the share of the second colour: 40% red leaves 0.6 for blue.
    const auto mixed = juce::Colours::red.interpolatedWith (juce::Colours::blue, 0.6f).getARGB();

    struct Case { const char* css; juce::uint32 centre; };

    // The shorthand and background-color must give the same mixed colour. Without a percentage the
    // expected centre is the second colour.
    const Case cases[] = {
        { "#Box { background: color-mix(in srgb, red 40%, blue); }", mixed },
        { "#Box { background: color-mix(in srgb, red, blue); }", 0xff0000ff },
        { "#Box { background-color: color-mix(in srgb, red 40%, blue); }", mixed },
    };

    for (const auto& c : cases)
    {
        rendererTests::Scene scene (c.css);
        EXPECT_EQ (rendererTests::argb (scene.paint(), 50, 30), c.centre) << c.css;
    }
}

TEST (CssRenderer, AVariableInTheBackgroundOrBorderShorthandIsItsColour)
{
    struct Case { const char* css; juce::uint32 centre; juce::uint32 edge; };

    // The edge pixel at x = 1 lies inside a 4 pixel border; the first case has no border, so the
    // fill reaches the edge. In the third case the variable brings the colour alone and
    // border-width adds the width, and in the fourth the variable is the width.
    const Case cases[] = {
        { "#Box { --fill: #FF0000FF; background: var(--fill); }", 0xff0000ff, 0xff0000ff },
        { "#Box { --line: #FFFF0000; background-color: #FF0000FF; border: 4px solid var(--line); }", 0xff0000ff, 0xffff0000 },
        { "#Box { --line: #FFFF0000; background-color: #FF0000FF; border: var(--line); border-width: 4px; }", 0xff0000ff, 0xffff0000 },
        { "#Box { --w: 4px; background-color: #FF0000FF; border-width: var(--w); border-color: #FFFF0000; }", 0xff0000ff, 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        rendererTests::Scene scene (c.css);
        const auto image = scene.paint();
        EXPECT_EQ (rendererTests::argb (image, 50, 30), c.centre) << c.css;
        EXPECT_EQ (rendererTests::argb (image, 1, 30), c.edge) << c.css;
    }
}

TEST (CssRenderer, ShadowsOfATargetThatWasNeverReportedAreNotDrawn)
{
    // This test uses a plain component and calls the renderer directly, since Box would report
    // itself to the watcher in its paint().
    RootComponent root;
    const auto sheet = buildFirstSheet ("p { box-shadow: 0px 0px 0px 6px #FF00FF00; }");
    juce::Component c;
    root.addAndMakeVisible (c);

    juce::Image image (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (image);
    Renderer r (&c, &root.stateWatcher);
    // The area leaves 10 pixels free on each side, so a shadow of 6 pixels would show from x = 4
    // to 56. The sheet holds nothing but the shadow, so one painted pixel is enough to fail.
    r.drawBackground (g, { 10, 10, 40, 40 }, sheet);
    EXPECT_FALSE (kobu::test::isPaintedIn (image));
}


TEST (CssRenderer, APseudoElementsTextIsTheOneOfTheDefaultStateAndItsBoxTheOneOfTheState)
{
    // White letters over a black box; the ::before box on the left is blue where it is drawn.
    const auto countIn = [] (const juce::Image& image, std::function<bool (juce::Colour)> test)
    {
        // Only columns 0 to 49 are counted, the width of the ::before box; the rest of the 100
        // pixel image is the plain black box.
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < 50; ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;

        return n;
    };

    // Red tells the letters from everything else, as black and blue have none; the threshold of
    // 100 also accepts softened edges of a letter. The box test needs low red besides high blue,
    // because white letters are full of blue, too.
    const auto isLetter = [] (juce::Colour c) { return c.getRed() > 100; };
    const auto isBox = [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 50; };

    struct Case { const char* rules; bool letters, box; };

    const Case cases[] = {
        // A text given only for :hover is not drawn, although the box is hovered.
        { "#Box::before { content: ''; width: 50px; background-color: #FF0000FF; color: #FFFFFFFF; font-size: 40px; }"
          "#Box::before:hover { content: 'WWWW'; }", false, true },
        // Hidden only while hovered: the box goes, the text of the default state stays.
        { "#Box::before { content: 'WWWW'; width: 50px; background-color: #FF0000FF; color: #FFFFFFFF; font-size: 40px; }"
          "#Box::before:hover { display: none; }", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rules);
        rendererTests::Scene scene (juce::String ("#Box { background-color: #FF000000; }") + c.rules);
        // The property forces the hover state without a mouse. It has to be set before
        // scene.paint(), as the box reads its state in each paint.
        scene.box.getProperties().set ("manualPseudoState", (int) PseudoClassType::Hover);
        const auto image = scene.paint();

        EXPECT_EQ (countIn (image, isLetter) > 0, c.letters);
        EXPECT_EQ (countIn (image, isBox) > 0, c.box);
    }
}

TEST (CssRenderer, AnOutlineFromPathDataAndAnInsetShadowOnABorderBox)
{
    // A triangle over the upper left half, as path data: the box is that shape, filled.
    juce::Path triangle;
    // The corners match the 100 by 60 of the scene. The slanted edge runs from (100, 0) to (0,
    // 60), so a point is inside while x / 100 + y / 60 is below 1: about 0.13 for (5, 5) and 1.87
    // for (95, 55).
    triangle.startNewSubPath (0.0f, 0.0f);
    triangle.lineTo (100.0f, 0.0f);
    triangle.lineTo (0.0f, 60.0f);
    triangle.closeSubPath();

    juce::MemoryOutputStream data;
    triangle.writePathToStream (data);

    {
        // toBase64Encoding writes JUCE's own form, with the size and a dot in front, so the output
        // of a standard base64 encoder could not stand in for it here.
        rendererTests::Scene scene ("#Box { background-image: '" + data.getMemoryBlock().toBase64Encoding()
                                    + "'; background-color: #FFFF0000; }");
        const auto image = scene.paint();
        EXPECT_EQ (rendererTests::argb (image, 5, 5), 0xffff0000);
        EXPECT_EQ (image.getPixelAt (95, 55).getAlpha(), 0) << "outside the shape";
    }

    {
        // The fill starts 4 pixels in; the inset shadow lies along the box's own edge.
        rendererTests::Scene scene ("#Box { box-sizing: border-box; border-width: 4px; background-color: #FF0000FF;"
                                    "  box-shadow: inset 0px 0px 0px 3px #FF00FF00; }");
        // The shadow covers x = 0 to 3 and the fill starts at 4, so pixel 1 shows the shadow alone
        // and pixel 5 the fill without shadow.
        const auto image = scene.paint();
        EXPECT_EQ (rendererTests::argb (image, 1, 30), 0xff00ff00);
        EXPECT_EQ (rendererTests::argb (image, 5, 30), 0xff0000ff);
    }
}

TEST (CssRenderer, ABackgroundPictureTakesThePlaceOfTheBackgroundColour)
{
    // "clear.png" is a picture without a painted pixel, every other URL a blue one.
    struct Root : public RootComponent
    {
        // The pictures are made in memory here, so the test needs no file and no network. The
        // caller owns the provider.
        std::unique_ptr<StyleSheet::Collection::DataProvider> createDataProvider() override
        {
            struct Provider : public StyleSheet::Collection::DataProvider
            {
                // The style sheet of this test names no font and no import, so empty answers will
                // do for both.
                juce::Font loadFont (const juce::String&, const juce::String&) override  { return {}; }
                juce::String importStyleSheet (const juce::String&) override                 { return {}; }

                juce::Image loadImage (const juce::String& url) override
                {
                    // The last argument clears the image, so "clear.png" is returned fully
                    // transparent.
                    juce::Image i (juce::Image::ARGB, 10, 10, true);

                    if (url != "clear.png")
                        i.clear (i.getBounds(), juce::Colour (0xff0000ff));

                    return i;
                }
            };

            return std::make_unique<Provider>();
        }
    };

    struct Case { const char* url; juce::uint32 centre; };

    // For the clear picture the expected pixel is empty, not red: the background colour is neither
    // painted beneath a picture nor used where the picture has nothing to show.
    for (const auto& c : { Case { "clear.png", 0x00000000 }, Case { "blue.png", 0xff0000ff } })
    {
        SCOPED_TRACE (c.url);
        // Scene holds a plain RootComponent, so its set-up is repeated here with the root that
        // brings its own pictures.
        Root root;
        // The 10 by 10 picture is stretched over the whole box, so the centre and the pixel near
        // the corner must both show it.
        root.setCSS (juce::String ("#Box { background-image: url('") + c.url + "'); background-size: 100% 100%;"
                     "  background-color: #FFFF0000; }");
        root.setSize (100, 60);
        rendererTests::Box box;
        root.addAndMakeVisible (box);
        box.setBounds (root.getLocalBounds());

        // One paint is enough here, as no shadow is involved.
        const auto image = kobu::test::paintIntoImage (root);
        EXPECT_EQ (rendererTests::argb (image, 50, 30), c.centre);
        EXPECT_EQ (rendererTests::argb (image, 2, 2), c.centre);
    }
}

TEST (CssRenderer, TheElementsTransformStaysOnTheContextForItsText)
{
    const auto letterPixels = [] (const char* css)
    {
        // Neither style sheet has a background, so each pixel counted belongs to the letter.
        rendererTests::Scene scene (css);
        scene.box.text = "I";
        const auto image = scene.paint();
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        return n;
    };

    const auto plain = letterPixels ("#Box { color: #FFFFFFFF; font-size: 12px; }");
    const auto scaled = letterPixels ("#Box { transform: scale(200%); color: #FFFFFFFF; font-size: 12px; }");
    // With a count of 0 the comparison below would also hold for any scaled letter, so the plain
    // text must be visible first.
    ASSERT_GT (plain, 0);
    // Twice the width and height is about four times the area. The bound of one and a half, for
    // example more than 30 for a plain count of 20, leaves room for soft edges that the alpha
    // threshold drops.
    EXPECT_GT (scaled, plain * 3 / 2) << "the text after the box is drawn twice as large";
}

} // namespace kobu::simple_css::test
