// The help of a node: its comment rendered in the node colour, the comment button, the help's
// size and the node's box without its help.

#include "NodeBoxTestNodes.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/MarkdownElements.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/NodeComponent.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/processors/ScriptEffects.h"
#include "support/ComponentImage.h"
#include "ui/panels/MarkdownPreviewPanel.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantra
{

using namespace boxtest;

namespace
{
    // Keeps each reported size in order, so a test can look at the latest one, and counts the
    // repaint requests separately.
    struct RecordingListener : public HelpManager::Listener
    {
        void helpChanged (float w, float h) override    { sizes.add ({ w, h }); }
        void repaintHelp() override                      { ++numRepaints; }

        juce::Array<juce::Point<float>> sizes;
        int numRepaints = 0;
    };

    /** Sets the comment and waits for the help to take it. */
    ::testing::AssertionResult setComment (NodeBase& node, HelpManager& help, const juce::String& comment)
    {
        // The help does not take the property at once but through the message loop, so a test that
        // read the help straight away would still see the old comment. Waiting on the help's own
        // copy also covers clearing it with an empty text.
        node.getValueTree().setProperty ("Comment", comment, nullptr);
        return kobu::test::runMessageLoopUntil ("the help to take the comment", [&] { return help.getComment() == comment; });
    }
} // namespace

TEST (NodeHelp, ACommentOfSeveralLinesShowsItsFirstLineOnTheButton)
{
    // Only a text with more than one line gets the added hint; a single line and an empty text
    // come back unchanged.
    EXPECT_EQ (HelpManager::getCommentTooltip ("First line\nsecond\nthird"), "First line [...] (click to show full content)");
    EXPECT_EQ (HelpManager::getCommentTooltip ("Only one line"), "Only one line");
    EXPECT_EQ (HelpManager::getCommentTooltip (""), "");

    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    HelpManager help (*node);
    RecordingListener listener;
    // The listener is added before the comment is set, so it hears of the size that the comment
    // causes.
    help.addListener (&listener);

    ASSERT_TRUE (setComment (*node, help, "# Title\nSome *text* with `code`\n- and a list item"));
    EXPECT_EQ (help.getCommentButton(), nullptr) << "made when a container shows the node";
    help.initCommentButton();
    ASSERT_NE (help.getCommentButton(), nullptr);
    // The tooltip takes the raw first line, so the markdown sign stays in it.
    EXPECT_EQ (help.getCommentButton()->getTooltip(), "# Title [...] (click to show full content)");
    EXPECT_LE (help.getWidth(), HelpManager::maxWidth);
    EXPECT_EQ (help.getWidth(), HelpManager::getCommentWidth (help.getComment()));
    EXPECT_GT (help.getHeight(), 0.0f);
    ASSERT_NE (help.getRenderer(), nullptr);
    // The headline, the paragraph and the list each become one element.
    EXPECT_EQ (help.getRenderer()->getNumElements(), 3);

    ASSERT_FALSE (listener.sizes.isEmpty());
    // Listeners are told 30 pixels more than getWidth returns. getBoundsWithoutHelp takes the same
    // 30 off the node's box, so the two have to stay in step.
    EXPECT_EQ (listener.sizes.getLast(), juce::Point<float> (help.getWidth() + 30.0f, help.getHeight()));
}

TEST (NodeHelp, TheHelpIsAtMost300Wide)
{
    // The expected widths are measured with this font, so they hold as long as the help measures
    // its text with the same one.
    const auto font = kobu::StaticTypefaces::getDefaultFont (14.0f);
    const juce::String wide ("A single comment line that is far wider than the help area of a node box may be");
    // Checks the sample text itself: the width adds 10 pixels to the text, so only a line wider
    // than 290 reaches the limit of 300.
    ASSERT_GT (font.getStringWidthFloat (wide), 290.0f);

    EXPECT_EQ (HelpManager::getCommentWidth (wide), 300.0f);
    EXPECT_EQ (HelpManager::getCommentWidth ("ab"), font.getStringWidthFloat ("ab") + 10.0f);
    // The first 20 characters of the long line stay below the limit, so this width comes from
    // measuring and not from the cap.
    EXPECT_EQ (HelpManager::getCommentWidth ("ab\n" + wide.substring (0, 20)), font.getStringWidthFloat (wide.substring (0, 20)) + 10.0f)
        << "the widest line counts";
    // An empty comment takes no room at all, not even the 10 extra pixels.
    EXPECT_EQ (HelpManager::getCommentWidth (""), 0.0f);
}

TEST (NodeHelp, ATransparentNodeColourDrawsInTheDefaultHelpColour)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    // The alpha byte is 0, so this red counts as no colour although its other bytes are set. The
    // colours are stored as 64-bit integers because an opaque one such as 0xff112233 does not fit
    // a signed 32-bit int.
    node->getValueTree().setProperty ("NodeColour", (juce::int64) 0x00ff0000, nullptr);
    HelpManager help (*node);
    RecordingListener listener;
    help.addListener (&listener);

    ASSERT_TRUE (setComment (*node, help, "Some help"));
    EXPECT_EQ (help.getColour(), juce::Colour (0xff90ffb1));

    node->getValueTree().setProperty ("NodeColour", (juce::int64) 0xff112233, nullptr);
    // As with the comment, the new colour arrives through the message loop and has to be waited
    // for.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the colour", [&] { return help.getColour() == juce::Colour (0xff112233); }));
    // The setup may have asked for repaints of its own, so the count has only a lower bound.
    EXPECT_GE (listener.numRepaints, 1);

    // The help paints its text in that colour over a faint background of it.
    juce::Image image (juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g (image);
        help.render (g, { 0.0f, 0.0f, 300.0f, 100.0f });
    }

    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 0, 10, 100 })) << "the first 10 pixels stay free";
    // The sampled pixel lies near the lower left corner, below the short text, so it holds the
    // bare background: alpha 0x1a, or 26 of 255, about a tenth.
    EXPECT_EQ (image.getPixelAt (15, 95).getAlpha(), 0x1a);
    // Compares an area that holds text with one near the bottom that has background only.
    EXPECT_GT (kobu::test::maxBrightness (image, { 20, 20, 100, 20 }), kobu::test::maxBrightness (image, { 15, 90, 10, 5 }))
        << "the text is drawn over the background";
}

TEST (NodeHelp, TheDefaultColourGetsADarkBackground)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    // No node colour is set here, so the help uses its default colour and the background turns
    // black instead of a faint tint of the text colour.
    HelpManager help (*node);
    ASSERT_TRUE (setComment (*node, help, "Some help"));

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        help.render (g, { 0.0f, 0.0f, 200.0f, 100.0f });
    }

    // The whole pixel is compared, not just its alpha, because a tint of the default colour would
    // have the same alpha.
    EXPECT_EQ (image.getPixelAt (15, 95).getARGB(), juce::Colours::black.withAlpha ((juce::uint8) 0x1a).getARGB());

    // Inside a side-by-side chain the free strip is at the top.
    net.setVertical (false);
    // The image is used again, so the first drawing has to go or its pixels would show up in the
    // checks below.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        help.render (g, { 0.0f, 0.0f, 200.0f, 100.0f });
    }

    EXPECT_FALSE (kobu::test::isPaintedIn (image, { 0, 0, 200, 10 }));
    // The left 10 pixels, which stay free in the vertical layout, are painted now, so the free
    // strip has moved and not been added.
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 10, 10, 90 }));
}

TEST (NodeHelp, ClearingTheCommentDropsTheHelp)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    HelpManager help (*node);
    ASSERT_TRUE (setComment (*node, help, "Some help"));
    ASSERT_GT (help.getHeight(), 0.0f);

    const juce::Rectangle<int> box (0, 0, 400, 100);
    // The float width is cut to whole pixels after the 30 are added: a help 67.5 wide takes 97
    // pixels and leaves 303 of the 400.
    EXPECT_EQ (help.getBoundsWithoutHelp (box).getWidth(), 400 - (int) (help.getWidth() + 30.0f));

    ASSERT_TRUE (setComment (*node, help, ""));
    EXPECT_EQ (help.getRenderer(), nullptr);
    EXPECT_EQ (help.getHeight(), 0.0f);
    // With no comment the box comes back unchanged, so the 30 pixels beside the help go away
    // together with it.
    EXPECT_EQ (help.getBoundsWithoutHelp (box), box);
}

TEST (NodeHelp, TheBoundsWithoutHelpLoseTheHelpAreaOnItsSide)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    HelpManager help (*node);
    // Setting the size directly gives round numbers that do not depend on a font.
    help.setHelpSize (200.0f, 50.0f);
    const juce::Rectangle<int> box (5, 5, 400, 100);

    net.setVertical (false);
    // The help's height of 50 and another 20 come off the box: 100 - 70 = 30. Position and width
    // stay as they are.
    EXPECT_EQ (help.getBoundsWithoutHelp (box), juce::Rectangle<int> (5, 5, 400, 30)) << "70 less height side by side";

    net.setVertical (true);
    // Here the width shrinks, by 200 for the help and 30 beside it: 400 - 230 = 170.
    EXPECT_EQ (help.getBoundsWithoutHelp (box), juce::Rectangle<int> (5, 5, 170, 100)) << "230 less width elsewhere";

    // 100 - 230 would be -130, so the width is held at 0.
    EXPECT_EQ (help.getBoundsWithoutHelp ({ 0, 0, 100, 100 }).getWidth(), 0) << "never below 0";

    // The layout is still vertical here. A folded node has a fixed height of 24, whatever the
    // height of the box.
    node->getValueTree().setProperty ("Folded", true, nullptr);
    EXPECT_EQ (help.getBoundsWithoutHelp (box).getHeight(), 24);
}

TEST (NodeHelp, ACollapsedHelpOnlyPlacesItsButton)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0);
    HelpManager help (*node);
    ASSERT_TRUE (setComment (*node, help, "One\nTwo"));
    help.initCommentButton();
    auto* button = help.getCommentButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getName(), "comment");
    // The button exists as soon as it is initialised, but the help is still open, so it stays
    // hidden.
    EXPECT_FALSE (button->isVisible()) << "shown only while the help is collapsed";
    EXPECT_FALSE (button->offShape.isEmpty()) << "the comment icon";

    help.setCommentCollapsed (true);
    EXPECT_TRUE (button->isVisible());

    // Collapsed, rendering draws nothing and puts the button 3 pixels inside the area.
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        // Rendering also positions the button, so its bounds are valid only after a render. An
        // area at 10, 10 with size 30 by 30 gives 13, 13 with size 24 by 24.
        help.render (g, { 10.0f, 10.0f, 30.0f, 30.0f });
    }

    EXPECT_FALSE (kobu::test::isPaintedIn (image));
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (13, 13, 24, 24));

    // Clearing the comment hides the button.
    ASSERT_TRUE (setComment (*node, help, ""));
    // The help is still collapsed at this point, so the button needs both: the collapsed state and
    // a comment to show.
    EXPECT_FALSE (button->isVisible());
}

//==============================================================================
/** A script effect of an instrument whose network holds one commented node, shown in the
    graph editor with the network's comments in full.
*/
class NodeHelpInAnInstrument : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The graph refers to a network that belongs to the effect, so it goes first. Messages
        // posted by either are run next, and the script threads are stopped while the main
        // controller still exists.
        graph.reset();
        fx.reset();
        kobu::test::dispatchPendingMessages();
        mc.getJavascriptThreadPool().cancelAndStop();
    }

    /** The help of the network's node "m" once it has rendered the comment. */
    HelpManager* showComment (const juce::String& comment)
    {
        // A second call in one test replaces the first instrument, in the same order as TearDown.
        // A help returned earlier belongs to the old network, so callers finish with it before
        // they call again.
        graph.reset();
        fx.reset();
        fx = std::make_unique<kobu::JavascriptMasterEffect> (&mc, "Script FX");
        auto* network = fx->addNetwork (juce::ValueTree::fromXml (R"(
<Network ID="help" ShowComments="1">
  <Node ID="help" FactoryPath="container.chain">
    <Nodes><Node ID="m" FactoryPath="math.mul"/></Nodes>
  </Node>
</Network>)"));

        if (network == nullptr || network->getNodeWithId ("m") == nullptr)
        {
            // The fatal assertions of GoogleTest work only in functions that return void, so this
            // helper records the failure and returns null for the caller to check.
            ADD_FAILURE() << "no network";
            return nullptr;
        }

        auto* node = network->getNodeWithId ("m");
        node->getValueTree().setProperty ("Comment", comment, nullptr);
        graph = std::make_unique<DspNetworkGraph> (*network, &updater);
        graph->resizeNodes();

        // Holders of a SharedResourcePointer share one object, so this registry is the one that
        // other code in the process sees while it is alive.
        juce::SharedResourcePointer<HelpManager::Registry> helps;
        auto& help = helps->getFor (*node);

        // Both conditions are needed, since having the text does not by itself mean that a
        // renderer exists to inspect or paint.
        if (! kobu::test::runMessageLoopUntil ("the help to render the comment",
                                               [&] { return help.getComment() == comment && help.getRenderer() != nullptr; }))
            return nullptr;

        return &help;
    }

    /** The help drawn into a fixed area, so that two comments compare pixel for pixel. */
    static juce::Image paintHelp (HelpManager& help)
    {
        // The width has room for a help of the full 300 pixels and the 30 beside it.
        juce::Image image (juce::Image::ARGB, 330, 80, true);
        juce::Graphics g (image);
        help.render (g, image.getBounds().toFloat());
        return image;
    }

    // Members are destroyed in reverse order, so the effect and the graph go before the updater,
    // the main controller and the registry they work with.
    NodePropertyRegistry::ScopedReference registry;
    kobu::MainController mc;
    kobu::PooledUIUpdater updater;
    std::unique_ptr<kobu::JavascriptMasterEffect> fx;
    std::unique_ptr<DspNetworkGraph> graph;
};

TEST_F (NodeHelpInAnInstrument, ALineBreakInsideAParagraphShowsAsASpace)
{
    // A comment typed over two lines reads as the same words as the comment on one line: the
    // help shows "node with", not "nodewith".
    auto* broken = showComment ("A node\nwith help");
    ASSERT_NE (broken, nullptr);
    ASSERT_EQ (broken->getRenderer()->getNumElements(), 1);
    EXPECT_EQ (broken->getRenderer()->getElement (0)->getTextToCopy(), "A node with help");
    // Painted before the next showComment, which destroys the network behind this help.
    const auto twoLines = paintHelp (*broken);

    auto* joined = showComment ("A node with help");
    ASSERT_NE (joined, nullptr);
    const auto oneLine = paintHelp (*joined);

    // Guards the comparison below: two blank images would also be equal.
    ASSERT_TRUE (kobu::test::isPaintedIn (oneLine, { 20, 10, 300, 60 }));
    int differing = 0;

    for (int y = 0; y < oneLine.getHeight(); ++y)
        for (int x = 0; x < oneLine.getWidth(); ++x)
            differing += twoLines.getPixelAt (x, y) != oneLine.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "the two comments are painted alike";
}

TEST_F (NodeHelpInAnInstrument, TheLinksOfACommentResolveInTheInstrumentsDocumentation)
{
    // A page of the instrument's documentation, and a comment that links to it.
    const auto docs = kobu::FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
    ASSERT_TRUE (docs.getChildFile ("guide").createDirectory().wasOk());
    // The page is on disk before the comment is rendered, so it can be found when the link is
    // resolved.
    ASSERT_TRUE (docs.getChildFile ("guide/filters.md").replaceWithText ("# Filters\nHow the filters work."));

    auto* help = showComment ("See [the filters](/guide/filters) first.");
    ASSERT_NE (help, nullptr);
    auto* renderer = help->getRenderer();
    // Compares addresses: the renderer has to use the very holder that the controller's preview
    // uses, not another one with the same content.
    EXPECT_EQ (renderer->databaseHolder, &kobu::MarkdownPreviewPanel::getDocumentationHolder (mc))
        << "the renderer has the documentation of the node's main controller, which its preview shows";

    ASSERT_EQ (renderer->getNumElements(), 1);
    const auto& links = renderer->getElement (0)->hyperLinks;
    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0].url.getType(), kobu::MarkdownLink::PageFile);
    // The content comes back exactly as it was written to the file, which shows that the link
    // reaches this page.
    EXPECT_EQ (links[0].url.toString (kobu::MarkdownLink::FileContent), "# Filters\nHow the filters work.");

    // A link to a page that the documentation lacks stays unresolved.
    help = showComment ("See [nothing](/guide/missing).");
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getRenderer()->getElement (0)->hyperLinks[0].url.getType(), kobu::MarkdownLink::UnresolvedPage);
}

} // namespace vantra
