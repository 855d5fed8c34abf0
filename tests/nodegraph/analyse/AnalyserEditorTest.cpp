// The data-slot editor over an analyser's display buffer: the display's fixed size and the
// layout around it, the slot menu with the network's external buffers, the marker of an
// external slot, the choices of the menu, the display that follows the holder's switch (also
// when the editor goes first), the zoom it follows and the ring's property editor.

#include "nodegraph/data/SlotTestNode.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/analyse/analyse_base.h"
#include "nodegraph/analyse/ui/AnalyserEditors.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DataEditors.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"

#include <gtest/gtest.h>

namespace vantra::analyse_tests
{

using namespace vantra::analyse;
using DataType = brel::ExternalData::DataType;

namespace
{
    /** The network's data: some display buffers. */
    struct NetworkData : public brel::ExternalDataHolderWithForcedUpdate
    {
        explicit NetworkData (int numBuffers)
        {
            for (int i = 0; i < numBuffers; ++i)
                rings.add (new kobu::SimpleRingBuffer());
        }

        // Only display buffers are counted; for the other types the count is 0, which matches the
        // getters below that return null.
        int getNumDataObjects (DataType t) const override           { return t == DataType::DisplayBuffer ? rings.size() : 0; }
        kobu::Table* getTable (int) override                        { return nullptr; }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        // The array's operator[] gives null for an index out of range, so asking for slot 3 of
        // three buffers yields no ring instead of failing.
        kobu::SimpleRingBuffer* getDisplayBuffer (int i) override   { return rings[i].get(); }
        bool isDataHolderActive() const override                    { return true; }

        juce::ReferenceCountedArray<kobu::SimpleRingBuffer> rings;
    };

    using Node = data_tests::SlotTestNode;

    /** An analyser (the fft by default) with its slot holder in a node of a network with
        three buffers.
    */
    template <class T = Helpers::FFT>
    struct AnalyserSlot
    {
        // The node gets its network before the holder is initialised with it, so the network is in
        // place for whatever the holder looks up there.
        explicit AnalyserSlot (int numExternal = 3) : network (numExternal)
        {
            node.network = &network;
            holder.initialise (&node);
        }

        // Writes to the holder's tree as a change from outside would. -1 stands for the embedded
        // data, 0 and up for the network's buffers.
        void setIndex (int index)               { holder.getDataTree().setProperty ("Index", index, nullptr); }
        int getIndex() const                    { return (int) holder.getDataTree().getProperty ("Index"); }

        NetworkData network;
        Node node;
        analyse_base<T> analyser;
        // Declared after the analyser it refers to and the node it is initialised with: members
        // are destroyed in reverse order, so the holder goes before both.
        data::dynamic::displaybuffer holder { analyser, 0 };
        kobu::PooledUIUpdater updater;
    };

    using FFTSlot = AnalyserSlot<>;

    // The parts of a menu item that the tests compare, copied out so that they outlive the menu
    // they came from.
    struct MenuItem { int id; juce::String text; bool ticked; bool separator; };

    std::vector<MenuItem> itemsOf (const juce::PopupMenu& m)
    {
        std::vector<MenuItem> items;

        // The iterator does not descend into submenus by default, so only the top level is listed.
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator });
        }

        return items;
    }

    /** The brightest pixel of the editor's image in the area. */
    float brightnessIn (juce::Component& c, juce::Rectangle<int> area)
    {
        return kobu::test::maxBrightness (kobu::test::paintIntoImage (c), area);
    }
} // namespace

TEST (AnalyserEditor, TheSpectrumEditorTakesTheDisplaysSizeAndLaysOutAroundIt)
{
    FFTSlot slot;
    ui::fft_editor editor (&slot.updater, &slot.holder);

    EXPECT_EQ (editor.getWidth(), 512);
    EXPECT_EQ (editor.getHeight(), 256);
    // The button is 22 pixels square and 3 away from the right and bottom edges: 512 - 22 - 3 =
    // 487 and 256 - 22 - 3 = 231.
    EXPECT_EQ (editor.getSlotButton().getBounds(), juce::Rectangle<int> (487, 231, 22, 22));
    ASSERT_NE (editor.getDataEditor(), nullptr);
    // A column of 28 pixels (the button's 22 and 3 on either side) stays free at the left and the
    // right, and 3 pixels at the top: 512 - 2 * 28 = 456 wide and 256 - 3 = 253 high.
    EXPECT_EQ (editor.getDataEditor()->getBounds(), juce::Rectangle<int> (28, 3, 456, 253));
    EXPECT_EQ (editor.getDataEditor()->getComplexData(), slot.holder.getCurrentData());
    EXPECT_FALSE (editor.getSlotButton().getToggleState());
    EXPECT_TRUE (editor.getLabelText().isEmpty());

    // Each over a ring of its own kind (once the displays are listed, a ring's display is
    // the one of its kind).
    AnalyserSlot<Helpers::Oscilloscope> oscSlot;
    AnalyserSlot<Helpers::GonioMeter> gonSlot;
    ui::osc_editor osc (&oscSlot.updater, &oscSlot.holder);
    ui::gon_editor gon (&gonSlot.updater, &gonSlot.holder);
    EXPECT_EQ (osc.getBounds(), juce::Rectangle<int> (0, 0, 512, 200));
    EXPECT_EQ (gon.getBounds(), juce::Rectangle<int> (0, 0, 256, 256));

    // Without data: only the button, in the default size.
    ui::fft_editor empty (&slot.updater, nullptr);
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (0, 0, 512, 130));
    EXPECT_EQ (empty.getDisplay(), nullptr);
    // The same margins in the default height: 130 - 22 - 3 = 105.
    EXPECT_EQ (empty.getSlotButton().getBounds(), juce::Rectangle<int> (487, 105, 22, 22));

    // Too small for the margins: nothing negative.
    editor.setSize (40, 20);

    // At a width of 40 the two side columns alone take 56, so plain subtraction would give the
    // display a width of -16. The cast gives both list elements one pointer type.
    for (auto* c : { (juce::Component*) &editor.getSlotButton(), editor.getDisplay() })
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
}

TEST (AnalyserEditor, AnExternalSlotIsTickedMarkedAndLabelledAndTheMenuMovesTheSlot)
{
    FFTSlot slot;
    ui::fft_editor editor (&slot.updater, &slot.holder);
    const auto label = editor.getLabelArea().withHeight (14);
    // Measured while the slot is still embedded, over the same area as later, so that the
    // comparison shows what the label adds to the background.
    const float embeddedBrightness = brightnessIn (editor, label);

    slot.setIndex (0);
    auto* external = slot.network.rings.getUnchecked (0).get();
    // The editor exchanges its display by message, not within setIndex(), so the loop has to run
    // first. The null check covers a moment without a display.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the display of slot 1", [&]
    {
        auto* display = editor.getDataEditor();
        return display != nullptr && display->getComplexData() == external;
    }));

    EXPECT_TRUE (editor.getSlotButton().getToggleState());
    // Labels and menu texts count from 1 while the index counts from 0.
    EXPECT_EQ (editor.getLabelText(), "#1");
    EXPECT_FALSE (editor.getSlotOutline().isEmpty());
    EXPECT_GT (brightnessIn (editor, label), embeddedBrightness + 0.3f) << "the label is drawn";

    const auto items = itemsOf (editor.createMenu());
    // The embedded data has id 1 and a slot its index plus 2, so index 0 is item 2. The item for a
    // new slot follows the last one, here 3 + 2 = 5, and the two extras have fixed ids.
    const std::vector<std::tuple<int, juce::String, bool>> expected {
        { 1, "Embedded", false },
        { 2, "External DisplayBuffer Slot #1", true },
        { 3, "External DisplayBuffer Slot #2", false },
        { 4, "External DisplayBuffer Slot #3", false },
        { 5, "Add new external DisplayBuffer", false },
        { 0, "", false },
        { 9000, "Edit Properties", false },
        { 9001, "Show in big popup", false },
    };

    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (items[i].id, std::get<0> (expected[i]));
        EXPECT_EQ (items[i].text, std::get<1> (expected[i]));
        EXPECT_EQ (items[i].ticked, std::get<2> (expected[i]));
        EXPECT_EQ (items[i].separator, i == 5);
    }

    // Dismissing and the big popup (outside a floating tile) change nothing; the slots and the
    // new one move the slot.
    for (const int nothing : { 0, 9001 })
    {
        editor.performMenuAction (nothing);
        EXPECT_EQ (slot.getIndex(), 0);
    }

    struct Choice { int id; int index; };

    // Ids map back to indices by subtracting 2: 3 gives 1, 5 gives 3 and 1 gives -1. Index 3 lies
    // one past the network's three buffers, and NetworkData adds none, so the menu keeps its size
    // and ticks item 5.
    for (const auto c : { Choice { 3, 1 }, Choice { 5, 3 }, Choice { 1, -1 } })
    {
        editor.performMenuAction (c.id);
        EXPECT_EQ (slot.getIndex(), c.index) << c.id;

        // The menu ticks the item of the slot in use, the last one for the slot it asked for.
        std::vector<int> ticked;

        // The menu is built anew from the current index, so the tick is right without running the
        // message loop.
        for (const auto& item : itemsOf (editor.createMenu()))
            if (item.ticked)
                ticked.push_back (item.id);

        EXPECT_EQ (ticked, std::vector<int> { c.id }) << c.id;
    }

    // The last choice was the embedded data; the button and label are checked only after the loop
    // has run, as the editor follows a switch by message.
    kobu::test::runMessageLoopFor (10);
    EXPECT_FALSE (editor.getSlotButton().getToggleState());
    EXPECT_TRUE (editor.getLabelText().isEmpty());
}

TEST (AnalyserEditor, TheBigPopupShowsALargeDisplayOfTheDataInTheTilesPopup)
{
    FFTSlot slot;
    kobu::FloatingTile root (nullptr);
    root.setSize (1000, 700);

    // Held by pointer so that the test can destroy the editor while the tile and its popup still
    // exist.
    auto editor = std::make_unique<ui::fft_editor> (&slot.updater, &slot.holder);
    // The popup belongs to the floating tile around the editor; without such a parent, action 9001
    // does nothing.
    root.addAndMakeVisible (*editor);
    editor->setTopLeftPosition (20, 20);

    editor->performMenuAction (9001);

    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    using Display = std::remove_pointer_t<decltype (editor->getDataEditor())>;
    // The type is taken from getDataEditor(), so the cast checks that the popup holds the same
    // kind of display as the editor.
    auto* display = dynamic_cast<Display*> (popup->getContent());
    ASSERT_NE (display, nullptr);
    EXPECT_NE (display, editor->getDataEditor()) << "a display of its own";
    EXPECT_EQ (display->getComplexData(), slot.holder.getCurrentData());
    EXPECT_EQ (popup->getContent()->getWidth(), 800);
    EXPECT_EQ (popup->getContent()->getHeight(), 400);
    EXPECT_EQ (popup->getAttachedComponent(), &editor->getSlotButton());
    EXPECT_MATCHES_REFERENCE_IMAGES (*popup, "fft-big-popup");

    // The popup goes with the editor it belongs to.
    editor = nullptr;
    // Checked without running the message loop: the popup has to be gone as soon as the editor is.
    EXPECT_EQ (root.getCurrentPopup(), nullptr);
}

TEST (AnalyserEditor, WithoutNetworkDataTheMenuOffersTheEmbeddedDataAndTheExtrasOnly)
{
    FFTSlot slot;
    // The holder was initialised with the network present, and the menu still has to go by what
    // the node says now: neither slots nor an item to add one.
    slot.node.network = nullptr;
    ui::fft_editor editor (&slot.updater, &slot.holder);

    const auto items = itemsOf (editor.createMenu());
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, "Embedded");
    EXPECT_TRUE (items[0].ticked);
    EXPECT_TRUE (items[1].separator);
    EXPECT_EQ (items[2].id, 9000);
    EXPECT_EQ (items[3].id, 9001);
}

TEST (AnalyserEditor, APendingRebuildOfAnEditorThatIsGoneDoesNothing)
{
    FFTSlot slot;
    auto editor = std::make_unique<ui::fft_editor> (&slot.updater, &slot.holder);

    slot.setIndex (1);
    // The switch has left a rebuild waiting in the message queue. Destroying the editor before it
    // is dispatched makes the message arrive for an object that no longer exists.
    editor = nullptr;
    kobu::test::dispatchPendingMessages();

    // The holder made the switch by itself and does not depend on an editor.
    EXPECT_EQ (slot.holder.getCurrentData(), slot.network.rings.getUnchecked (1).get());
}

TEST (AnalyserEditor, TheZoomIsTheProductOfTheParentsScales)
{
    FFTSlot slot;
    ui::fft_editor editor (&slot.updater, &slot.holder);
    EXPECT_FLOAT_EQ (editor.computeZoom(), 1.0f);

    juce::Component outer, inner;
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (editor);
    outer.setTransform (juce::AffineTransform::scale (2.0f));
    // The uneven scale counts with the mean of its axes, (1.5 + 0.5) / 2 = 1, so the product is 2
    // * 1 = 2; either axis alone would give 3 or 1.
    inner.setTransform (juce::AffineTransform::scale (1.5f, 0.5f));

    EXPECT_FLOAT_EQ (editor.computeZoom(), 2.0f);
    // The editor was declared before its parents and outlives them, so it is taken out while both
    // still exist.
    inner.removeChildComponent (&editor);
}

TEST (AnalyserEditor, ARingsDisplayComesFromTheFactoryForItsKindAndItsPropertiesCanBeEdited)
{
    // Lists the displays by kind of ring, which lets the plain editor below, which names no
    // display type, come up with the spectrum.
    Factory::installEditors();

    FFTSlot slot;
    data::ui::displaybuffer_editor plain (&slot.updater, &slot.holder);
    EXPECT_NE (dynamic_cast<ui::simple_fft_display*> (plain.getDisplay()), nullptr);
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (0, 0, 512, 256));

    auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (slot.holder.getCurrentData());
    auto panel = data::ui::pimpl::editor_base::createPropertyEditor (ring);
    // Also covers the cast above: a ring of another type would arrive as null, and null gives no
    // panel, as the last check shows.
    ASSERT_NE (panel, nullptr);

    auto* properties = dynamic_cast<juce::PropertyPanel*> (panel.get());
    ASSERT_NE (properties, nullptr);
    EXPECT_GT (properties->getTotalContentHeight(), 8 * 20);

    EXPECT_EQ (data::ui::pimpl::editor_base::createPropertyEditor (nullptr), nullptr);
}

} // namespace vantra::analyse_tests

namespace vantra::analyse_tests
{

TEST (AnalyserEditor, AnAnalyserNodeShowsItsDisplayEditorOnceTheEditorsAreListed)
{
    // Declared first and so released last, after the network, the node and the editor that are
    // made while it is held.
    NodePropertyRegistry::ScopedReference registry;
    Factory::installEditors();

    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    // "FactoryPath" selects the kind of node, while "ID" only names it. The cast gives null both
    // when nothing was created and when the node is not a wrapper.
    auto* node = dynamic_cast<WrapperNode*> (network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "f" }, { "FactoryPath", "analyse.fft" } })));
    ASSERT_NE (node, nullptr);

    kobu::PooledUIUpdater updater;
    // The caller owns the component. It is declared after the updater whose pointer it was given,
    // so it is destroyed first.
    std::unique_ptr<juce::Component> c (node->createExtraComponent (&updater));
    auto* editor = dynamic_cast<ui::fft_editor*> (c.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 512, 256));
    ASSERT_NE (editor->getDataEditor(), nullptr);
    // The node has been given no external slot, so the data shown is its own embedded ring.
    EXPECT_NE (editor->getDataEditor()->getComplexData(), nullptr);
}

} // namespace vantra::analyse_tests
