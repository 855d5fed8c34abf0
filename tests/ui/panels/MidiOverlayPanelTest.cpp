// The MIDI overlay panel: the overlays it offers, the one an index shows, the players it
// lists, its fixed height, and the players' listener lists that the overlays join.

#include "../../core/midi/MidiPlayerTestHelpers.h"

#include "ui/midi/MidiLooper.h"
#include "ui/midi/MidiOverlayFactory.h"
#include "ui/midi/SimpleCCViewer.h"
#include "ui/panels/MidiOverlayPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu::test
{

namespace
{
    // Builds MIDI overlay panels from layout objects and compares the overlay they show with the
    // module and index asked for. The object made here is what fromDynamicObject() reads, and the
    // fixture installs the interface creators before a tile's factory is asked for the panel by
    // name. The last test leaves the panel out: counting overlays are constructed on the player
    // directly, and the sequences it loads are reported to them through the message loop.
    juce::var overlayLayout (const juce::String& moduleId, int index)
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("ProcessorId", moduleId);
        obj->setProperty ("Index", index);
        // The var holds a counted reference to the object, so nobody has to delete the raw
        // pointer.
        return juce::var (obj);
    }

    /** Counts its notifications. */
    struct CountingOverlayForPanelTest : public MidiPlayerBaseType
    {
        using MidiPlayerBaseType::MidiPlayerBaseType;
        void sequenceLoaded (KobuMidiSequence::Ptr) override { ++loaded; }
        void sequencesCleared() override {}
        int loaded = 0;
    };
} // namespace

class MidiOverlayPanelTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
    }
};

TEST_F (MidiOverlayPanelTest, OffersTheFourOverlaysInOrder)
{
    MidiOverlayPanel panel (&mc, nullptr);
    juce::StringArray names;
    panel.fillIndexList (names);

    EXPECT_EQ (names, juce::StringArray ({ "Drag 'n Drop", "Midi Viewer", "Looper", "CC Viewer" }));
    // An unknown name gives null, not some default overlay.
    EXPECT_EQ (MidiOverlayFactory::getInstance().createOverlay ("Piano", player), nullptr);

    FloatingTile tile (&mc);
    const auto made = tile.getPanelFactory().createContent ("MidiOverlayPanel", &tile);
    EXPECT_NE (dynamic_cast<MidiOverlayPanel*> (made.get()), nullptr);
}

TEST_F (MidiOverlayPanelTest, IndexChoosesTheOverlayWithThePanelsColours)
{
    struct Case { int index; bool shown; int height; };

    // The indices follow the name list above: 0 is Drag 'n Drop at 40 pixels, 1 the viewer at 80,
    // 2 the looper at 92 and 3 the CC viewer at 200. 4 is one past the end and -1 means no choice;
    // both give no content and height 0. Each case gets a new panel, so no overlay is carried
    // over.
    for (const auto& c : { Case { 2, true, 92 }, Case { 3, true, 200 }, Case { 0, true, 40 }, Case { 1, true, 80 },
                           Case { 4, false, 0 }, Case { -1, false, 0 } })
    {
        MidiOverlayPanel panel (&mc, nullptr);
        panel.fromDynamicObject (overlayLayout ("Player", c.index));
        EXPECT_EQ (panel.getContentComponent() != nullptr, c.shown) << c.index;
        EXPECT_EQ (panel.getFixedHeight(), c.height) << c.index;
    }

    MidiOverlayPanel panel (&mc, nullptr);
    // The colour is set before fromDynamicObject() creates the overlay, and the layout names no
    // colours, so orange can reach the looper only from the panel's colour holder.
    panel.getColourHolder().setColour (FloatingTileContent::ColourHolder::itemColour1, juce::Colours::orange);
    panel.fromDynamicObject (overlayLayout ("Player", 2));
    auto* looper = dynamic_cast<MidiLooper*> (panel.getContentComponent());
    ASSERT_NE (looper, nullptr);
    EXPECT_EQ (looper->findColour (MidiPlayerBaseType::itemColour1Id), juce::Colours::orange);
    // The test sets no background colour, so this is the default: black at alpha 0x25, 37 of 255.
    EXPECT_EQ (looper->findColour (MidiPlayerBaseType::bgColourId), juce::Colour (0x25000000));
    EXPECT_EQ (looper->getPlayer(), player);

    // A module that is no player shows nothing.
    MidiOverlayPanel onSynth (&mc, nullptr);
    onSynth.fromDynamicObject (overlayLayout (synth->getId(), 2));
    EXPECT_EQ (onSynth.getContentComponent(), nullptr);
}

TEST_F (MidiOverlayPanelTest, ListsThePlayersOfTheTreeParentsFirst)
{
    auto* chain = synth->getMidiProcessorChain();
    auto* factory = chain->getFactoryType();
    auto* second = factory->createProcessor (factory->getProcessorTypeIndex ("MidiPlayer"), "Second");
    chain->getHandler()->add (second, nullptr);

    MidiOverlayPanel panel (&mc, nullptr);
    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_EQ (ids, juce::StringArray ({ "Player", "Second" }));
}

TEST_F (MidiOverlayPanelTest, OverlaysJoinAndLeaveThePlayersListeners)
{
    {
        CountingOverlayForPanelTest a (player), b (player);
        player->addSequence (makeSequence ({ { { 0.0, 60, 960.0 } } }, 3840.0), true);
        // Overlays are told asynchronously, so the message loop has to run before the counts
        // change.
        ASSERT_TRUE (runMessageLoopUntil ("both overlays to be told", [&] { return a.loaded == 1 && b.loaded == 1; }));

        // Registering again keeps one entry.
        player->registerSequenceListener (&a);
        player->addSequence (makeSequence ({ { { 0.0, 62, 960.0 } } }, 3840.0), true);
        ASSERT_TRUE (runMessageLoopUntil ("each overlay to be told once", [&] { return a.loaded == 2 && b.loaded == 2; }));
        // The wait ends as soon as both counts reach 2, when a surplus call could still be queued.
        // Emptying the queue brings it in: with two entries in the list, a would end at 3.
        dispatchPendingMessages();
        EXPECT_EQ (a.loaded, 2);
    }

    // Gone overlays are not told; an overlay without a player touches none.
    CountingOverlayForPanelTest withoutPlayer (nullptr);
    EXPECT_EQ (withoutPlayer.getPlayer(), nullptr);
    // Both counting overlays were destroyed with their scope. An entry left in the player's list
    // would now be called through a dangling pointer.
    player->addSequence (makeSequence ({ { { 0.0, 64, 960.0 } } }, 3840.0), true);
    dispatchPendingMessages();
    EXPECT_EQ (withoutPlayer.loaded, 0);
}

} // namespace kobu::test
