// The editors of the control nodes that use a table or a slider pack (cable table, cable
// pack, pack resizer, clone pack, slider bank), each the control-node form of the data slot
// editor with the output's drag handle: their layout, the data they show, the slot menu of a
// network whose module holds slider packs, and the slider bank's output strip. The pack
// writers, which have no output, show the general form without the handle. Also the
// resetter's flashing circle.

#include "CableDataNodesNetwork.h"
#include "NodeEditorFixture.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/control/resetter.h"
#include "nodegraph/control/ui/resetter_editor.h"
#include "nodegraph/control/ui/sliderbank_editor.h"
#include "nodegraph/data/ExternalDataHolderWithForcedUpdate.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/NodeComponent.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vantra::control_tests
{

using namespace controltest;

namespace
{
    using DataType = brel::ExternalData::DataType;

    /** A module's slider packs: asking for the slot after the last one adds a pack, as a
        module does for "Add new external SliderPack".
    */
    struct PackHost : public brel::ExternalDataHolderWithForcedUpdate
    {
        explicit PackHost (int numPacks)
        {
            for (int i = 0; i < numPacks; ++i)
                packs.push_back (new kobu::SliderPackData());
        }

        int getNumDataObjects (DataType t) const override           { return t == DataType::SliderPack ? (int) packs.size() : 0; }
        kobu::Table* getTable (int) override                        { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }

        kobu::SliderPackData* getSliderPack (int index) override
        {
            if (index == (int) packs.size())
                packs.push_back (new kobu::SliderPackData());

            return juce::isPositiveAndBelow (index, (int) packs.size()) ? packs[(size_t) index].get() : nullptr;
        }

        std::vector<kobu::SliderPackData::Ptr> packs;
    };

    /** A module whose networks see its slider packs. */
    struct PackModule : public DspNetwork::Holder
    {
        explicit PackModule (int numPacks) : host (numPacks) {}
        brel::ExternalDataHolder* getNetworkDataHolder() override   { return &host; }

        PackHost host;
    };

    /** The menu's item texts, in order, and the ticked item's position (-1: none). */
    std::pair<juce::StringArray, int> itemsOf (const juce::PopupMenu& m)
    {
        juce::StringArray texts;
        int ticked = -1;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            if (it.getItem().isTicked)
                ticked = texts.size();

            texts.add (it.getItem().text);
        }

        return { texts, ticked };
    }

    juce::String indexOf (NodeBase* node)
    {
        return node->getValueTree().getChildWithName ("ComplexData").getChildWithName ("SliderPacks").getChild (0)["Index"].toString();
    }
} // namespace

using ControlDataEditors = NodeEditorFixture;

using TableEditor = data::ui::table_dragger_editor;
using PackEditor = data::ui::sliderpack_dragger_editor;

TEST_F (ControlDataEditors, TheCableTableShowsItsCurveAboveTheDragHandleAndTheSlotButton)
{
    auto* node = net.add (nodeTree ("table", "control.cable_table"));
    auto& editor = show<TableEditor> (node);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 512, 130));
    ASSERT_NE (editor.getDataEditor(), nullptr);
    ASSERT_NE (editor.getDragHandle(), nullptr);
    EXPECT_EQ (editor.getDataEditor()->getBounds(), juce::Rectangle<int> (0, 3, 512, 89));
    EXPECT_EQ (editor.getSlotButton().getBounds(), juce::Rectangle<int> (487, 105, 22, 22));
    EXPECT_EQ (editor.getDragHandle()->getBounds(), juce::Rectangle<int> (30, 104, 452, 24));
    EXPECT_EQ (editor.getDragHandle()->getSourceNodeFromParent(), node);

    // The node's own table: no label, no frame, the button off.
    using W = wrap::data<control::cable_table<H>, data::pimpl::dynamicT<kobu::SampleLookupTable>>;
    EXPECT_EQ (editor.getDataEditor()->getComplexData(), objectOf<W> (node).getDataHolder().getCurrentData());
    EXPECT_EQ (editor.getLabelText(), "");
    EXPECT_FALSE (editor.getSlotButton().getToggleState());

    // The wheel bends the curve only with Shift and Command; the plain wheel is the graph's.
    auto* curve = editor.getDataEditor();
    EXPECT_EQ (curve->getWheelModifiers(), juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);
    EXPECT_FALSE (curve->takesWheelWith (juce::ModifierKeys()));
    EXPECT_FALSE (curve->takesWheelWith (juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (curve->takesWheelWith (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier)));

    // Without a module there is only the node's own table to choose.
    const auto [texts, ticked] = itemsOf (editor.createMenu());
    EXPECT_EQ (texts.joinIntoString ("|"), "Embedded");
    EXPECT_EQ (ticked, 0);

    const auto image = kobu::test::paintIntoImage (*component);
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 0, 3, 512, 89 })) << "the curve";
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 30, 104, 452, 24 })) << "the drag handle";
}

TEST_F (ControlDataEditors, ThePackNodesShowTheirPackWithTheDragHandle)
{
    const struct { const char* path; } cases[] = { { "control.cable_pack" }, { "control.pack_resizer" }, { "control.clone_pack" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto* node = net.add (nodeTree (juce::String (c.path).fromFirstOccurrenceOf (".", false, false), c.path));
        auto& editor = show<PackEditor> (node);

        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 512, 130));
        ASSERT_NE (editor.getDataEditor(), nullptr);
        ASSERT_NE (editor.getDragHandle(), nullptr);
        EXPECT_EQ (editor.getDataEditor()->getBounds(), juce::Rectangle<int> (0, 3, 512, 89));
        EXPECT_EQ (editor.getSlotButton().getBounds(), juce::Rectangle<int> (487, 105, 22, 22));

        auto* holder = editor.getObject();
        ASSERT_NE (holder, nullptr);
        EXPECT_EQ (holder->getParentNode(), node);
        EXPECT_EQ (editor.getDataEditor()->getComplexData(), holder->getCurrentData());
        EXPECT_NE (holder->getCurrentData(), nullptr);
    }
}

TEST_F (ControlDataEditors, ThePackWritersShowTheirPackWithoutADragHandle)
{
    // A pack writer has no output: the general form of the editor, the pack between the empty
    // left margin and the slot button's column.
    const auto check = [this] (const juce::String& path, auto writerTag)
    {
        using Node = PackWriterNode<decltype (writerTag)::value>;
        SCOPED_TRACE (path);

        auto* node = net.add (nodeTree (path.fromFirstOccurrenceOf (".", false, false), path));
        auto& editor = show<data::ui::sliderpack_editor> (node);

        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 512, 130));
        EXPECT_EQ (editor.getDragHandle(), nullptr);
        ASSERT_NE (editor.getDataEditor(), nullptr);
        EXPECT_EQ (editor.getDataEditor()->getBounds(), juce::Rectangle<int> (28, 3, 456, 127));
        EXPECT_EQ (editor.getSlotButton().getBounds(), juce::Rectangle<int> (487, 105, 22, 22));
        EXPECT_EQ (editor.getDataEditor()->getComplexData(), packOf<Node> (node));
        EXPECT_EQ (packOf<Node> (node)->getNumSliders(), decltype (writerTag)::value);

        const auto image = kobu::test::paintIntoImage (*component);
        EXPECT_TRUE (kobu::test::isPaintedIn (image, { 28, 3, 456, 127 })) << "the sliders";
    };

    check ("control.pack2_writer", std::integral_constant<int, 2>());
    check ("control.pack5_writer", std::integral_constant<int, 5>());
    check ("control.pack8_writer", std::integral_constant<int, 8>());
}

TEST_F (ControlDataEditors, TheSlotMenuListsTheModulesPacksAndAddsANewOne)
{
    PackModule module (3);
    auto* network = module.getOrCreate ("packs");
    ASSERT_NE (network, nullptr);
    auto* node = network->createFromValueTree (false, nodeTree ("pack", "control.cable_pack"));
    ASSERT_NE (node, nullptr);
    auto& editor = show<PackEditor> (node);

    const auto [texts, ticked] = itemsOf (editor.createMenu());
    EXPECT_EQ (texts.joinIntoString ("|"), "Embedded|External SliderPack Slot #1|External SliderPack Slot #2|"
                                           "External SliderPack Slot #3|Add new external SliderPack");
    EXPECT_EQ (ticked, 0) << "the node's own pack";

    // The second slot: Index 1, the module's second pack, the label "#2", a frame, the
    // button on, the item ticked.
    editor.performMenuAction (3);
    EXPECT_EQ (indexOf (node), "1");
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the editor to show the second pack", [&]
    {
        return editor.getDataEditor() != nullptr && editor.getDataEditor()->getComplexData() == module.host.packs[1].get();
    }));
    EXPECT_EQ (editor.getLabelText(), "#2");
    EXPECT_TRUE (editor.getSlotButton().getToggleState());
    EXPECT_FALSE (editor.getSlotOutline().isEmpty());
    EXPECT_EQ (itemsOf (editor.createMenu()).second, 2);

    // The last item asks for a fourth pack, which the module makes.
    editor.performMenuAction (5);
    EXPECT_EQ (indexOf (node), "3");
    ASSERT_EQ (module.host.packs.size(), 4u);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the editor to show the new pack", [&]
    {
        return editor.getDataEditor() != nullptr && editor.getDataEditor()->getComplexData() == module.host.packs[3].get();
    }));
    EXPECT_EQ (editor.getLabelText(), "#4");

    // "Embedded": back to the node's own pack, no label. A dismissed menu changes nothing.
    editor.performMenuAction (0);
    EXPECT_EQ (indexOf (node), "3");
    editor.performMenuAction (1);
    EXPECT_EQ (indexOf (node), "-1");
    EXPECT_EQ (editor.getLabelText(), "");
}

TEST_F (ControlDataEditors, TheSliderBankShowsItsPackAboveOneHandlePerOutput)
{
    auto tree = nodeTree ("bank", "control.sliderbank");
    tree.appendChild (switchTargets ({ "", "", "" }), nullptr);
    auto* node = net.add (tree);
    auto& editor = show<control::sliderbank_editor> (node);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 256, 200));
    EXPECT_EQ (editor.getPackEditor().getBounds(), juce::Rectangle<int> (0, 0, 256, 130));
    EXPECT_EQ (editor.getListEditor().getBounds(), juce::Rectangle<int> (0, 130, 256, 70));
    ASSERT_NE (editor.getPackEditor().getDragHandle(), nullptr);
    EXPECT_EQ (editor.getPackEditor().getDataEditor()->getComplexData(), packOf<SliderbankNode> (node));

    // The handles come with the first tick, one per output, side by side below the buttons.
    auto& list = editor.getListEditor();
    EXPECT_EQ (list.getNumDragComponents(), 0);
    list.timerCallback();
    ASSERT_EQ (list.getNumDragComponents(), 3);
    EXPECT_EQ (list.getDragComponent (0)->getBounds(), juce::Rectangle<int> (0, 32, 85, 28));
    EXPECT_EQ (list.getDragComponent (2)->getBounds(), juce::Rectangle<int> (170, 32, 85, 28));
    EXPECT_EQ (list.getDragComponent (1)->getText(), "2");

    // "add" gives the node a fourth output (and the pack a fourth slider), "delete" takes it
    // back; the next tick follows.
    list.getAddButton().triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("a fourth output", [&] { return objectOf<SliderbankNode> (node).getWrappedObject().getParameter().getNumOutputs() == 4; }));
    list.timerCallback();
    EXPECT_EQ (list.getNumDragComponents(), 4);
    EXPECT_EQ (packOf<SliderbankNode> (node)->getNumSliders(), 4);

    list.getDeleteButton().triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("three outputs again", [&] { return objectOf<SliderbankNode> (node).getWrappedObject().getParameter().getNumOutputs() == 3; }));
    list.timerCallback();
    EXPECT_EQ (list.getNumDragComponents(), 3);
}

TEST_F (ControlDataEditors, TheResetterFlashesOncePerTickAndFadesToRest)
{
    auto* node = net.add (nodeTree ("reset", "control.resetter"));
    auto& editor = show<control::resetter_editor> (node);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 100, 30));
    EXPECT_EQ (editor.getCircleArea(), juce::Rectangle<float> (73.0f, 3.0f, 24.0f, 24.0f));
    EXPECT_EQ (editor.getDragger().getBounds(), juce::Rectangle<int> (0, 0, 100, 30));

    // Whatever pulses the node's creation sent, the circle comes to rest at 0.1 and stops
    // repainting.
    for (int i = 0; i < 12; ++i)
        editor.timerCallback();

    EXPECT_FLOAT_EQ (editor.getAlpha(), 0.1f);

    // Two pulses between ticks: one flash.
    controltest::setRaw (node, 0, 0.7);
    controltest::setRaw (node, 0, 0.0);

    const float expected[] = { 0.7f, 0.56f, 0.448f, 0.3584f, 0.28672f, 0.229376f, 0.1835008f, 0.14680064f, 0.117440512f, 0.1f, 0.1f };

    for (auto e : expected)
    {
        editor.timerCallback();
        EXPECT_NEAR (editor.getAlpha(), e, 1e-6f);
    }

    const auto image = kobu::test::paintIntoImage (editor);
    EXPECT_TRUE (kobu::test::isPaintedIn (image, { 79, 9, 12, 12 })) << "the circle";
}

} // namespace vantra::control_tests
