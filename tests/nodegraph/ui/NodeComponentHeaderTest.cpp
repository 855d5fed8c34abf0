// The header of a node box: its tooltip, the drag threshold, selection by click, folding by
// double click, the power and delete buttons, renaming, and the Auto Fix of the errors that
// the editor can mend; the box's and the header's drawing and the header's button layout; and
// the message of an error written across the box.

#include "NodeBoxTestNodes.h"

#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/PropertyHelpers.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"
#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace boxtest;

namespace
{
    // The event is local to c, which is both its target and its originator. The last argument is
    // JUCE's flag for a mouse moved since the press, so equal points make a plain click and
    // different points make a drag.
    juce::MouseEvent headerMouse (juce::Component& c, juce::Point<float> down, juce::Point<float> now,
                                  juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto t = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, t, down, t, clicks, down != now };
    }

    /** A box of a node in the chain, inside a parent as the graph would hold it. */
    struct HeaderFixture
    {
        // The node gets its parent and its place in the tree first, then the box is built on it
        // and laid out. The bounds of 20, 20, 200, 120 are relied on by the tests below: the drag
        // test compares against x = 20, and the drawing tests sample pixels of a 200 x 120 box.
        HeaderFixture()
        {
            node = net.makeNode ("osc", 1);
            // makeNode() sets the parent node but leaves the node's tree without a parent tree.
            // Without this line the delete test's check that the tree has no parent would hold
            // before anything was deleted.
            net.network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (node->getValueTree(), nullptr);
            box = std::make_unique<DefaultParameterNodeComponent> (node.get(), &updater);
            parent.addAndMakeVisible (*box);
            parent.setSize (600, 400);
            box->setBounds (20, 20, 200, 120);
        }

        NodeComponent::Header& header()     { return box->getHeader(); }

        // Members are destroyed in reverse order, so the box goes first, while its parent
        // component, its node, the updater and the network still exist. Keep the network at the
        // top and the box at the bottom.
        ChainNetwork net;
        kobu::PooledUIUpdater updater;
        NodeBase::Ptr node;
        juce::Component parent;
        std::unique_ptr<DefaultParameterNodeComponent> box;
    };
} // namespace

TEST (NodeComponentHeader, TheTooltipNamesTheNodeAndItsType)
{
    HeaderFixture f;
    f.node->getValueTree().setProperty ("Name", "Osc A", nullptr);
    // Each name gets a box built after the name was set, so this checks the tooltip a new box
    // starts with, not how an open box follows a rename.
    DefaultParameterNodeComponent named (f.node.get(), nullptr);
    EXPECT_EQ (named.getHeader().getTooltip(), "Osc A, ID: osc, Type: test.wrapper");

    f.node->getValueTree().setProperty ("Name", "osc", nullptr);
    DefaultParameterNodeComponent sameName (f.node.get(), nullptr);
    EXPECT_EQ (sameName.getHeader().getTooltip(), "osc, Type: test.wrapper") << "no ID when it is the name";
}

TEST (NodeComponentHeader, TheNodeColourIsReadFromWholeNumbersAndTexts)
{
    // The box publishes the colour for the editors inside it; a stored value of any other
    // kind (a real number, a flag) is no colour.
    HeaderFixture f;

    // shown is the ARGB value expected from both readers, and 0 stands for no colour.
    struct Case { const char* what; juce::var stored; juce::uint32 shown; };
    // The decimal text and the real number hold the same value, 4278190335 = 0xff0000ff, but the
    // text is a colour and the real number is not: the kind of the stored value decides. The cases
    // share one box, so a 0 after a colour also shows that the earlier colour was dropped.
    const Case cases[] = {
        { "a 64-bit whole number", (juce::int64) 0xff102030, 0xff102030 },
        { "a 32-bit whole number", (int) 0x7f405060, 0x7f405060 },
        { "hexadecimal text",      "0xFF708090", 0xff708090 },
        { "decimal text",          "4278190335", 0xff0000ff },
        { "a real number",         4278190335.0, 0 },
        { "a flag",                true, 0 },
        { "nothing",               juce::var(), 0 },
    };

    for (const auto& c : cases)
    {
        f.node->getValueTree().setProperty ("NodeColour", c.stored, nullptr);
        // The colour is read straight after the property is set, with no message loop in between,
        // so the box has to take it over before setProperty() returns.
        EXPECT_EQ (f.box->findColour (VantraExtraComponentBase::nodeColourId).getARGB(), c.shown) << c.what;
        EXPECT_EQ (PropertyHelpers::getColourFromVar (c.stored), c.shown) << c.what;
    }
}

TEST (NodeComponentHeader, ADragStartsAt26Pixels)
{
    // The 25.4 case pins the threshold between whole pixels: a distance just past 25 is still no
    // drag, while 26 is.
    const struct { float distance; bool drags; } cases[] = { { 25.0f, false }, { 25.4f, false }, { 26.0f, true }, { 40.0f, true } };

    // Each distance gets a fixture of its own, so a drag begun in one case cannot carry over into
    // the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.distance);
        HeaderFixture f;
        const juce::Point<float> down (50.0f, 10.0f);

        f.header().mouseDrag (headerMouse (f.header(), down, down.translated (c.distance, 0.0f)));
        EXPECT_EQ (f.header().isDraggingNode(), c.drags);

        if (c.drags)
        {
            // The grabbed point follows the mouse.
            f.header().mouseDrag (headerMouse (f.header(), down, down.translated (c.distance + 30.0f, 5.0f)));
            // The second event lies 30 pixels further right than the one that began the drag, so
            // the box has to have left its starting x of 20. The exact position is left open.
            EXPECT_GT (f.box->getX(), 20);

            // This release is back at the press point, the same event that selects the node in the
            // click test below. Only the running drag tells the two apart, so the header must look
            // at its drag state before it treats a release as a click.
            f.header().mouseUp (headerMouse (f.header(), down, down));
            EXPECT_FALSE (f.header().isDraggingNode());
            EXPECT_FALSE (f.net.network.isSelected (f.node.get())) << "a drag selects nothing";
        }
    }
}

TEST (NodeComponentHeader, TheShownRootCannotBeDraggedAndHasNoPowerButton)
{
    ChainNetwork net;
    DefaultParameterNodeComponent rootBox (&net.getChain(), nullptr);
    rootBox.setSize (300, 200);

    // The mouse moves 100 pixels, far beyond the 26 that start a drag on another node, so a
    // refusal here comes from the box being the root and not from the distance.
    rootBox.getHeader().mouseDrag (headerMouse (rootBox.getHeader(), { 50.0f, 10.0f }, { 150.0f, 10.0f }));
    EXPECT_FALSE (rootBox.getHeader().isDraggingNode());
    EXPECT_FALSE (rootBox.getHeader().getPowerButton().isVisible());
    EXPECT_TRUE (rootBox.getHeader().getParameterButton().isVisible()) << "a container's parameter button";

    // Where the power button would be, a double click folds nothing.
    auto tree = net.getChain().getValueTree();
    // A hidden component keeps its bounds, so the centre of the invisible power button is still a
    // usable position.
    const auto power = rootBox.getHeader().getPowerButton().getBounds().getCentre().toFloat();
    rootBox.getHeader().mouseDoubleClick (headerMouse (rootBox.getHeader(), power, power, {}, 2));
    EXPECT_FALSE ((bool) tree["Folded"]);

    // The title keeps clear of the power button's square and the parameter button's beside it,
    // though the power button is hidden: a long title starts after both (24 px each).
    tree.setProperty ("Name", juce::String::repeatedString ("Mm", 60), nullptr);
    // The name is now 120 characters long, far too wide for the header, so the title fills
    // whatever room it is given and would spill into the left 48 pixels if its area began too
    // early.
    auto& header = rootBox.getHeader();
    juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);

    {
        juce::Graphics g (image);
        // paint() is called directly, so the image holds the header's own drawing without its
        // child components. An icon of a button can therefore not be counted as part of the title.
        header.paint (g);
    }

    // Counts light pixels in the columns from x0 up to, but not including, x1. The header's ground
    // is a dark grey with a brightness of about 0.33 (0x55 of 0xff), so the limit of 0.8 lets the
    // title through and not the ground.
    auto brightPixels = [&image] (int x0, int x1)
    {
        int n = 0;

        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                n += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

        return n;
    };

    EXPECT_EQ (brightPixels (0, 48), 0) << "no title over the buttons on the left";
    EXPECT_GT (brightPixels (48, header.getWidth() - 48), 0) << "the title itself";
}

TEST (NodeComponentHeader, AClickSelectsAndASecondOneDeselects)
{
    HeaderFixture f;
    const juce::Point<float> p (50.0f, 10.0f);

    // No press is sent first: a release whose position equals its press position is enough for a
    // click. Without modifier keys it toggles, so the same event sent again below deselects the
    // node.
    f.header().mouseUp (headerMouse (f.header(), p, p));
    EXPECT_TRUE (f.net.network.isSelected (f.node.get()));
    // The box is asked without running the message loop, so after a click on its header it has to
    // know its new state by the time mouseUp() returns.
    EXPECT_TRUE (f.box->isSelected());

    f.header().mouseUp (headerMouse (f.header(), p, p));
    EXPECT_FALSE (f.net.network.isSelected (f.node.get()));
    EXPECT_FALSE (f.box->isSelected());
}

TEST (NodeComponentHeader, DoubleClickFoldsAndTheButtonsBypassAndDelete)
{
    HeaderFixture f;
    auto tree = f.node->getValueTree();

    f.header().mouseDoubleClick (headerMouse (f.header(), { 100.0f, 10.0f }, { 100.0f, 10.0f }, {}, 2));
    EXPECT_TRUE ((bool) tree["Folded"]);

    // Folded is already true from the first double click, so if this one were handled as well, the
    // toggle would show up as false.
    const auto power = f.header().getPowerButton().getBounds().getCentre().toFloat();
    f.header().mouseDoubleClick (headerMouse (f.header(), power, power, {}, 2));
    EXPECT_TRUE ((bool) tree["Folded"]) << "not on the power button";

    // The toggle state has to be set before the handler is called, since an off button is what
    // stands for a bypassed node. With dontSendNotification the change calls no listener, so the
    // handler runs once, from the next line.
    f.header().getPowerButton().setToggleState (false, juce::dontSendNotification);
    f.header().buttonClicked (&f.header().getPowerButton());
    EXPECT_TRUE ((bool) tree["Bypassed"]);

    // The node is selected first so that the last check has something to lose: deleting must also
    // take the node out of the selection. The fixture's own reference keeps the node alive for
    // that check, and the local tree handle stays usable after its removal.
    f.net.network.addToSelection (f.node.get(), {});
    f.header().buttonClicked (&f.header().getDeleteButton());
    EXPECT_FALSE (tree.getParent().isValid());
    EXPECT_FALSE (f.net.network.isSelected (f.node.get()));
}

TEST (NodeComponentHeader, RenamingWritesTheNameOnReturnAndOnEscape)
{
    // Both keys run through the same expectations: escape keeps the typed text here just as return
    // does, and does not bring back the old name.
    for (const bool escape : { false, true })
    {
        SCOPED_TRACE (escape ? "escape" : "return");
        HeaderFixture f;

        EXPECT_TRUE (f.box->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
        auto* editor = f.header().getRenameEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "osc") << "the id while there is no name";
        EXPECT_EQ (editor->getBounds(), f.header().getLocalBounds());

        // The framework's editing style: dark text on a translucent white field.
        EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId).getARGB(), 0xff000000u);
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0x73ffffffu);
        EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff90ffb1u);
        EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId).getARGB(), 0xcc000000u);

        // The text is set silently and the editor's callback is then called by hand, so no
        // keyboard focus is needed for the test.
        editor->setText ("Oscillator", juce::dontSendNotification);
        (escape ? editor->onEscapeKey : editor->onReturnKey)();

        // The rename may finish later on the message loop, so the name is read once the header has
        // let go of its editor. The local editor pointer must not be used after this point, as the
        // component may be gone.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the rename to be committed", [&] { return f.header().getRenameEditor() == nullptr; }));
        EXPECT_EQ (f.node->getValueTree()["Name"].toString(), "Oscillator");
        EXPECT_EQ (f.node->getName(), "Oscillator");
    }
}

TEST (NodeComponentHeader, OnlyAPlainF2OpensOneRenameEditorInTheTitleFont)
{
    HeaderFixture f;

    // Each modifier is tried alone. Outside macOS, JUCE's command modifier is the control key, so
    // the last case repeats the second there.
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                             juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier })
    {
        EXPECT_FALSE (f.box->keyPressed (juce::KeyPress (juce::KeyPress::F2Key, juce::ModifierKeys (mods), 0))) << mods;
        EXPECT_EQ (f.header().getRenameEditor(), nullptr) << mods;
    }

    // The header hands its keys to the box; a second F2 keeps the open editor.
    EXPECT_TRUE (f.header().keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    auto* editor = f.header().getRenameEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (f.box->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_EQ (f.header().getRenameEditor(), editor);

    // An unchanged pointer would not reveal a second editor that was added to the header without
    // being returned, so the text editors among its children are counted too.
    int editors = 0;

    for (auto* c : f.header().getChildren())
        editors += dynamic_cast<juce::TextEditor*> (c) != nullptr ? 1 : 0;

    EXPECT_EQ (editors, 1);
    EXPECT_EQ (editor->getFont().getTypefaceName(), kobu::StaticTypefaces::getDefaultFont (14.0f).getTypefaceName());
    EXPECT_EQ (editor->getFont().getTypefaceStyle(), kobu::StaticTypefaces::getDefaultFont (14.0f).getTypefaceStyle());
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 14.0f);
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FALSE (f.box->keyPressed (juce::KeyPress ('a'))) << "other keys are passed on";
}

TEST (NodeComponentHeader, AutoFixMendsCompilationErrorsAndKeepsTheOthers)
{
    // allowCompilation is the property's value in the network's tree after the fix, and an empty
    // var means it was not set. An uncompiled network gets true, one that cannot be compiled gets
    // false, and a missing parent is mended without touching the property.
    const struct
    {
        int code;
        bool offered, removed;
        juce::var allowCompilation;
    } cases[] = {
        { Error::NeedsCompilation, true, true, true },
        { Error::NotCompilable, true, true, false },
        { Error::NoParentFound, true, true, juce::var() },
        { Error::BlockSizeNotAllowed, false, false, juce::var() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        HeaderFixture f;
        f.net.network.setNumChannels (2);
        f.net.network.prepareToPlay (44100.0, 512);
        // The call above may already have raised the counter, so the later check compares with
        // this value instead of a fixed number.
        const auto prepares = f.net.network.getNumPrepareCalls();

        f.net.network.addError (f.node.get(), Error (c.code, 0, 0));
        // A hidden fix button is also the state before the error, so for the error that offers no
        // fix the button alone would prove nothing. The message text is required as well, as the
        // sign that the error has reached the box.
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the error to reach the header", [&]
        {
            return f.header().getFixButton().isVisible() == c.offered && f.box->getErrorMessage().isNotEmpty();
        }));
        EXPECT_EQ (f.box->getOutlineColour(), juce::Colour (0xffff0000));

        // Called directly, so it also runs for the error whose button is hidden. There the error
        // has to stay, yet the network is prepared once more as in the other cases.
        f.header().autoFix();

        EXPECT_EQ (f.net.network.getErrors (f.node.get()).isEmpty(), c.removed);
        EXPECT_EQ (f.net.network.getValueTree()["AllowCompilation"], c.allowCompilation);
        EXPECT_EQ (f.net.network.getNumPrepareCalls(), prepares + 1) << "prepared again";

        if (c.removed)
        {
            EXPECT_FALSE (f.header().getFixButton().isVisible());
        }
    }
}

TEST (NodeComponentHeader, TheFixButtonFollowsTheErrorWhenItIsReplacedOrRemoved)
{
    HeaderFixture f;
    auto& handler = f.net.network.getErrorHandler();
    auto& fix = f.header().getFixButton();

    // The calls below ask for shown and hidden in turn, starting from a hidden button, so no wait
    // can succeed on a state left over from the step before. A new step should keep that
    // alternation.
    const auto waitFor = [&] (const char* what, bool visible)
    {
        return kobu::test::runMessageLoopUntil (what, [&] { return fix.isVisible() == visible; });
    };

    f.net.network.addError (f.node.get(), Error (Error::NeedsCompilation, 0, 0));
    ASSERT_TRUE (waitFor ("the fix for an uncompiled network", true));

    // The node's error is replaced by one the editor cannot mend: the button goes.
    f.net.network.addError (f.node.get(), Error (Error::BlockSizeNotAllowed, 0, 0));
    ASSERT_TRUE (waitFor ("the fix to go with the replaced error", false));

    // ... and comes back for a mendable one.
    f.net.network.addError (f.node.get(), Error (Error::NoParentFound, 0, 0));
    ASSERT_TRUE (waitFor ("the fix for a node without a parent", true));

    // Removing the error (as a preparation does, with all codes) takes the button away and
    // clears the message.
    handler.removeError (f.node.get(), Error::numErrorCodes);
    EXPECT_TRUE (handler.getCustomMessage().isEmpty());
    ASSERT_TRUE (waitFor ("the fix to go with the removed error", false));
    EXPECT_TRUE (f.box->getErrorMessage().isEmpty());
    EXPECT_NE (f.box->getOutlineColour(), juce::Colour (0xffff0000));

    // Removing for every node (a null node) with a code removes that code wherever it is.
    f.net.network.addError (f.node.get(), Error (Error::NotCompilable, 0, 0));
    ASSERT_TRUE (waitFor ("the fix for a network that cannot be compiled", true));
    handler.removeError (nullptr, Error::NotCompilable);
    ASSERT_TRUE (waitFor ("the fix to go after a removal for every node", false));
    EXPECT_TRUE (handler.getEntries().isEmpty());

    // The kinds that outlive a preparation stay when all codes are removed.
    f.net.network.addError (f.node.get(), Error (Error::NeedsSoftBypass, 0, 0));
    handler.removeError (f.node.get(), Error::numErrorCodes);
    // The list was empty before this error was added, so the one entry left is that error.
    EXPECT_EQ (handler.getEntries().size(), 1);
}

TEST (NodeComponentHeader, AnErrorMessageRunsFromTwentyPixelsInToTheBoxsRightEdge)
{
    HeaderFixture f;    // a box of 200 x 120
    // The long run of wide letters is there to fill the lines up to their right end, which the
    // last check below needs.
    f.net.network.addError (f.node.get(), Error (Error::BlockSizeNotAllowed, 0, 0), juce::String::repeatedString ("M", 80));
    ASSERT_FALSE (f.box->getErrorMessage().isEmpty());

    juce::Image image (juce::Image::ARGB, f.box->getWidth(), f.box->getHeight(), true);
    {
        juce::Graphics g (image);
        // Unlike paint(), this draws the children and whatever is painted over them too, so the
        // image holds the box as it appears on screen.
        f.box->paintEntireComponent (g, false);
    }

    // The text is light on the dark red tint; whatever shows through the tint stays darker.
    const auto textPixelsIn = [&] (int x0, int x1)
    {
        // The rows start 21 pixels below the header, which leaves out the title, and stop short of
        // the outline at the bottom. Both x0 and x1 are included in the count.
        int n = 0;

        for (int y = NodeComponent::headerHeight + 21; y < image.getHeight() - 2; ++y)
            for (int x = x0; x <= x1; ++x)
                n += image.getPixelAt (x, y).getGreen() > 0x90 ? 1 : 0;

        return n;
    };

    EXPECT_EQ (textPixelsIn (2, 19), 0) << "the text starts 20 pixels into the body";
    EXPECT_GT (textPixelsIn (21, 178), 0);
    // The body starts at x = 1 and is 198 wide. Text that starts at 21 and is 198 - 20 = 178 wide
    // ends at 199, while a width of 198 - 40 = 158 would end at 179 and leave the columns from 182
    // to 196 empty.
    EXPECT_GT (textPixelsIn (182, 196), 0) << "the lines are as wide as the body less 20 pixels, not less 40";
}

TEST (NodeComponentHeader, AnErrorMessageIsSetInTheTitleFont)
{
    HeaderFixture f;    // a box of 200 x 120
    const juce::String message ("Wrong block size here");
    f.net.network.addError (f.node.get(), Error (Error::BlockSizeNotAllowed, 0, 0), message);
    // The references below are drawn from the text the box reports, not from the message passed
    // in, so both sides of the comparison render the same string.
    const auto shown = f.box->getErrorMessage();
    ASSERT_FALSE (shown.isEmpty());

    // For the 200 x 120 box this is the rectangle 1, 25, 198, 94, the part inside the outline and
    // below the header.
    const auto body = juce::Rectangle<int> (1, NodeComponent::headerHeight + 1, f.box->getWidth() - 2,
                                            f.box->getHeight() - NodeComponent::headerHeight - 2);

    // The light pixels of the message's area: of the box, and of the same text drawn in a face.
    const auto inkOf = [&] (const juce::Image& image)
    {
        // The counted area runs from x = 21 to 198 and from y = 45 to 98, the same room the
        // references get for their text, so box and references are measured alike.
        int n = 0;

        for (int y = body.getY() + 20; y < body.getBottom() - 20; ++y)
            for (int x = body.getX() + 20; x < body.getRight(); ++x)
                n += image.getPixelAt (x, y).getGreen() > 0x90 ? 1 : 0;

        return n;
    };

    juce::Image image (juce::Image::ARGB, f.box->getWidth(), f.box->getHeight(), true);
    {
        juce::Graphics g (image);
        f.box->paintEntireComponent (g, false);
    }

    // The references are drawn on the box's own tinted body colour.
    const auto tinted = image.getPixelAt (body.getX() + 5, body.getY() + 5);

    // Draws the message as the box should, changing nothing but the face: ground, position, width
    // and size are the same for both fonts, so a difference in ink comes from the typeface.
    const auto drawnIn = [&] (const juce::Font& font)
    {
        juce::Image reference (juce::Image::ARGB, f.box->getWidth(), f.box->getHeight(), true);
        juce::Graphics g (reference);
        g.fillAll (tinted);
        kobu::MarkdownRenderer renderer (shown);
        // This is a copy, so the changes take effect once it is handed back with setStyleData(),
        // and that has to happen before the text is parsed and measured.
        auto style = renderer.getStyleData();
        style.fontSize = 13.0f;
        style.font = font;
        renderer.setStyleData (style);
        renderer.parse();
        const auto width = (float) (body.getWidth() - 20);
        // The height is capped at the body's height less 20 pixels above and below, 94 - 40 = 54
        // for this box.
        const juce::Rectangle<float> area ((float) body.getX() + 20.0f, (float) body.getY() + 20.0f, width,
                                           juce::jmin (renderer.getHeightForWidth (width), (float) body.getHeight() - 40.0f));
        renderer.draw (g, area.toNearestInt(), area);
        return inkOf (reference);
    };

    const auto box = inkOf (image);
    const auto bold = drawnIn (kobu::StaticTypefaces::getDefaultFont (14.0f));
    const auto regular = drawnIn (kobu::StaticTypefaces::getRegularFont (14.0f));
    // If both faces gave the same count, the comparison below could not tell them apart, so the
    // test stops here in that case.
    ASSERT_GT (bold, regular) << "the bold face has more ink";
    // The box only has to be closer to the bold count than to the regular one, which leaves room
    // for small differences in rendering.
    EXPECT_LT (std::abs (box - bold), std::abs (box - regular)) << "box " << box << ", bold " << bold << ", regular " << regular;
}

namespace
{
    /** The box's own drawing (without its children or overlays) into an image of its size. */
    juce::Image paintBox (std::function<void (juce::Graphics&)> paint, juce::Rectangle<int> size)
    {
        // The image starts fully transparent, so a pixel that the callback does not touch keeps an
        // alpha of 0. expectNear() and the selection test both rely on that.
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    /** A colour drawn with its alpha over an opaque one. */
    juce::Colour over (juce::Colour base, juce::uint32 argb)
    {
        // For example, 0x2b000000 is black with an alpha of 43, and over 0xff555555 it leaves 85 *
        // 212 / 255, about 71, in each channel.
        return base.overlaidWith (juce::Colour (argb));
    }

    void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
    {
        // One step of difference per channel is allowed for rounding in the blending. The alpha
        // must be exactly 0xff, so a pixel that was not drawn fails whatever its colour.
        const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 1; };
        EXPECT_TRUE (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
                     && near (actual.getBlue(), expected.getBlue()) && actual.getAlpha() == 0xff)
            << what << ": " << actual.toDisplayString (true) << " where " << expected.toDisplayString (true) << " is drawn";
    }
} // namespace

TEST (NodeComponentHeader, TheBoxIsDrawnInItsBodyShadowAndOutlineColours)
{
    HeaderFixture f;    // a box of 200 x 120 below a 24 pixel header
    const auto body = juce::Colour (0xff353535);
    const auto top = NodeComponent::headerHeight;

    // The case without a colour has to stay first: the property is set on one shared node and is
    // not removed again, so later in the list it would see the colour of the case before it.
    const struct { const char* nodeColour; juce::uint32 outline; } cases[] = {
        { nullptr, 0xff555555 },            // no node colour
        { "0x00FF0000", 0xff555555 },       // a colour without alpha counts as none
        { "0xFF2266AA", 0xff2266aa },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nodeColour != nullptr ? c.nodeColour : "none");

        if (c.nodeColour != nullptr)
            f.node->getValueTree().setProperty ("NodeColour", c.nodeColour, nullptr);

        const auto image = paintBox ([&] (juce::Graphics& g) { f.box->paint (g); }, f.box->getLocalBounds());
        const auto outline = juce::Colour (c.outline);

        // The side samples are taken at y = 80, well below the shadow that ends at y = 39, so they
        // meet the plain body colour. The last column and row of the 200 x 120 box are 199 and
        // 119.
        expectNear (image.getPixelAt (0, 80), outline, "the box outline, left");
        expectNear (image.getPixelAt (199, 80), outline, "the box outline, right");
        expectNear (image.getPixelAt (100, 119), outline, "the box outline, bottom");
        expectNear (image.getPixelAt (100, 0), outline, "the box outline, top");

        // The inner outline runs 2 pixels in from the sides and the bottom, 1 below the header.
        const auto inner = over (body, 0x69181818);
        // The pixels on either side of the line are checked against the body colour as well, which
        // pins the line to a width of one pixel and not just to its place.
        expectNear (image.getPixelAt (2, 80), inner, "the inner outline, left");
        expectNear (image.getPixelAt (197, 80), inner, "the inner outline, right");
        expectNear (image.getPixelAt (100, 117), inner, "the inner outline, bottom");
        expectNear (image.getPixelAt (1, 80), body, "outside the inner outline");
        expectNear (image.getPixelAt (3, 80), body, "inside the inner outline");
        expectNear (image.getPixelAt (100, 118), body, "below the inner outline");
        expectNear (image.getPixelAt (100, 116), body, "above the inner outline's bottom");

        // The shadow darkens the 15 pixels below the header, fading towards the body colour.
        const auto shade = [&] (int y) { return (int) image.getPixelAt (100, y).getGreen(); };
        // The body is grey, so one channel is enough. An alpha of 0x26 over 0x35 turns 53 into
        // about 45, so the whole fade spans some 8 steps, and the rows compared below lie 6 pixels
        // apart to show a clear difference.
        EXPECT_NEAR (shade (top), (int) over (body, 0x26000000).getGreen(), 1) << "the shadow starts at its darkest";
        EXPECT_LT (shade (top + 2), shade (top + 8));
        EXPECT_LT (shade (top + 8), shade (top + 14));
        EXPECT_LT (shade (top + 12), (int) body.getGreen()) << "the shadow is still there 12 pixels down";
        EXPECT_EQ (shade (top + 15), (int) body.getGreen()) << "no shadow from 15 pixels below the header";
    }
}

TEST (NodeComponentHeader, TheHeaderIsTheOutlineColourUnderADarkOverlay)
{
    HeaderFixture f;
    auto& header = f.header();
    // The pixel positions below assume this size, so a changed layout stops the test here instead
    // of failing as wrong colours.
    ASSERT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 200, NodeComponent::headerHeight));

    const auto image = paintBox ([&] (juce::Graphics& g) { header.paint (g); }, header.getLocalBounds());
    const auto outline = juce::Colour (0xff555555);

    expectNear (image.getPixelAt (0, 12), outline, "the left edge");
    expectNear (image.getPixelAt (199, 12), outline, "the right edge");
    expectNear (image.getPixelAt (100, 0), outline, "the top edge");
    // The overlay leaves one pixel of outline colour at the left, right and top but none at the
    // bottom: the sample at y = 23 is the last row of the 24 pixel header and is already darkened.
    expectNear (image.getPixelAt (1, 1), over (outline, 0x2b000000), "the overlay from 1 pixel in");
    expectNear (image.getPixelAt (198, 23), over (outline, 0x2b000000), "the overlay down to the bottom");
}

TEST (NodeComponentHeader, TheButtonsSitInTheirSquaresBesideTheFixArea)
{
    HeaderFixture f;
    auto& header = f.header();

    EXPECT_FALSE (header.getParameterButton().isVisible()) << "only containers show the parameter button";
    // Each button sits in a 24 pixel square, 3 pixels in on every side, which leaves 18. The power
    // button's square starts at 0, as the hidden parameter button takes no room, and the delete
    // button's starts at 200 - 24 = 176, hence 179.
    EXPECT_EQ (header.getPowerButton().getBounds(), juce::Rectangle<int> (3, 3, 18, 18));
    EXPECT_EQ (header.getDeleteButton().getBounds(), juce::Rectangle<int> (179, 3, 18, 18));

    f.net.network.addError (f.node.get(), Error (Error::NoParentFound, 0, 0));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fix button to show", [&] { return header.getFixButton().isVisible(); }));

    // The fix button takes the left 70 pixels; the power button follows them.
    EXPECT_EQ (header.getFixButton().getBounds(), juce::Rectangle<int> (3, 3, 64, 18));
    EXPECT_EQ (header.getPowerButton().getBounds(), juce::Rectangle<int> (73, 3, 18, 18));
    EXPECT_EQ (header.getDeleteButton().getBounds(), juce::Rectangle<int> (179, 3, 18, 18));

    // A header narrower than the fix area gives it all the room and the buttons none.
    f.box->setSize (50, 120);
    // At 50 pixels the fix area is cut to the header's width, 50 - 6 = 44, and nothing remains for
    // the two squares. The new size is laid out at once, so no message loop has to run first.
    EXPECT_EQ (header.getFixButton().getBounds(), juce::Rectangle<int> (3, 3, 44, 18));
    EXPECT_EQ (header.getPowerButton().getWidth(), 0);
    EXPECT_EQ (header.getDeleteButton().getWidth(), 0);
}

TEST (NodeComponentHeader, ASelectedBoxIsOutlinedInGreen)
{
    HeaderFixture f;
    // Each call paints afresh, so the same lambda shows the state before and after the selection.
    const auto overlay = [&] { return paintBox ([&] (juce::Graphics& g) { f.box->paintOverChildren (g); }, f.box->getLocalBounds()); };

    EXPECT_EQ (overlay().getPixelAt (0, 60).getAlpha(), 0) << "no outline while the node is not selected";

    f.net.network.addToSelection (f.node.get(), {});
    // The selection is made at the network and not through the header, so the box may hear of it
    // later, and the message loop has to run before the overlay is painted again.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the box to know it is selected", [&] { return f.box->isSelected(); }));

    const auto image = overlay();
    // An opaque colour on a transparent image involves no blending, so the comparison can be exact
    // here.
    EXPECT_EQ (image.getPixelAt (0, 60), juce::Colour (0xff90ffb1));
    EXPECT_EQ (image.getPixelAt (199, 60), juce::Colour (0xff90ffb1));
    EXPECT_EQ (image.getPixelAt (1, 60).getAlpha(), 0) << "one pixel wide";
}

} // namespace vantra
