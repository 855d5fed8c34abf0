// The editors of the nodes' data slots: once the product's editors are installed, every node
// of the core, fx, dynamics, jdsp, filters and analyse families that has a complex-data slot
// shows the slot editor of the slot's kind (one per slot), with the drag handle of the node's
// modulation output where it has one; the newly listed ones show their data and label an
// external slot.

#include "frontend/controller/NodePropertyRegistry.h"
#include "networks/hosts/FrontendHostFactory.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace vantra::slot_editor_tests
{

namespace
{
    const juce::StringArray families { "core", "fx", "dynamics", "jdsp", "filters", "analyse" };

    /** Nodes whose editor is a display of their own, not a slot editor (tested with it). */
    const juce::StringArray ownEditors { "dynamics.updown_comp" };

    /** The kinds of the node's data slots ("Table", "AudioFile", ...), one entry per slot. */
    juce::StringArray slotKindsOf (const juce::ValueTree& nodeTree)
    {
        juce::StringArray kinds;

        for (const auto& list : nodeTree.getChildWithName ("ComplexData"))
            for (const auto& slot : list)
                kinds.add (slot.getType().toString());

        return kinds;
    }

    /** The slot editors inside the component (itself included). */
    std::vector<data::ui::pimpl::editor_base*> slotEditorsIn (juce::Component& c)
    {
        std::vector<data::ui::pimpl::editor_base*> found;

        if (auto* e = dynamic_cast<data::ui::pimpl::editor_base*> (&c))
            found.push_back (e);

        for (auto* child : c.getChildren())
            for (auto* e : slotEditorsIn (*child))
                found.push_back (e);

        return found;
    }

    /** The kind a slot editor shows: its slot button is named after it, in lower case. */
    juce::String kindShownBy (data::ui::pimpl::editor_base& e)
    {
        const juce::StringArray kinds { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };

        for (auto* child : e.getChildren())
            if (dynamic_cast<juce::ShapeButton*> (child) != nullptr)
                for (const auto& k : kinds)
                    if (k.toLowerCase() == child->getName())
                        return k;

        return {};
    }

    bool hasDragHandle (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (dynamic_cast<ModulationSourceBaseComponent*> (child) != nullptr || hasDragHandle (*child))
                return true;

        return false;
    }

    juce::ValueTree treeOf (const juce::String& path)
    {
        return juce::ValueTree ("Node", { { "ID", path.fromFirstOccurrenceOf (".", false, false) }, { "FactoryPath", path } });
    }
} // namespace

TEST (DataSlotEditors, EveryNodeWithADataSlotShowsTheSlotEditorOfEachOfItsSlots)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::FrontendHostFactory::installEditorCreators();

    int numWithSlots = 0;

    for (const bool poly : { false, true })
    {
        DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr, poly);

        for (auto* factory : network.getFactories())
        {
            const auto family = factory->getId().toString();

            if (! families.contains (family))
                continue;

            for (const auto& item : poly ? factory->getPolyNodes() : factory->getMonoNodes())
            {
                const auto path = family + "." + item.id.toString();
                SCOPED_TRACE ((path + (poly ? " (poly)" : "")).toStdString());

                auto* node = network.createFromValueTree (poly, treeOf (path));
                ASSERT_NE (node, nullptr);

                const auto kinds = slotKindsOf (node->getValueTree());

                if (kinds.isEmpty() || ownEditors.contains (path))
                    continue;

                ++numWithSlots;
                auto* wrapper = dynamic_cast<WrapperNode*> (node);
                ASSERT_NE (wrapper, nullptr);

                std::unique_ptr<juce::Component> editor (wrapper->createExtraComponent (nullptr));
                ASSERT_NE (editor, nullptr) << "no editor for its " << kinds.joinIntoString (", ");

                juce::StringArray shown;

                for (auto* e : slotEditorsIn (*editor))
                    shown.add (kindShownBy (*e));

                shown.sort (false);
                auto expected = kinds;
                expected.sort (false);
                EXPECT_EQ (shown, expected);

                // Painted headless at its own size, it draws something.
                ASSERT_GT (editor->getWidth(), 0);
                ASSERT_GT (editor->getHeight(), 0);
                EXPECT_GT (kobu::test::maxBrightness (kobu::test::paintIntoImage (*editor)), 0.0f);
            }
        }
    }

    // In the two lists: the three analysers; the table, the four file nodes, the two peak
    // followers, the oscillator and the six display sources of core; the four dynamics
    // displays; the nine filters, the convolution; the compressor and the Linkwitz-Riley
    // filter of jdsp.
    EXPECT_GE (numWithSlots, 55);
}

TEST (DataSlotEditors, TheNewlyListedNodesShowTheirKindWithADragHandleWhereTheyModulate)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::FrontendHostFactory::installEditorCreators();
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    struct Case { const char* path; const char* kind; bool dragHandle; };

    const Case cases[] = {
        { "core.table", "Table", true },
        { "core.file_player", "AudioFile", false },
        { "core.stretch_player", "AudioFile", false },
        { "core.recorder", "AudioFile", false },
        { "core.granulator", "AudioFile", false },
        { "filters.convolution", "AudioFile", false },
        { "jdsp.jcompressor", "DisplayBuffer", true },
        { "dynamics.gate", "DisplayBuffer", true },
        { "dynamics.comp", "DisplayBuffer", true },
        { "dynamics.limiter", "DisplayBuffer", true },
        { "dynamics.envelope_follower", "DisplayBuffer", true },
        { "core.peak", "DisplayBuffer", true },
        { "core.peak_unscaled", "DisplayBuffer", true },
        { "core.ramp", "DisplayBuffer", true },
        { "core.clock_ramp", "DisplayBuffer", true },
        { "core.global_mod", "DisplayBuffer", true },
        { "core.pitch_mod", "DisplayBuffer", true },
        { "core.extra_mod", "DisplayBuffer", true },
        { "core.matrix_mod", "DisplayBuffer", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto* node = dynamic_cast<WrapperNode*> (network.createFromValueTree (false, treeOf (c.path)));
        ASSERT_NE (node, nullptr);

        std::unique_ptr<juce::Component> editor (node->createExtraComponent (nullptr));
        ASSERT_NE (editor, nullptr);

        // The node's editor is the slot editor itself, over the node's own data.
        auto* slotEditor = dynamic_cast<data::ui::pimpl::editor_base*> (editor.get());
        ASSERT_NE (slotEditor, nullptr);
        EXPECT_EQ (kindShownBy (*slotEditor), juce::String (c.kind));
        EXPECT_EQ (hasDragHandle (*editor), c.dragHandle);
        auto* holder = slotEditor->getObject();
        ASSERT_NE (holder, nullptr);
        EXPECT_EQ (holder->getParentNode(), node);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 512, 130));
    }
}

// The pickups draw their modulation plot with the output's drag handle inside it, as the peak
// followers and the ramp do (a plot of 512 x 130 over the node's own buffer, the handle at its
// bottom right).
TEST (DataSlotEditors, APickupShowsItsPlotWithTheDragHandleInside)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::FrontendHostFactory::installEditorCreators();
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto* node = dynamic_cast<WrapperNode*> (network.createFromValueTree (false, treeOf ("core.global_mod")));
    ASSERT_NE (node, nullptr);

    std::unique_ptr<juce::Component> editor (node->createExtraComponent (nullptr));
    ASSERT_NE (editor, nullptr);
    EXPECT_MATCHES_REFERENCE_IMAGES (*editor, "core-global-mod-editor");
}

TEST (DataSlotEditors, TheConvolutionEditorShowsItsAudioFileAndMarksAnExternalSlot)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::FrontendHostFactory::installEditorCreators();
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);

    auto* node = dynamic_cast<WrapperNode*> (network.createFromValueTree (false, treeOf ("filters.convolution")));
    ASSERT_NE (node, nullptr);

    std::unique_ptr<juce::Component> component (node->createExtraComponent (nullptr));
    auto* editor = dynamic_cast<data::ui::audiofile_plain_editor*> (component.get());
    ASSERT_NE (editor, nullptr);

    // Its display is the multi-sample editor over the node's own buffer: the mode buttons,
    // "Single Sample" on, above the audio-file display of that buffer.
    auto* holder = editor->getObject();
    ASSERT_NE (holder, nullptr);
    auto* multiSample = editor->getDataEditor();
    ASSERT_NE (multiSample, nullptr);
    EXPECT_EQ (multiSample->getComplexData(), holder->getCurrentData());
    EXPECT_EQ (editor->getDisplayBounds(), juce::Rectangle<int> (28, 3, 456, 127));

    ASSERT_GE (multiSample->getNumButtons(), 1);
    EXPECT_EQ (multiSample->getButton (0)->getButtonText(), juce::String ("Single Sample"));
    EXPECT_TRUE (multiSample->getButton (0)->getToggleState());
    auto* single = dynamic_cast<kobu::MultiChannelAudioBufferDisplay*> (multiSample->getContentEditor());
    ASSERT_NE (single, nullptr);
    EXPECT_EQ (single->getComplexData(), holder->getCurrentData());
    EXPECT_EQ (single->getBounds(), juce::Rectangle<int> (0, 24, 456, 103));

    // Embedded: no label. Slot 0 of the network: "#1" and the dashed outline, drawn.
    const auto labelArea = editor->getLabelArea().withSize (30, 16);
    const auto embedded = kobu::test::maxBrightness (kobu::test::paintIntoImage (*editor), labelArea);
    EXPECT_EQ (editor->getLabelText(), juce::String());

    holder->getDataTree().setProperty ("Index", 0, nullptr);
    EXPECT_EQ (editor->getLabelText(), juce::String ("#1"));
    EXPECT_FALSE (editor->getSlotOutline().isEmpty());
    EXPECT_GT (kobu::test::maxBrightness (kobu::test::paintIntoImage (*editor), labelArea), embedded);
}

} // namespace vantra::slot_editor_tests
