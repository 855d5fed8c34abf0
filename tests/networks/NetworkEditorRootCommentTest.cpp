// quillmere-network edit: a commented container shown as the graph's root keeps the room of its
// comment in the view and the view draws the comment there (beside the box, below it inside a
// chain laid out side by side, or its button while the comments are collapsed); the network's
// root gets a comment box's room once more. A network file opened as the command opens it,
// shown in the editor's window (run under Xvfb); the painted graph is compared with reference
// images.

#include "NetworkEditSession.h"
#include "NetworkEditorWindow.h"
#include "NetworkFileHolder.h"

#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/NodeComponent.h"

#include <gtest/gtest.h>

namespace quillmere::network::root_comment_test
{

namespace
{
    /** A chain ("notes") that holds a commented chain ("filter") with two nodes. */
    juce::String makeNetwork (bool showComments, bool rootSideBySide, bool rootComment)
    {
        juce::String text;
        text << "<Network ID=\"notes\" CompileChannelAmount=\"2\" ShowComments=\"" << (showComments ? 1 : 0) << "\">\n"
             << "  <Node ID=\"notes\" FactoryPath=\"container.chain\""
             << (rootComment ? " Comment=\"The whole voice&#10;**two** stages\"" : "") << ">\n"
             << (rootSideBySide ? "    <Properties><Property ID=\"IsVertical\" Value=\"0\"/></Properties>\n" : "")
             << "    <Nodes>\n"
             << "      <Node ID=\"filter\" FactoryPath=\"container.chain\" NodeColour=\"4294932224\"\n"
             << "            Comment=\"Tames the top end&#10;before the **gain** stage\">\n"
             << "        <Nodes>\n"
             << "          <Node ID=\"scale\" FactoryPath=\"math.mul\"/>\n"
             << "          <Node ID=\"level\" FactoryPath=\"core.gain\"/>\n"
             << "        </Nodes>\n"
             << "      </Node>\n"
             << "    </Nodes>\n"
             << "  </Node>\n"
             << "</Network>\n";
        return text;
    }

    /** A network file opened and shown as quillmere-network edit opens and shows it. */
    struct ShownFile
    {
        explicit ShownFile (const juce::String& text)
        {
            const auto file = folder.getChildFile ("notes.xml");

            if (! file.replaceWithText (text))
            {
                error = "can't write " + file.getFullPathName();
                return;
            }

            auto r = juce::Result::ok();
            network = NetworkEditSession::open (holder, { file, {}, {} }, target, r);

            if (network == nullptr || (r = NetworkEditSession::begin (*network)).failed())
            {
                error = r.getErrorMessage();
                return;
            }

            window = std::make_unique<NetworkEditorWindow> (*network, target);
            window->setVisible (true);

            // The painted graph is compared pixel by pixel: the pointer of the display, which
            // the other programs on it move, must light no knob or container under it.
            if (! kobu::test::keepTheDisplaysPointerAway (*window))
                error = "the editor's window does not keep the display's pointer away";
        }

        ~ShownFile()
        {
            window = nullptr;

            if (network != nullptr)
                NetworkEditSession::end (*network);
        }

        vantra::DspNetworkGraph& getGraph()     { return window->getEditor().getGraph(); }

        kobu::test::TemporaryFolder folder;
        vantra::NodePropertyRegistry::ScopedReference registry;
        NetworkFileHolder holder;
        NetworkEditor::SaveTarget target;
        vantra::DspNetwork* network = nullptr;
        std::unique_ptr<NetworkEditorWindow> window;
        juce::String error;
    };

    /** The graph painted alone at scale 1 over the editor's background, as the window shows it
        (opaque, so that the PNG keeps every pixel as painted).
    */
    juce::Image paintGraph (vantra::DspNetworkGraph& graph)
    {
        const auto painted = kobu::test::paintAtScale (graph, 1.0f);
        juce::Image image (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), false);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1d1d1d));
        g.drawImageAt (painted, 0, 0);
        return image;
    }

    /** The share of pixels of the area (clipped to the image) that differ from the background. */
    double paintedShare (const juce::Image& image, juce::Rectangle<int> area)
    {
        area = area.getIntersection (image.getBounds());
        int painted = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                painted += image.getPixelAt (x, y) != juce::Colour (0xff1d1d1d) ? 1 : 0;

        return area.isEmpty() ? 0.0 : (double) painted / (double) (area.getWidth() * area.getHeight());
    }

} // namespace

TEST (NetworkEditorRootComment, AContainerShownAsTheRootKeepsAndShowsItsComment)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    const struct
    {
        const char* name;
        bool showComments, rootSideBySide, subRoot, rootComment;
        const char* reference;
    } cases[] = {
        { "a sub-root's comment beside its box", true, false, true, false, "sub-root-comment-beside.png" },
        { "a sub-root inside a side-by-side chain, its comment below", true, true, true, false, "sub-root-comment-below.png" },
        { "a sub-root's collapsed comment, its button", false, false, true, false, "sub-root-comment-button.png" },
        { "the network's root, with a second comment box's room", true, false, false, true, "network-root-comment.png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShownFile shown (makeNetwork (c.showComments, c.rootSideBySide, c.rootComment));
        ASSERT_TRUE (shown.error.isEmpty()) << shown.error;
        auto& graph = shown.getGraph();

        auto* root = c.subRoot ? shown.network->getNodeWithId ("filter") : shown.network->getRootNode();
        ASSERT_NE (root, nullptr);
        juce::SharedResourcePointer<vantra::HelpManager::Registry> helps;
        auto& help = helps->getFor (*root);
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the help to read the comment", [&] { return help.getHeight() > 0.0f; }));

        // As a crumb switches it: undoable and animated, the boxes made again after the swap.
        const auto showsRoot = [&] (vantra::NodeBase* n)
        {
            return kobu::test::runMessageLoopUntil ("the graph to show the switched root", [&]
            {
                return ! shown.window->getEditor().getViewport().hasSwapSnapshot() && graph.getRootComponent() != nullptr
                    && graph.getRootComponent()->getNode() == n;
            });
        };

        graph.setCurrentRootNode (root, true, true);
        ASSERT_TRUE (showsRoot (root));
        kobu::test::dispatchPendingMessages();

        // The rebuilt boxes are painted as the mouse left them: away from the window (a box,
        // a knob or a crumb under it draws itself lit, and the display's pointer, which the
        // other programs on the display move, may have passed over the window meanwhile).
        ASSERT_TRUE (kobu::test::keepTheDisplaysPointerAway (*shown.window));

        // The comment's room as the box keeps it: collapsed to its button 30 x 30, else the
        // help's width plus 30 by its height plus 20, rounded; below the box inside a chain
        // laid out side by side, else to its right.
        const auto box = graph.getRootComponent()->getBounds();
        const auto below = c.subRoot && c.rootSideBySide;
        const auto cw = c.showComments ? juce::roundToInt (help.getWidth() + 30.0f) : 30;
        const auto ch = c.showComments ? juce::roundToInt (help.getHeight() + 20.0f) : 30;
        const auto comment = below ? juce::Rectangle<int> (box.getX(), box.getBottom(), cw, ch)
                                   : juce::Rectangle<int> (box.getRight(), box.getY(), cw, ch);

        auto w = below ? juce::jmax (box.getWidth(), cw) : box.getWidth() + cw;
        auto h = below ? box.getHeight() + ch : juce::jmax (box.getHeight(), ch);

        // The network's root gets the comment box once more, its fractions dropped.
        if (! c.subRoot)
            w += (int) (help.getWidth() + 30.0f);

        auto crumbs = 60;

        for (int i = 0; i < graph.getNumBreadcrumbButtons(); ++i)
            crumbs += graph.getBreadcrumbButton (i)->getWidth();

        EXPECT_EQ (graph.getNumBreadcrumbButtons(), c.subRoot ? 2 : 0);
        EXPECT_EQ (box.getPosition(), juce::Point<int> (10, c.subRoot ? 70 : 10)) << "under the breadcrumb bar";
        EXPECT_EQ (graph.getWidth(), juce::jmax (w + 20, crumbs));
        EXPECT_EQ (graph.getHeight(), h + (c.subRoot ? 80 : 20));
        EXPECT_TRUE (graph.getLocalBounds().contains (comment)) << "the view keeps the comment's room";

        const auto image = paintGraph (graph);

        if (c.showComments)
        {
            // The help leaves 10 pixels free on the side of the box and fills the rest.
            const auto filled = below ? comment.withTrimmedTop (10) : comment.withTrimmedLeft (10);
            EXPECT_GT (paintedShare (image, filled), 0.95) << "the comment is drawn in its room";
        }
        else
        {
            auto* button = help.getCommentButton();
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getParentComponent(), &graph) << "the view holds the shown root's comment button";
            EXPECT_TRUE (button->isShowing());
            EXPECT_EQ (button->getBounds(), comment.reduced (3));
        }

        kobu::test::keepScreenshotIfAsked (image, c.reference);
        EXPECT_TRUE (kobu::test::matchesReferenceImage (image, c.reference, { 0, 0.0 }));

        if (! c.showComments)
        {
            // A click on the button shows the whole comment, and the view makes room for it.
            help.getCommentButton()->triggerClick();
            ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the click to expand the comment", [&] { return ! help.isCommentCollapsed(); }));
            EXPECT_EQ (graph.getWidth(), juce::jmax (box.getWidth() + juce::roundToInt (help.getWidth() + 30.0f) + 20, crumbs));
            EXPECT_EQ (graph.getHeight(), juce::jmax (box.getHeight(), juce::roundToInt (help.getHeight() + 20.0f)) + 80);
        }

        // Back at the network's root, the root's box holds the container's comment button again.
        graph.setCurrentRootNode (nullptr, true, true);
        ASSERT_TRUE (showsRoot (shown.network->getRootNode()));

        if (c.subRoot)
        {
            ASSERT_NE (help.getCommentButton(), nullptr);
            EXPECT_EQ (help.getCommentButton()->getParentComponent(), graph.getRootComponent());
        }
    }
}

} // namespace quillmere::network::root_comment_test
