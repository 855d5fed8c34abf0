// The editor of a compiled node's complex data: one slot editor per data object, of the
// object's kind, in one column (odd counts) or in pairs (even counts), with the modulation
// drag handle below when asked for; the slot editors follow their objects and the editor
// survives its holder.

#include "nodegraph/data/SlotTestNode.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/data/OpaqueNodeDataHolder.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/OpaqueNodeDataHolderEditor.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace dataeditortest
{
    using DataType = brel::ExternalData::DataType;

    /** A compiled node that takes whatever data it is given. */
    struct DataUser
    {
        void prepare (PrepareSpecs)                 {}
        void reset()                                {}
        void process (ProcessData&)                 {}

        template <typename FD>
        void processFrame (FD&)                     {}

        void setExternalData (const void*, int)     {}
    };

    /** The network's data: one table in slot 0. */
    struct NetworkData : public brel::ExternalDataHolderWithForcedUpdate
    {
        int getNumDataObjects (DataType t) const override           { return t == DataType::Table ? 1 : 0; }
        kobu::Table* getTable (int i) override                      { return i == 0 ? table.get() : nullptr; }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }

        kobu::Table::Ptr table { new kobu::SampleLookupTable() };
    };

    using Node = data_tests::SlotTestNode;

    /** Counts of data objects per kind, in the kinds' order. */
    using Counts = std::array<int, (size_t) DataType::numDataTypes>;

    using kobu::test::paintsSomething;

    /** The table editor a slot's widget shows (the component itself or one inside it). */
    kobu::TableEditor* findTableEditorIn (juce::Component* c)
    {
        if (c == nullptr)
            return nullptr;

        if (auto* t = dynamic_cast<kobu::TableEditor*> (c))
            return t;

        for (auto* child : c->getChildren())
            if (auto* t = findTableEditorIn (child))
                return t;

        return nullptr;
    }
} // namespace dataeditortest

using namespace dataeditortest;

/** A compiled node with some data objects, its holder and the holder's editor. */
struct DataHolderEditor : public ::testing::Test
{
    void build (Counts counts, bool addDragger = false)
    {
        editor = nullptr;
        holder = nullptr;
        opaque.create<DataUser>();

        for (size_t k = 0; k < counts.size(); ++k)
            opaque.numDataObjects[k] = counts[k];

        node.network = &network;
        holder = std::make_unique<OpaqueNodeDataHolder> (opaque, &node);
        editor = std::make_unique<OpaqueNodeDataHolder::Editor> (*holder, &updater, addDragger);
    }

    /** The bounds of a slot editor (an impossible rectangle when there is none). */
    juce::Rectangle<int> boundsOf (int i) const
    {
        auto* e = editor->getDataEditor (i);
        return e != nullptr ? e->getBounds() : juce::Rectangle<int> (-1, -1, -1, -1);
    }

    kobu::PooledUIUpdater updater;
    NetworkData network;
    Node node;
    OpaqueNode opaque;
    std::unique_ptr<OpaqueNodeDataHolder> holder;
    std::unique_ptr<OpaqueNodeDataHolder::Editor> editor;
};

TEST_F (DataHolderEditor, OddCountsStackAndEvenCountsStandInPairs)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        const char* what;
        Counts counts;
        bool dragger;
        int width, height;
        std::vector<R> editors;
        R draggerBounds;
    };

    const Case cases[] = {
        { "one table",               { 1, 0, 0, 0, 0 }, false, 512, 130, { R (0, 0, 512, 130) }, {} },
        { "one table, dragger",      { 1, 0, 0, 0, 0 }, true,  512, 168, { R (0, 0, 512, 130) }, R (0, 140, 512, 28) },
        { "three tables",            { 3, 0, 0, 0, 0 }, false, 512, 390,
          { R (0, 0, 512, 130), R (0, 130, 512, 130), R (0, 260, 512, 130) }, {} },
        { "table and slider pack",   { 1, 1, 0, 0, 0 }, false, 440, 130,
          { R (0, 0, 220, 130), R (220, 0, 220, 130) }, {} },
        { "four, dragger",           { 2, 0, 1, 0, 1 }, true,  440, 298,
          { R (0, 0, 220, 130), R (220, 0, 220, 130), R (0, 130, 220, 130), R (220, 130, 220, 130) },
          R (0, 270, 440, 28) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        build (c.counts, c.dragger);

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        ASSERT_EQ (editor->getNumDataEditors(), (int) c.editors.size());

        for (int i = 0; i < editor->getNumDataEditors(); ++i)
            EXPECT_EQ (boundsOf (i), c.editors[(size_t) i]) << "editor " << i;

        EXPECT_EQ (editor->getDragger() != nullptr, c.dragger);

        if (auto* d = editor->getDragger())
        {
            EXPECT_EQ (d->getBounds(), c.draggerBounds);
        }

        // Built and laid out, the editor's own timer is stopped; the slot editors tick.
        EXPECT_FALSE (editor->isTimerRunning());
    }
}

TEST_F (DataHolderEditor, ResizingStretchesOneColumnAndLeavesPairsInPlace)
{
    build ({ 3, 0, 0, 0, 0 });

    // Wider and lower: full width, the last editor cut to what is left.
    editor->setSize (600, 300);
    EXPECT_EQ (boundsOf (0), juce::Rectangle<int> (0, 0, 600, 130));
    EXPECT_EQ (boundsOf (1), juce::Rectangle<int> (0, 130, 600, 130));
    EXPECT_EQ (boundsOf (2), juce::Rectangle<int> (0, 260, 600, 40));

    // Lower than two editors: the third gets nothing, and back up every editor has its own
    // height again.
    editor->setSize (300, 200);
    EXPECT_EQ (boundsOf (1), juce::Rectangle<int> (0, 130, 300, 70));
    EXPECT_EQ (boundsOf (2), juce::Rectangle<int> (0, 200, 300, 0));

    editor->setSize (512, 390);
    EXPECT_EQ (boundsOf (2), juce::Rectangle<int> (0, 260, 512, 130));

    build ({ 2, 2, 0, 0, 0 });
    std::vector<juce::Rectangle<int>> before;

    for (int i = 0; i < editor->getNumDataEditors(); ++i)
        before.push_back (boundsOf (i));

    editor->setSize (900, 500);

    for (int i = 0; i < editor->getNumDataEditors(); ++i)
        EXPECT_EQ (boundsOf (i), before[(size_t) i]) << "editor " << i;
}

TEST_F (DataHolderEditor, EveryObjectGetsTheEditorOfItsKindShowingIt)
{
    build ({ 1, 1, 1, 1, 1 });
    ASSERT_EQ (editor->getNumDataEditors(), 5);

    // Each slot editor is the one of its object's kind, its widget shows the object the
    // holder uses, and only the audio file's carries the drag handle.
    auto check = [this] (auto* slotEditor, int index, bool withHandle)
    {
        SCOPED_TRACE (index);
        ASSERT_NE (slotEditor, nullptr);
        auto* object = holder->getDataObject (index);
        ASSERT_TRUE (slotEditor->getDataEditor() != nullptr && object != nullptr);
        EXPECT_EQ (slotEditor->getDataEditor()->getComplexData(), object->getCurrentData());
        EXPECT_EQ (slotEditor->getDragHandle() != nullptr, withHandle);
        EXPECT_EQ (slotEditor->getWidth(), 512);
        EXPECT_EQ (slotEditor->getHeight(), 130);
    };

    check (dynamic_cast<data::ui::table_editor*> (editor->getDataEditor (0)), 0, false);
    check (dynamic_cast<data::ui::sliderpack_editor*> (editor->getDataEditor (1)), 1, false);
    check (dynamic_cast<data::ui::audiofile_editor*> (editor->getDataEditor (2)), 2, true);
    check (dynamic_cast<data::ui::filter_editor*> (editor->getDataEditor (3)), 3, false);
    check (dynamic_cast<data::ui::displaybuffer_editor*> (editor->getDataEditor (4)), 4, false);

    // The widgets: 28 px margins left and right, 3 px at the top; with the handle the widget
    // takes the full width above the handle's row and its 10 px gap.
    auto* table = dynamic_cast<data::ui::table_editor*> (editor->getDataEditor (0));
    auto* audio = dynamic_cast<data::ui::audiofile_editor*> (editor->getDataEditor (2));
    ASSERT_TRUE (table != nullptr && table->getDataEditor() != nullptr);
    ASSERT_TRUE (audio != nullptr && audio->getDataEditor() != nullptr && audio->getDragHandle() != nullptr);

    EXPECT_EQ (table->getDataEditor()->getBounds(), juce::Rectangle<int> (28, 3, 456, 127));
    EXPECT_EQ (audio->getDataEditor()->getBounds(), juce::Rectangle<int> (0, 3, 512, 89));
    EXPECT_EQ (audio->getDragHandle()->getBounds(), juce::Rectangle<int> (30, 104, 452, 24));
}

TEST_F (DataHolderEditor, TheWidgetFollowsTheHoldersSwitchToTheNetworksObject)
{
    build ({ 1, 0, 0, 0, 0 });
    auto* slotEditor = dynamic_cast<data::ui::table_editor*> (editor->getDataEditor (0));
    ASSERT_NE (slotEditor, nullptr);

    auto* own = holder->getTable (0);
    EXPECT_EQ (slotEditor->getDataEditor()->getComplexData(), own);

    auto slot = node.tree.getChildWithName ("ComplexData").getChildWithName ("Tables").getChild (0);
    ASSERT_TRUE (slot.isValid());

    slot.setProperty ("Index", 0, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the widget to show the network's table", [&]
    {
        return slotEditor->getDataEditor()->getComplexData() == network.table.get();
    }));

    slot.setProperty ("Index", -1, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the widget to show the holder's own table again", [&]
    {
        return slotEditor->getDataEditor()->getComplexData() == own;
    }));
}

TEST_F (DataHolderEditor, AWidgetRedrawsWhatItsObjectAnnouncesAtTheNextTick)
{
    build ({ 0, 0, 0, 0, 1 });
    auto* slotEditor = dynamic_cast<data::ui::displaybuffer_editor*> (editor->getDataEditor (0));
    ASSERT_NE (slotEditor, nullptr);

    auto* rb = holder->getDisplayBuffer (0);
    ASSERT_NE (rb, nullptr);
    rb->setRingBufferSize (1, 512);
    updater.timerCallback();

    std::array<float, 512> ramp {};

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 512.0f;

    const float* channels[] = { ramp.data() };
    rb->write (channels, 1, (int) ramp.size());

    // Written, not yet delivered: the widget still shows what it had.
    const auto& shown = slotEditor->getDataEditor()->getShownValues();
    EXPECT_TRUE (shown.getNumSamples() == 0 || shown.getSample (0, 511) == 0.0f);

    updater.timerCallback();
    ASSERT_EQ (shown.getNumSamples(), 512);
    EXPECT_FLOAT_EQ (shown.getSample (0, 511), ramp[511]);
    EXPECT_FLOAT_EQ (shown.getSample (0, 1), ramp[1]);
}

TEST_F (DataHolderEditor, AnEditorThatOutlivesItsHolderDrawsNothingAndMovesNothing)
{
    build ({ 3, 0, 0, 0, 0 });
    EXPECT_TRUE (paintsSomething (*editor));

    // The tables go with their holder; the widgets hold them weakly and are left without a
    // table (each table editor then shows "No table").
    holder = nullptr;
    EXPECT_EQ (editor->getObject(), nullptr);

    for (int i = 0; i < 3; ++i)
    {
        auto* tableEditor = findTableEditorIn (editor->getDataEditor (i));
        ASSERT_NE (tableEditor, nullptr) << "editor " << i;
        EXPECT_EQ (tableEditor->getEditedTable(), nullptr) << "editor " << i;
    }

    const auto before = boundsOf (0);
    editor->setSize (700, 100);
    EXPECT_EQ (boundsOf (0), before);

    editor = nullptr;
}

} // namespace vantra
