/*
 * Checks what a BorderPanel paints and what it tells its parent about the pixels it covers. A
 * panel shows its own colours and border, a style-sheet rule, or the draw actions of a handler
 * when it uses a paint routine; actions reach the panel through addDrawAction followed by flush.
 * For the parent, prepareOpaquelyPaintedArea reports the covered pixels and holds on to the list
 * it looked at, until the next paint uses it or it is dropped. The tests read back recorded fills
 * or single pixels, and one compares with stored reference images.
 */
#include "scripting/graphics/DrawActionTestHelpers.h"
#include "scripting/graphics/ScriptedDrawActions.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "scripting/components/ui/BorderPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kobu::test
{

TEST (BorderPanel, TheFillAndOutlineAreInsetByHalfTheBorderAndAPopupByTwelveMorePixels)
{
    // The inset is half the border, plus 12 for a pop-up: a border of 4 gives 4 / 2 + 12 = 14 on
    // each side, so 100 x 50 becomes 72 x 22. A pop-up 20 wide would get 20 - 24 = -4, which is
    // held at 0 while the position stays at 12.
    const struct { const char* what; float border; bool popup; int width, height; juce::Rectangle<float> area; } cases[] = {
        { "no border: the whole panel", 0.0f, false, 100, 50, { 0.0f, 0.0f, 100.0f, 50.0f } },
        { "a border of 4", 4.0f, false, 100, 50, { 2.0f, 2.0f, 96.0f, 46.0f } },
        { "a pop-up without a border", 0.0f, true, 100, 50, { 12.0f, 12.0f, 76.0f, 26.0f } },
        { "a pop-up with a border of 4", 4.0f, true, 100, 50, { 14.0f, 14.0f, 72.0f, 22.0f } },
        { "a pop-up smaller than its inset", 0.0f, true, 20, 50, { 12.0f, 12.0f, 0.0f, 26.0f } },
    };

    const juce::Colour fill (0xff112233), edge (0xffff0000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BorderPanel panel;
        panel.setBorder (c.border, 0.0f);
        panel.setIsPopupPanel (c.popup);
        panel.setColours (fill, fill, edge);
        panel.setSize (c.width, c.height);
        EXPECT_EQ (panel.getBorderArea(), c.area);

        RecordingGraphics recording (c.width, c.height);
        panel.paint (recording.get());
        const auto& fills = recording.getFills();
        // Looked up by colour and not by position, so other fills the panel may make do not
        // matter.
        const auto filled = std::find_if (fills.begin(), fills.end(), [&] (const RecordedFill& f) { return f.getFirstColour() == fill; });

        // An empty area is not filled; a border of 0 draws no outline.
        if (c.area.isEmpty())
        {
            EXPECT_TRUE (filled == fills.end());
        }
        else
        {
            ASSERT_TRUE (filled != fills.end());
            EXPECT_EQ (filled->bounds, c.area);
        }

        EXPECT_EQ (recording.usedColour (edge), c.border > 0.0f);
    }
}

TEST (BorderPanel, APopupsCloseButtonSitsTopRightAndShowsACross)
{
    BorderPanel popup;
    popup.setBorder (0.0f, 0.0f);
    popup.setIsPopupPanel (true);
    popup.setSize (100, 50);
    EXPECT_TRUE (popup.getCloseButton().isVisible());
    // The button is 24 x 24 against the top right corner: 100 - 24 = 76.
    EXPECT_EQ (popup.getCloseButton().getBounds(), juce::Rectangle<int> (76, 0, 24, 24));

    // The button shows the cross in its circle (given when the panel became a pop-up).
    const auto cross = popup.getCloseButton().getNormalImage();
    ASSERT_TRUE (cross.isValid());
    // The image has twice the button's size in each direction.
    EXPECT_EQ (cross.getBounds(), juce::Rectangle<int> (0, 0, 48, 48));
    EXPECT_TRUE (isPaintedIn (paintIntoImage (popup.getCloseButton())));
    // JUCE compares images by their shared pixel data and not pixel by pixel, so both states must
    // hold the same image; the overlay alone marks the mouse.
    EXPECT_EQ (popup.getCloseButton().getNormalImage(), popup.getCloseButton().getOverImage());

    // The icon at full opacity under a white overlay of alpha 0x0d, and 0x1a under the mouse.
    struct OverlayRecorder : public juce::LookAndFeel_V4
    {
        // Stands in for the drawing and notes the values the button passes, so the checks need no
        // blended pixels. Nothing is drawn into the image used below.
        void drawImageButton (juce::Graphics&, juce::Image*, int, int, int, int, const juce::Colour& overlay,
                              float opacity, juce::ImageButton&) override
        {
            overlays.push_back (overlay);
            opacities.push_back (opacity);
        }

        std::vector<juce::Colour> overlays;
        std::vector<float> opacities;
    } recorder;

    popup.getCloseButton().setLookAndFeel (&recorder);
    juce::Image shown (juce::Image::ARGB, 24, 24, true);

    // The states are painted in this order, and the recorded lists are compared in the same order:
    // normal first, then under the mouse.
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver })
    {
        popup.getCloseButton().setState (state);
        juce::Graphics g (shown);
        popup.getCloseButton().paintEntireComponent (g, true);
    }

    popup.getCloseButton().setState (juce::Button::buttonNormal);

    // The recorder is declared after the panel and so destroyed before it; the button must let go
    // of it first.
    popup.getCloseButton().setLookAndFeel (nullptr);
    EXPECT_EQ (recorder.overlays, std::vector<juce::Colour> ({ juce::Colour (0x0dffffff), juce::Colour (0x1affffff) }));
    EXPECT_EQ (recorder.opacities, std::vector<float> ({ 1.0f, 1.0f }));

    int closes = 0;
    popup.onClose = [&] { ++closes; };
    // triggerClick only posts a message, so the callback comes once the message loop runs.
    popup.getCloseButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the close button to call back", [&] { return closes == 1; }));
}

TEST (BorderPanel, AFillInTwoTransparentColoursIsLeftOutAndTheBorderStillDrawn)
{
    const juce::Colour clear (0x00ff0000), red (0xffff0000), edge (0xff00ff00);

    // Alpha alone decides: the fill is left out when both colours have alpha 0, whatever their
    // red, green and blue. One visible end of the gradient, or an alpha of just 1, is enough to
    // have it drawn.
    const struct { const char* what; juce::Colour first, second; float border; bool filled; } cases[] = {
        { "both transparent, no border", clear, juce::Colour (0x00000000), 0.0f, false },
        { "both transparent, a border", clear, clear, 2.0f, false },
        { "a gradient from transparent", clear, red, 0.0f, true },
        { "a gradient into transparent", red, clear, 0.0f, true },
        { "nearly transparent", juce::Colour (0x01ff0000), juce::Colour (0x01ff0000), 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BorderPanel panel;
        panel.setColours (c.first, c.second, edge);
        panel.setBorder (c.border, 4.0f);
        panel.setSize (60, 40);

        // Over an opaque background: what the panel leaves shows through unchanged.
        RecordingGraphics recording (60, 40);
        recording.get().fillAll (juce::Colour (0xff204060));
        // The backdrop is itself a recorded fill and not in the border's colour, so it would pass
        // for the panel's background; only the fills after this count are examined.
        const auto fillsBefore = recording.getFills().size();
        panel.paint (recording.get());

        const auto& fills = recording.getFills();
        const auto painted = std::vector<RecordedFill> (fills.begin() + (std::ptrdiff_t) fillsBefore, fills.end());
        // Anything not in the border's colour counts as background. That also catches a gradient
        // that starts transparent, whose first colour is the clear one.
        const bool hasBackground = std::any_of (painted.begin(), painted.end(), [&] (const RecordedFill& f)
                                                { return f.getFirstColour() != edge; });
        EXPECT_EQ (hasBackground, c.filled);
        EXPECT_EQ (std::any_of (painted.begin(), painted.end(), [&] (const RecordedFill& f) { return f.getFirstColour() == edge; }),
                   c.border > 0.0f);

        if (! c.filled)
        {
            // The centre is far from the border of 2, so it must still show the backdrop.
            EXPECT_EQ (recording.getImage().getPixelAt (30, 20).getARGB(), 0xff204060u);
        }
    }
}

/** A style-sheet interface whose look-and-feel may be the style-sheet one. */
struct BorderPanelStyleRoot : public juce::Component,
                              public simple_css::CSSRootComponent
{
    // The look-and-feel is a member and is destroyed before the Component base, so the component
    // has to drop its pointer here, while both still exist.
    ~BorderPanelStyleRoot() override    { setLookAndFeel (nullptr); }

    simple_css::StyleSheetLookAndFeel laf { *this };
};

TEST (BorderPanel, AStyleSheetRulePaintsThePanelUnderTheStyleSheetLookAndFeel)
{
    // Red comes from the sheet and green from the panel's own colours. The sheet wins only with a
    // rule that matches the panel and with the style-sheet look-and-feel in use; lacking either,
    // the panel paints itself plainly.
    const struct { const char* css; bool useSheetLaf; juce::uint32 expected; } cases[] = {
        { "div { background-color: #FF0000; }", true, 0xffff0000 },
        { "div { background-color: #FF0000; }", false, 0xff00ff00 },     // another look-and-feel: plain
        { "button { background-color: #FF0000; }", true, 0xff00ff00 },  // no rule for the panel
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.css + std::string (c.useSheetLaf ? " (style-sheet look-and-feel)" : ""));
        BorderPanelStyleRoot root;
        root.setSize (200, 100);

        if (c.useSheetLaf)
            root.setLookAndFeel (&root.laf);

        ASSERT_TRUE (root.setStyleSheets (juce::String (c.css)).wasOk());

        BorderPanel panel;
        panel.setBorder (0.0f, 0.0f);
        panel.setColours (juce::Colour (0xff00ff00), juce::Colour (0xff00ff00), juce::Colour (0xff000000));
        // The panel has no look-and-feel of its own and finds the root's through its parent, so it
        // must be added before it is painted.
        root.addAndMakeVisible (panel);
        panel.setBounds (10, 10, 100, 50);

        const auto image = paintIntoImage (panel);
        EXPECT_EQ (image.getPixelAt (50, 25).getARGB(), c.expected);
    }
}

TEST (BorderPanel, PaintsWhatItsHandlerPublishedAndRepaintsOnAFlush)
{
    DrawActions::Handler handler;
    // Held by pointer so that the panel can be destroyed while the handler lives on.
    auto panel = std::make_unique<BorderPanel> (&handler);
    // Without this the panel would ignore the handler's list and show its black fill.
    panel->setUsesPaintRoutine (true);
    panel->setColours (juce::Colours::black, juce::Colours::black, juce::Colours::black);
    panel->setSize (40, 40);

    handler.addDrawAction (new FillRectAction ({ 10.0f, 10.0f, 20.0f, 20.0f }, juce::Colours::red));
    // An added action is not visible yet; flush is what publishes the list to the panel.
    EXPECT_NE (paintIntoImage (*panel).getPixelAt (20, 20), juce::Colours::red);

    handler.flush();
    EXPECT_EQ (paintIntoImage (*panel).getPixelAt (20, 20), juce::Colours::red);

    // Either side may go first: the panel's entries are weak.
    panel = nullptr;
    // A flush with the panel gone must not reach it, and it leaves no listener registered.
    handler.flush();
    dispatchPendingMessages();
    EXPECT_EQ (handler.getNumListeners(), 0);
}

TEST (BorderPanel, APanelWithAPaintRoutinePaintsTheRoutineAloneAndAnOpaqueOneOnBlack)
{
    // The routine fills the left half; its colours and its style sheet would fill the rest.
    const juce::Colour routine (0xfff0c040), background (0xff00ff00), edge (0xff0000ff), sheet (0xffff0000);

    // The three colours belong to the pixels at x = 25, 75 and 97. The routine fills x = 0 to 50,
    // so the first lies in it and the second beside it; the border of 4 takes up x = 96 to 100 and
    // holds the third. A value of 0 means that nothing was painted there.
    const struct { const char* what; bool paintRoutine, opaque, styleSheet;
                   juce::uint32 left, right, edgePixel; } cases[] = {
        { "a routine: its actions alone",                 true,  false, false, routine.getARGB(), 0x00000000, 0x00000000 },
        { "a routine on an opaque panel: black first",    true,  true,  false, routine.getARGB(), 0xff000000, 0xff000000 },
        { "a routine under a style sheet: no sheet",      true,  false, true,  routine.getARGB(), 0x00000000, 0x00000000 },
        { "no routine: the colours and the border",       false, false, false, background.getARGB(), background.getARGB(), edge.getARGB() },
        { "no routine, a style sheet: the sheet alone",   false, false, true,  sheet.getARGB(), sheet.getARGB(), sheet.getARGB() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BorderPanelStyleRoot root;
        root.setSize (200, 100);

        if (c.styleSheet)
        {
            root.setLookAndFeel (&root.laf);
            ASSERT_TRUE (root.setStyleSheets (juce::String ("div { background-color: #FF0000; }")).wasOk());
        }

        DrawActions::Handler handler;
        handler.addDrawAction (new FillRectAction ({ 0.0f, 0.0f, 50.0f, 50.0f }, routine));
        // Published before the panel exists, so the panel has to pick up the handler's current
        // list and cannot rely on being told of a flush.
        handler.flush();

        BorderPanel panel (&handler);
        panel.setUsesPaintRoutine (c.paintRoutine);
        panel.setOpaque (c.opaque);
        panel.setBorder (4.0f, 0.0f);
        panel.setColours (background, background, edge);
        root.addAndMakeVisible (panel);
        panel.setBounds (10, 10, 100, 50);

        // Painted into a transparent image: what the panel leaves stays transparent.
        juce::Image image (juce::Image::ARGB, 100, 50, true);

        {
            juce::Graphics g (image);
            // paint is called directly, so the image holds the panel's own drawing and nothing
            // from the root.
            panel.paint (g);
        }

        EXPECT_EQ (image.getPixelAt (25, 25).getARGB(), c.left);
        EXPECT_EQ (image.getPixelAt (75, 25).getARGB(), c.right);
        EXPECT_EQ (image.getPixelAt (97, 25).getARGB(), c.edgePixel) << "a pixel of the border";
    }
}

TEST (BorderPanel, WithoutARoutineTheListIsNotReplayedAndAnOpaquePanelWithOneCoversItself)
{
    DrawActions::Handler handler;
    handler.addDrawAction (new ScriptedDrawActions::fillAll (juce::Colours::red));
    handler.flush();

    BorderPanel panel (&handler);
    // With see-through colours and no border, any pixel painted below can come only from the
    // handler's list.
    panel.setColours (juce::Colours::transparentBlack, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
    panel.setBorder (0.0f, 0.0f);
    panel.setSize (40, 40);

    // Without a routine the list is neither replayed nor offered to the parent as covered.
    EXPECT_EQ (paintIntoImage (panel).getPixelAt (20, 20).getAlpha(), 0);
    // Reporting the red fill as covering here would make the parent leave out its background under
    // a panel that paints nothing.
    EXPECT_TRUE (panel.prepareOpaquelyPaintedArea().isEmpty());

    panel.setUsesPaintRoutine (true);
    EXPECT_EQ (paintIntoImage (panel).getPixelAt (20, 20), juce::Colours::red);
    EXPECT_EQ (panel.prepareOpaquelyPaintedArea().getBounds(), juce::Rectangle<int> (40, 40));
    // Preparing keeps the list for the next paint. It is dropped after each look, so that a later
    // step does not work with an old list.
    panel.dropPreparedSnapshot();

    // An opaque panel covers itself whatever the routine draws.
    handler.addDrawAction (new FillRectAction ({ 0.0f, 0.0f, 10.0f, 10.0f }, juce::Colour (0x80ff0000)));
    handler.flush();
    // The flush has replaced the red fill and not added to it; what remains is a small
    // half-transparent rectangle, which covers no pixel fully.
    EXPECT_TRUE (panel.prepareOpaquelyPaintedArea().isEmpty());
    panel.dropPreparedSnapshot();
    panel.setOpaque (true);
    // An opaque panel with a routine paints black first, so its whole area is covered even under
    // the half-transparent rectangle.
    EXPECT_EQ (panel.prepareOpaquelyPaintedArea().getBounds(), juce::Rectangle<int> (40, 40));
    panel.dropPreparedSnapshot();
}

TEST (BorderPanelImages, BorderAndGradient)
{
    DrawActions::Handler handler;
    BorderPanel panel (&handler);
    panel.setColours (juce::Colour (0xff3a6ea5), juce::Colour (0xff101828), juce::Colour (0xffe0e0e0));
    panel.setBorder (4.0f, 8.0f);
    panel.setSize (120, 60);

    // A panel without a paint routine shows its colours and border, not its handler's list.
    handler.addDrawAction (new FillRectAction ({ 20.0f, 20.0f, 30.0f, 20.0f }, juce::Colour (0xffffc040)));
    handler.flush();

    // The handler's list is published by now, so a panel that replayed it would show the rectangle
    // in the middle and differ from the reference.
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "borderpanel-gradient");
}


//==============================================================================
namespace
{
    /** A parent that fills its background below its panels, leaving out what they cover
        opaquely when asked to.
    */
    struct BackdropBelowPanels : public juce::Component
    {
        explicit BackdropBelowPanels (bool shouldLeaveOutCoveredPixels) : leaveOut (shouldLeaveOutCoveredPixels) {}

        void paint (juce::Graphics& g) override
        {
            // Taking the covered areas out of the clip region first makes the fillAll below skip
            // exactly those pixels. It also prepares the panels, so that they paint the lists this
            // decision was based on.
            if (leaveOut)
                BorderPanel::excludeOpaquelyPaintedAreas (g, *this);

            g.fillAll (juce::Colour (0xffff2000));
        }

        // Runs after the children have painted, when the prepared lists have served their purpose.
        // Dropping them here keeps a panel that was not painted this time from showing an old list
        // later.
        void paintOverChildren (juce::Graphics&) override    { BorderPanel::dropPreparedSnapshots (*this); }

        bool leaveOut;
    };

    using ActionList = std::vector<DrawActions::ActionBase*>;

    struct PanelCase
    {
        const char* what;
        // A function and not a list, because every call of paintBackdrop gives the actions to a
        // new handler; each picture needs freshly made ones.
        std::function<ActionList()> actions;
        bool covers;            // whether the recording is known to cover some pixels opaquely
        bool transformed = false;
    };

    namespace Steps = ScriptedDrawActions;

    /** The parent with one panel at an odd position, painted into an image. */
    juce::Image paintBackdrop (const PanelCase& c, bool leaveOut, juce::RectangleList<int>* coveredByPanel = nullptr)
    {
        DrawActions::Handler handler;

        for (auto* a : c.actions())
            handler.addDrawAction (a);

        handler.flush();

        // The handler and the parent are declared before the panel, so the panel is destroyed
        // first and never outlives either.
        BackdropBelowPanels parent (leaveOut);
        parent.setSize (90, 70);

        BorderPanel panel (&handler);
        panel.setUsesPaintRoutine (true);
        panel.setColours (juce::Colours::transparentBlack, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
        panel.setBorder (0.0f, 0.0f);
        // The offset of 7, 5 makes a mix-up of panel and parent coordinates visible as wrong
        // pixels, which a panel at 0, 0 would hide.
        panel.setBounds (7, 5, 61, 43);

        if (c.transformed)
            panel.setTransform (juce::AffineTransform::translation (0.5f, 0.0f));

        parent.addAndMakeVisible (panel);

        if (coveredByPanel != nullptr)
        {
            *coveredByPanel = panel.prepareOpaquelyPaintedArea();
            // The look for the test's own use is ended here; the parent makes its own when it
            // paints.
            panel.dropPreparedSnapshot();
        }

        return paintIntoImage (parent);
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Walks the size of the first image, so both must be equally large, as the two pictures of
        // one case are. It stops at the first difference, since one message with its place and
        // colours says enough.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << a.getPixelAt (x, y).toDisplayString (true)
                                  << " instead of " << b.getPixelAt (x, y).toDisplayString (true);
                    return false;
                }

        return true;
    }
} // namespace

TEST (BorderPanel, APanelsOpaqueFirstFillLetsItsParentLeaveOutTheBackgroundAndNoPixelChanges)
{
    const juce::Colour panelColour (0xff2e3e4e), seeThrough (0x802e3e4e);
    const auto colour = [] (juce::Colour c) { return new Steps::setColour (c); };
    const auto roundedOnlyTopLeft = [] { Steps::CornerFlags f; f.allRounded = false; f.topRight = f.bottomLeft = f.bottomRight = false; return f; };

    // Only whole pixels count as covered: the rectangle from 2.5 to 33.1 fully fills columns 3 to
    // 32. A radius of 20 on 61 x 30 leaves 61 - 40 = 21 straight columns, while 40 exceeds half of
    // both sides, leaves none and reports nothing. The colour set last before the fill decides. An
    // outline before the fill also gives no area, although the fill would cover: reporting too
    // little merely costs a fill, reporting too much would leave holes.
    const PanelCase cases[] = {
        { "a rectangle over the whole panel", [&] { return ActionList { colour (panelColour), new Steps::fillRect ({ 0.0f, 0.0f, 61.0f, 43.0f }) }; }, true },
        { "a rectangle between pixels", [&] { return ActionList { colour (panelColour), new Steps::fillRect ({ 2.5f, 3.25f, 30.6f, 20.3f }) }; }, true },
        { "a rectangle beyond the panel", [&] { return ActionList { colour (panelColour), new Steps::fillRect ({ -10.0f, -10.0f, 90.0f, 70.0f }) }; }, true },
        { "a rounded rectangle over the whole panel", [&] { return ActionList { colour (panelColour), new Steps::fillRoundedRect ({ 0.0f, 0.0f, 61.0f, 43.0f }, 6.0f, {}) }; }, true },
        { "a rounded rectangle between pixels", [&] { return ActionList { colour (panelColour), new Steps::fillRoundedRect ({ 1.5f, 2.7f, 50.2f, 30.4f }, 4.5f, {}) }; }, true },
        { "corners larger than half the height", [&] { return ActionList { colour (panelColour), new Steps::fillRoundedRect ({ 0.0f, 0.0f, 61.0f, 30.0f }, 20.0f, {}) }; }, true },
        { "corners larger than half of both sides (an oval)", [&] { return ActionList { colour (panelColour), new Steps::fillRoundedRect ({ 0.0f, 0.0f, 61.0f, 30.0f }, 40.0f, {}) }; }, false },
        { "one rounded corner", [&] { return ActionList { colour (panelColour), new Steps::fillRoundedRect ({ 0.0f, 0.0f, 61.0f, 43.0f }, 8.0f, roundedOnlyTopLeft()) }; }, true },
        { "a fill of everything", [&] { return ActionList { new Steps::fillAll (panelColour) }; }, true },
        { "a font and two colours before the fill", [&] { return ActionList { colour (seeThrough), new Steps::setFont (juce::Font (13.0f)), colour (panelColour), new Steps::fillRect ({ 0.0f, 0.0f, 40.0f, 43.0f }) }; }, true },
        { "a see-through colour", [&] { return ActionList { colour (seeThrough), new Steps::fillRect ({ 0.0f, 0.0f, 61.0f, 43.0f }) }; }, false },
        { "a see-through fill of everything", [&] { return ActionList { new Steps::fillAll (seeThrough) }; }, false },
        { "no colour set before the fill", [&] { return ActionList { new Steps::fillRect ({ 0.0f, 0.0f, 61.0f, 43.0f }) }; }, false },
        { "an outline drawn before the fill", [&] { return ActionList { colour (panelColour), new Steps::drawRect ({ 0.0f, 0.0f, 61.0f, 43.0f }, 2.0f), new Steps::fillRect ({ 0.0f, 0.0f, 61.0f, 43.0f }) }; }, false },
        { "a negative corner size", [&] { return ActionList { colour (panelColour), new Steps::fillRoundedRect ({ 0.0f, 0.0f, 61.0f, 43.0f }, -3.0f, {}) }; }, false },
        { "a panel moved by half a pixel", [&] { return ActionList { colour (panelColour), new Steps::fillRect ({ 0.0f, 0.0f, 61.0f, 43.0f }) }; }, true, true },
        { "nothing recorded", [] { return ActionList {}; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::RectangleList<int> covered;
        // The same case is painted twice, with the covered pixels left out and with the full
        // background, so the second picture is the reference for the first.
        const auto leftOut = paintBackdrop (c, true, &covered);
        const auto whole = paintBackdrop (c, false);

        EXPECT_EQ (! covered.isEmpty(), c.covers);
        // The area must stay within the panel: the rectangle from -10 to 80 reaches beyond it and
        // has to be cut to 61 x 43, or the parent would leave out pixels next to the panel.
        EXPECT_TRUE (juce::Rectangle<int> (61, 43).contains (covered.getBounds()) || covered.isEmpty()) << covered.getBounds().toString();
        // The rule behind the whole mechanism: leaving out the background may save work but must
        // not change a single pixel.
        EXPECT_TRUE (samePixels (leftOut, whole));
    }
}

TEST (BorderPanel, APreparedPanelPaintsTheListItsParentLookedAtUntilTheSnapshotIsDropped)
{
    DrawActions::Handler handler;
    BorderPanel panel (&handler);
    panel.setUsesPaintRoutine (true);
    panel.setColours (juce::Colours::transparentBlack, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
    panel.setSize (20, 20);

    handler.addDrawAction (new Steps::fillAll (juce::Colours::blue));
    handler.flush();
    // This look both reports the area and fixes the list for the next paint, which the following
    // steps depend on.
    EXPECT_EQ (panel.prepareOpaquelyPaintedArea().getBounds(), juce::Rectangle<int> (20, 20));

    // Published between the parent's look and the panel's paint: the pixels the parent left
    // out are still covered by the list it looked at.
    handler.addDrawAction (new Steps::fillAll (juce::Colour (0x400000ff)));
    handler.flush();
    // Painting the new list here would give a quarter-transparent blue over pixels the parent has
    // not filled.
    EXPECT_EQ (paintIntoImage (panel).getPixelAt (10, 10), juce::Colours::blue);

    // Used once: the next paint shows the current list.
    EXPECT_EQ (paintIntoImage (panel).getPixelAt (10, 10).getAlpha(), 0x40);

    panel.prepareOpaquelyPaintedArea();
    // Dropping takes the place of the paint that would have used up the prepared list; the panel
    // then goes on with the handler's current one.
    panel.dropPreparedSnapshot();
    EXPECT_EQ (paintIntoImage (panel).getPixelAt (10, 10).getAlpha(), 0x40);
}

} // namespace kobu::test
