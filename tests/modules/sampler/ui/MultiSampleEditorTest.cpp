// The editors of the multi-sample providers, painted headless: the sample-map display's grid of
// items, the sample-map editor's list of maps, the SFZ editor's drop target, and the layouts.

#include "../MultiSampleTestHelpers.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include "modules/sampler/ui/SimpleSampleMapDisplay.h"
#include "modules/sampler/ui/XYZSFZProviderEditor.h"
#include "modules/sampler/ui/XYZSampleMapProviderEditor.h"

namespace kobu::test
{

using namespace sampler;

namespace multiSampleEditorTest
{
    // Builds a click by hand, with the component as both target and origin and the position at
    // zero, so that a test can pass it straight to a mouse handler without a window or a real
    // mouse.
    juce::MouseEvent makeClick (juce::Component& c, juce::ModifierKeys mods, int numClicks = 1)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, juce::Time(), {}, juce::Time(), numClicks, false };
    }
} // namespace multiSampleEditorTest

using namespace multiSampleEditorTest;

// Gives each test two embedded sample maps that differ only in the area they cover, so that the
// painted result, the list and the loaded string can all be told apart. The tests move them into
// the fixture's buffer and watch the editors attached to it.
class MultiSampleEditorTest : public MultiSampleFixture
{
protected:
    void SetUp() override
    {
        MultiSampleFixture::SetUp();
        SamplerSetup::installInterfaceCreators();

        const auto file = addRampFile ("full.wav", 1, 100);
        // Key and velocity limits are written out in full, since the display's bounds are computed
        // from both.
        auto everywhere = makeSample (file, 0, 127, 60);
        everywhere.setProperty ("LoVel", 0, nullptr);
        everywhere.setProperty ("HiVel", 127, nullptr);

        // The order matters: names[0] is the map that covers everything and names[1] the one with
        // keys 0 to 63 and velocities up to 63. The tests put these names after the provider's
        // prefix to load a map.
        names = embedSampleMaps ({ makeMap ("Full", { everywhere }),
                                   makeMap ("Corner", { makeSample (file, 0, 63, 30).setProperty ("HiVel", 63, nullptr) }) });
        // A fatal failure here keeps the test body from running, so the bodies can index both
        // names without a check.
        ASSERT_EQ (names.size(), 2);
    }

    juce::StringArray names;
};

//==============================================================================
TEST_F (MultiSampleEditorTest, TheDisplayDrawsItemsOnTheKeyAndVelocityGrid)
{
    SimpleSampleMapDisplay display;
    // 134 less 3 pixels on both sides leaves 128, so one key or one velocity step is exactly one
    // pixel and the expected bounds below are whole numbers.
    display.setSize (134, 134);
    EXPECT_EQ (display.getArea(), juce::Rectangle<float> (3.0f, 3.0f, 128.0f, 128.0f));

    // An empty buffer: only the dark frame.
    display.setComplexDataUIBase (buffer.get());
    EXPECT_TRUE (display.getEntryPath().isEmpty());

    auto empty = paintIntoImage (display);
    // The frame is black at about half opacity, so its alpha shows that it was painted while its
    // brightness stays at zero.
    EXPECT_EQ (empty.getPixelAt (67, 67).getAlpha(), 0x80);
    EXPECT_FLOAT_EQ (maxBrightness (empty), 0.0f);

    // An item over every key and velocity fills the area less a pixel on every side.
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));
    // Sent synchronously, so the display has rebuilt its path before the next line reads it.
    buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationSync);
    EXPECT_EQ (display.getEntryPath().getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 126.0f, 126.0f));

    auto full = paintIntoImage (display);
    EXPECT_GT (full.getPixelAt (67, 67).getBrightness(), 0.5f);
    EXPECT_FLOAT_EQ (full.getPixelAt (3, 67).getBrightness(), 0.0f) << "the inset pixel stays dark";

    // Keys grow to the right and velocities upwards: keys 0-63 at velocities 0-63 are the
    // bottom left quarter.
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[1]));
    buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationSync);
    // 64 keys span x 3 to 67, and the lower 64 velocities span y 67 to 131. Less one pixel on
    // every side that is 4 to 66 and 68 to 130, hence 62 by 62.
    EXPECT_EQ (display.getEntryPath().getBounds(), juce::Rectangle<float> (4.0f, 68.0f, 62.0f, 62.0f));

    // A moved play position rebuilds nothing; a content change does.
    const int rebuilds = display.getNumRebuilds();
    buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.5, juce::sendNotificationSync);
    EXPECT_EQ (display.getNumRebuilds(), rebuilds);
    buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationSync);
    EXPECT_GT (display.getNumRebuilds(), rebuilds);

    // A double click unloads the set.
    display.mouseDoubleClick (makeClick (display, {}, 2));
    EXPECT_EQ (buffer->toBase64String(), "");
    EXPECT_TRUE (buffer->getXYZItems().isEmpty());
}

// Follows the selection in both directions: from the box into the buffer, and from the buffer back
// to the box.
TEST_F (MultiSampleEditorTest, TheSampleMapEditorListsTheMapsAndLoadsTheChosenOne)
{
    XYZSampleMapProvider::Ptr provider (new XYZSampleMapProvider (&mc));
    // createEditor hands over ownership as the base type; the cast pointer below is only borrowed
    // and is valid as long as this one lives.
    std::unique_ptr<ComplexDataUIBase::EditorBase> created (provider->createEditor());
    auto* editor = dynamic_cast<XYZSampleMapProvider::Editor*> (created.get());
    ASSERT_NE (editor, nullptr);

    auto& box = editor->getMapSelector();
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), names[0]);
    // Item ids are the list index plus one, because a juce::ComboBox keeps id 0 for "nothing
    // selected". Id 2 is therefore names[1] and id 1 is names[0].
    EXPECT_EQ (box.getItemId (1), 2);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffaaaaaa));

    editor->setComplexDataUIBase (buffer.get());
    EXPECT_EQ (editor->getDisplay().getComplexData(), buffer.get());

    // Choosing a map loads it.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::SampleMap}" + names[1]);
    ASSERT_EQ (buffer->getXYZItems().size(), 1);

    // A map loaded elsewhere is shown once the buffer tells of it.
    buffer->setGlobalUIUpdater (mc.getGlobalUIUpdater());
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));
    // The change reaches the box through the message loop, not within the load call, so the test
    // has to run the loop until the selection follows.
    ASSERT_TRUE (runMessageLoopUntil ("the box to show the loaded map", [&] { return box.getSelectedId() == 1; }));

    // A map that is not listed selects nothing; a play position touches nothing.
    const auto unlisted = mapFolder.getChildFile ("Unlisted.xml");
    // Written to disk after the editor filled its list, and addressed by its full path, so the
    // buffer can load it while the box has no entry for it.
    writeSampleMapFile (unlisted, makeMap ("Unlisted", { makeSample ("{PROJECT_FOLDER}full.wav") }));
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + unlisted.getFullPathName()));
    editor->updateComboBoxItem();

    const int rebuilds = editor->getDisplay().getNumRebuilds();
    buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.25, juce::sendNotificationSync);
    // Lets any deferred reaction happen before the checks; otherwise an unwanted update could
    // arrive after them and go unnoticed.
    dispatchPendingMessages();
    // Still the id from the earlier load: an unlisted map leaves the old selection standing and
    // does not clear it.
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (editor->getDisplay().getNumRebuilds(), rebuilds);

    // Without its provider the editor loads nothing.
    provider = nullptr;
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::SampleMap}" + unlisted.getFullPathName());
}

// Both editors are built directly on their providers and get no buffer, since the layout depends
// on the size alone.
TEST_F (MultiSampleEditorTest, TheEditorsLayTheirPartsOutByHeight)
{
    XYZSampleMapProvider::Ptr mapProvider (new XYZSampleMapProvider (&mc));
    XYZSFZProvider::Ptr sfzProvider (new XYZSFZProvider (&mc));
    XYZSampleMapProvider::Editor mapEditor (*mapProvider);
    XYZSFZProvider::Editor sfzEditor (*sfzProvider);

    struct Case
    {
        int height;
        juce::Rectangle<int> box, mapDisplay, dropTarget, sfzDisplay;
    };

    // The bottom 28 pixels go to the box or the drop target, and the display keeps a gap of 10
    // above and below. At height 100 that is y 72 for the strip and 72 - 20 = 52 for the display.
    // At 44 only 16 pixels remain, less than the two gaps, so the display shrinks to nothing at y
    // 6. At 20 the strip takes everything. The box is 10 pixels narrower than the drop target.
    const Case cases[] = {
        { 100, { 0, 72, 190, 28 }, { 0, 10, 200, 52 }, { 0, 72, 200, 28 }, { 0, 10, 200, 52 } },
        { 20, { 0, 0, 190, 20 }, { 0, 0, 200, 0 }, { 0, 0, 200, 20 }, { 0, 0, 200, 0 } },
        { 44, { 0, 16, 190, 28 }, { 0, 6, 200, 0 }, { 0, 16, 200, 28 }, { 0, 6, 200, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        mapEditor.setSize (200, c.height);
        sfzEditor.setSize (200, c.height);

        EXPECT_EQ (mapEditor.getMapSelector().getBounds(), c.box);
        EXPECT_EQ (mapEditor.getDisplay().getBounds(), c.mapDisplay);
        EXPECT_EQ (sfzEditor.getDropTarget().getBounds(), c.dropTarget);
        EXPECT_EQ (sfzEditor.getDisplay().getBounds(), c.sfzDisplay);
    }
}

//==============================================================================
class SfzDropTargetTest : public MultiSampleEditorTest
{
protected:
    void SetUp() override
    {
        MultiSampleEditorTest::SetUp();
        writeFloatWav (folder.getChildFile ("a.wav"), makeRamp (1, 50));
        sfz = folder.getChildFile ("piano.sfz");
        // The sample path is relative, so the wave file has to lie in the same folder as the SFZ
        // file.
        ASSERT_TRUE (sfz.replaceWithText ("<region> sample=a.wav lokey=48 hikey=50\n"));
    }

    TemporaryFolder folder;
    juce::File sfz;
};

TEST_F (SfzDropTargetTest, OneSfzFileDroppedOnTheTargetLoadsIntoTheBuffer)
{
    XYZSFZProvider::Ptr provider (new XYZSFZProvider (&mc));
    std::unique_ptr<ComplexDataUIBase::EditorBase> created (provider->createEditor());
    auto* editor = dynamic_cast<XYZSFZProvider::Editor*> (created.get());
    ASSERT_NE (editor, nullptr);

    editor->setSize (300, 100);
    editor->setComplexDataUIBase (buffer.get());
    auto& target = editor->getDropTarget();

    struct Case { juce::StringArray files; bool accepted; };
    // Only the list of names decides: exactly one file, with the extension compared without regard
    // to case and taken from the very end of the name. The /x/ path shows that the file need not
    // exist at this point.
    const Case cases[] = {
        { { sfz.getFullPathName() }, true },
        { { "/x/PIANO.SFZ" }, true },
        { { sfz.getFullPathName(), sfz.getFullPathName() }, false },
        { { "/x/piano.wav" }, false },
        { { "/x/piano.sfz.txt" }, false },
        { {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (target.isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (", ");

    // Dragging over brightens the text; leaving restores it.
    EXPECT_FLOAT_EQ (target.getTextAlpha(), 0.6f);
    // Kept as the reference for the hover check, which compares the brightest painted pixel and
    // not just the reported alpha.
    const float idle = maxBrightness (paintIntoImage (target));

    target.fileDragEnter ({ sfz.getFullPathName() }, 10, 10);
    EXPECT_TRUE (target.isHovered());
    EXPECT_FLOAT_EQ (target.getTextAlpha(), 0.8f);
    EXPECT_GT (maxBrightness (paintIntoImage (target)), idle);

    target.fileDragExit ({ sfz.getFullPathName() });
    EXPECT_FLOAT_EQ (target.getTextAlpha(), 0.6f);
    EXPECT_TRUE (drawsTextOnlyInEmbeddedFaces (target)) << "the text in the framework's default face";

    // A drop loads the file through the provider.
    target.filesDropped ({ sfz.getFullPathName() }, 10, 10);
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::SFZ}" + sfz.getFullPathName());
    ASSERT_EQ (buffer->getXYZItems().size(), 1);
    // The end of a juce::Range is exclusive, so lokey 48 and hikey 50 become 48 to 51.
    EXPECT_EQ (buffer->getXYZItems().getReference (0).keyRange, juce::Range<int> (48, 51));

    // Without the provider a drop changes nothing.
    ASSERT_TRUE (buffer->fromBase64String ({}));
    provider = nullptr;
    target.filesDropped ({ sfz.getFullPathName() }, 10, 10);
    EXPECT_EQ (buffer->toBase64String(), "");
}

TEST_F (SfzDropTargetTest, AClickWithEitherButtonAsksForAFileThatThenLoads)
{
    XYZSFZProvider::Ptr provider (new XYZSFZProvider (&mc));
    XYZSFZProvider::Editor editor (*provider);
    editor.setSize (300, 100);
    editor.setComplexDataUIBase (buffer.get());
    auto& target = editor.getDropTarget();

    // The browser stands in for the file chooser, which needs a desktop.
    std::vector<std::function<void (const juce::File&)>> asked;
    target.setFileBrowser ([&] (std::function<void (const juce::File&)> onPicked) { asked.push_back (onPicked); });

    for (auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
        target.mouseDown (makeClick (target, juce::ModifierKeys (button)));

    // One request per button, in the order of the clicks; both are indexed below, so a missing one
    // must stop the test.
    ASSERT_EQ (asked.size(), (size_t) 2);
    EXPECT_EQ (target.getFileChooser(), nullptr);

    // Cancelled: nothing loads. Picked: the file loads through the provider.
    asked[0] (juce::File());
    EXPECT_EQ (buffer->toBase64String(), "");

    asked[1] (sfz);
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::SFZ}" + sfz.getFullPathName());
    EXPECT_EQ (buffer->getXYZItems().size(), 1);

    // A file picked after the provider went changes nothing.
    ASSERT_TRUE (buffer->fromBase64String ({}));
    provider = nullptr;
    // The same callback and the same file loaded a moment ago, so the missing provider is the only
    // difference.
    asked[1] (sfz);
    EXPECT_EQ (buffer->toBase64String(), "");
}

} // namespace kobu::test
