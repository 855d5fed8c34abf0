// The up/down compressor's editor: its layout, the transfer curve it plots at the node's
// parameters, the gain meter that holds peaks and falls by 3 % per tick, and what an
// "dynamics.updown_comp" node shows once the family's editors are listed.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/SlotTestNode.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/dynamics/ui/updown_editor.h"
#include "nodegraph/dynamics/updown_comp.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

namespace vantra::dynamics_tests
{

namespace
{
    /** The node's component with the node's eight parameters at their defaults. */
    struct Source : public juce::Component,
                    public ParameterSourceObject
    {
        juce::ValueTree getValueTree() const override               { return {}; }
        juce::UndoManager* getUndoManager() const override          { return nullptr; }
        PrepareSpecs getCurrentSpecs() const override               { return {}; }
        // The index is not checked, so a caller has to stay within 0 to 7.
        double getParameterValue (int index) const override         { return values[(size_t) index]; }
        ParameterRange getParameterRange (int) const override       { return {}; }

        // Ordered by parameter index. With index 2 at 0 and index 3 at 1 the curve is the plain
        // diagonal; the curve test changes these two to bend it.
        std::array<double, 8> values { -100.0, 1.0, 0.0, 1.0, 0.15, 50.0, 50.0, 0.0 };
    };

    /** An up/down compressor with its display slot. */
    struct Slot
    {
        // The body runs after all members are constructed, so the holder is complete here although
        // it is declared further down.
        Slot()              { holder.initialise (&node); }

        data_tests::SlotTestNode node;
        dynamics::updown_comp compressor;
        // Members are constructed in the order of declaration, and the holder takes the compressor
        // in its initialiser, so it has to stay below it.
        data::dynamic::displaybuffer holder { compressor, 0 };
        kobu::PooledUIUpdater updater;
    };
} // namespace

TEST (UpDownEditor, LaysOutTheCurveTheMeterAndTheDragStrip)
{
    // Declared before the editor, which keeps pointers into the slot: locals are destroyed in
    // reverse order, so the editor goes first.
    Slot slot;
    dynamics::updown_editor editor (&slot.holder, &slot.updater);

    // The editor sizes itself on construction. From the top: 10 px of margin, the 282 px curve, 10
    // px of gap and the 28 px strip, 330 in all. Across: the curve ends at 38 + 282 = 320, and the
    // meter stands 2 px further right.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 358, 330));
    EXPECT_EQ (editor.getCurve().getBounds(), juce::Rectangle<int> (38, 10, 282, 282));
    EXPECT_EQ (editor.getDragStrip().getBounds(), juce::Rectangle<int> (0, 302, 358, 28));
    EXPECT_EQ (editor.getMeterArea(), juce::Rectangle<int> (322, 10, 18, 282));

    // Lower than the strip's 28 px: the strip takes all 20 and the curve is left with no width
    // rather than a negative one.
    editor.setSize (100, 20);
    EXPECT_EQ (editor.getDragStrip().getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (editor.getCurve().getWidth(), 0);
}

TEST (UpDownEditor, TheCurveIsTheDiagonalAtTheDefaultsAndBendsBelowTheHighThreshold)
{
    Source source;
    dynamics::updown_editor::viz curve (nullptr);
    // The curve has no display buffer here and reads its parameters from the parent component, so
    // it has to be a child of the source before anything is computed. The parent does not own it.
    source.addChildComponent (curve);

    auto y = curve.computeCurve();

    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR (y[(size_t) i], i / 100.0f, 1e-5f) << i;

    // computeCurve reads the parameters at the call, so the curve must be computed again after
    // they change.
    source.values[2] = -6.0;
    source.values[3] = 4.0;
    y = curve.computeCurve();

    EXPECT_NEAR (y[30], 0.30f, 1e-5f) << "below the knee";
    EXPECT_LT (y[60], 0.58f) << "above it";
    // On the diagonal these 19 points would rise by 0.19.
    EXPECT_LT (y[99] - y[80], 0.1f) << "flattened";

    juce::Path p;
    // Runs with the bent parameters still set. The path is exactly one unit high, and the dashed
    // and shadow paths must hold something as well.
    curve.rebuildPath (p);
    EXPECT_EQ (p.getBounds().getHeight(), 1.0f);
    EXPECT_FALSE (curve.dashedPath.isEmpty());
    EXPECT_FALSE (curve.shadowPath.isEmpty());
}

TEST (UpDownEditor, TheMeterHoldsThePeakAndFallsByThreePercentPerTick)
{
    Slot slot;
    dynamics::updown_editor editor (&slot.holder, &slot.updater);
    auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (slot.holder.getCurrentData());
    ASSERT_NE (ring, nullptr);

    ring->writeConstant (0.8, 16);
    // Called by hand, so one call is exactly one tick and no timer or message loop takes part.
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getShownGain(), 0.8f);

    {
        // The bar is white from the top for the shown share of its height, not rounded to
        // whole rows: 0.8 of 282 pixels is 225 white rows, one row white for six tenths of
        // its height, then black.
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            // The inner block ends the Graphics object before any pixel is read. paint alone draws
            // the editor's own content, which includes the meter, and not its child components.
            juce::Graphics g (image);
            editor.paint (g);
        }

        const auto bar = editor.getMeterArea();
        const int x = bar.getCentreX();
        // Rows count from the top of the bar, not of the editor, and the column is the bar's
        // centre, away from its sides.
        const auto brightness = [&] (int row) { return image.getPixelAt (x, bar.getY() + row).getBrightness(); };

        EXPECT_FLOAT_EQ (brightness (0), 1.0f);
        EXPECT_FLOAT_EQ (brightness (224), 1.0f);
        EXPECT_NEAR (brightness (225), 0.6f, 0.05f) << "the partly covered row";
        EXPECT_FLOAT_EQ (brightness (226), 0.0f);
        EXPECT_EQ (image.getPixelAt (x, bar.getBottom() - 1), juce::Colours::black);
    }

    // With a silent ring the measured gain is 0, and the meter falls from what it last showed:
    // 0.8, then 0.776, then about 0.753.
    ring->clear();
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getShownGain(), 0.8f * 0.97f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getShownGain(), 0.8f * 0.97f * 0.97f);
}

TEST (UpDownEditor, IsTheEditorOfUpDownCompressorNodes)
{
    NodePropertyRegistry::ScopedReference registry;
    // The editors have to be listed before the map is asked for a creator below.
    dynamics::Factory::installEditors();

    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "u" }, { "FactoryPath", "dynamics.updown_comp" } }));
    ASSERT_NE (node, nullptr);

    // All pointers of this type share one object, which lives as long as at least one of them
    // does, so this is the map that the editors were listed in.
    juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;
    auto creator = editors->getCreator (node->getValueTree());
    ASSERT_TRUE ((bool) creator);

    auto* wrapper = dynamic_cast<WrapperNode*> (node);
    ASSERT_NE (wrapper, nullptr);
    kobu::PooledUIUpdater updater;
    // The caller owns the created component. The updater is declared before it and so outlives it.
    std::unique_ptr<juce::Component> c (wrapper->createExtraComponent (&updater));
    auto* editor = dynamic_cast<dynamics::updown_editor*> (c.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (editor->getObject(), nullptr);
}

} // namespace vantra::dynamics_tests
