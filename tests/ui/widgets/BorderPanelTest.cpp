#include "scripting/graphics/DrawActionTestHelpers.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/widgets/BorderPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kobu::test
{

TEST (BorderPanel, TheBorderIsInsetByHalfItsSizeAndThePopupCloseButtonSitsTopRight)
{
    BorderPanel panel;
    panel.setBorder (4.0f, 0.0f);
    panel.setSize (100, 50);
    EXPECT_EQ (panel.getBorderArea(), juce::Rectangle<float> (2.0f, 2.0f, 96.0f, 46.0f));

    panel.setColours (juce::Colour (0xff112233), juce::Colour (0xff112233), juce::Colour (0xffff0000));
    RecordingGraphics recording (100, 50);
    panel.paint (recording.get());

    ASSERT_FALSE (recording.getFills().empty());
    EXPECT_EQ (recording.getFills().front().getFirstColour(), juce::Colour (0xff112233));
    EXPECT_EQ (recording.getFills().front().bounds, juce::Rectangle<float> (2.0f, 2.0f, 96.0f, 46.0f));
    EXPECT_TRUE (recording.usedColour (juce::Colour (0xffff0000)));

    BorderPanel popup;
    popup.setBorder (0.0f, 0.0f);
    popup.setIsPopupPanel (true);
    popup.setSize (100, 50);
    EXPECT_EQ (popup.getBorderArea(), juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 50.0f));
    EXPECT_TRUE (popup.getCloseButton().isVisible());
    EXPECT_EQ (popup.getCloseButton().getBounds(), juce::Rectangle<int> (76, 0, 24, 24));

    // The button shows the cross in its circle (given when the panel became a pop-up).
    const auto cross = popup.getCloseButton().getNormalImage();
    ASSERT_TRUE (cross.isValid());
    EXPECT_EQ (cross.getBounds(), juce::Rectangle<int> (0, 0, 48, 48));
    EXPECT_TRUE (isPaintedIn (paintIntoImage (popup.getCloseButton())));

    int closes = 0;
    popup.onClose = [&] { ++closes; };
    popup.getCloseButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the close button to call back", [&] { return closes == 1; }));
}

TEST (BorderPanel, AFillInTwoTransparentColoursIsLeftOutAndTheBorderStillDrawn)
{
    const juce::Colour clear (0x00ff0000), red (0xffff0000), edge (0xff00ff00);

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
        const auto fillsBefore = recording.getFills().size();
        panel.paint (recording.get());

        const auto& fills = recording.getFills();
        const auto painted = std::vector<RecordedFill> (fills.begin() + (std::ptrdiff_t) fillsBefore, fills.end());
        const bool hasBackground = std::any_of (painted.begin(), painted.end(), [&] (const RecordedFill& f)
                                                { return f.getFirstColour() != edge; });
        EXPECT_EQ (hasBackground, c.filled);
        EXPECT_EQ (std::any_of (painted.begin(), painted.end(), [&] (const RecordedFill& f) { return f.getFirstColour() == edge; }),
                   c.border > 0.0f);

        if (! c.filled)
        {
            EXPECT_EQ (recording.getImage().getPixelAt (30, 20).getARGB(), 0xff204060u);
        }
    }
}

/** A style-sheet interface whose look-and-feel may be the style-sheet one. */
struct BorderPanelStyleRoot : public juce::Component,
                              public simple_css::CSSRootComponent
{
    ~BorderPanelStyleRoot() override    { setLookAndFeel (nullptr); }

    simple_css::StyleSheetLookAndFeel laf { *this };
};

TEST (BorderPanel, AStyleSheetRulePaintsThePanelUnderTheStyleSheetLookAndFeel)
{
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
        root.addAndMakeVisible (panel);
        panel.setBounds (10, 10, 100, 50);

        const auto image = paintIntoImage (panel);
        EXPECT_EQ (image.getPixelAt (50, 25).getARGB(), c.expected);
    }
}

TEST (BorderPanel, PaintsWhatItsHandlerPublishedAndRepaintsOnAFlush)
{
    DrawActions::Handler handler;
    auto panel = std::make_unique<BorderPanel> (&handler);
    panel->setColours (juce::Colours::black, juce::Colours::black, juce::Colours::black);
    panel->setSize (40, 40);

    handler.addDrawAction (new FillRectAction ({ 10.0f, 10.0f, 20.0f, 20.0f }, juce::Colours::red));
    EXPECT_NE (paintIntoImage (*panel).getPixelAt (20, 20), juce::Colours::red);

    handler.flush();
    EXPECT_EQ (paintIntoImage (*panel).getPixelAt (20, 20), juce::Colours::red);

    // Either side may go first: the panel's entries are weak.
    panel = nullptr;
    handler.flush();
    dispatchPendingMessages();
    EXPECT_EQ (handler.getNumListeners(), 0);
}

TEST (BorderPanelImages, BorderAndGradient)
{
    DrawActions::Handler handler;
    BorderPanel panel (&handler);
    panel.setColours (juce::Colour (0xff3a6ea5), juce::Colour (0xff101828), juce::Colour (0xffe0e0e0));
    panel.setBorder (4.0f, 8.0f);
    panel.setSize (120, 60);

    handler.addDrawAction (new FillRectAction ({ 20.0f, 20.0f, 30.0f, 20.0f }, juce::Colour (0xffffc040)));
    handler.flush();

    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "borderpanel-gradient");
}

} // namespace kobu::test
