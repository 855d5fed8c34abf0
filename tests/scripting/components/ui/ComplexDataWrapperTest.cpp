// The widgets of the complex-data components: the slider pack and the table editors show the
// data that their components show and follow a change of source, a drag on the pack edits a
// module's data, the table editor takes the script's mouse settings and snap values, a drag
// on a table point or a bent curve shows the value popup, the mouse over a table finds the
// table's tooltip, and the look of an interface with both.

#include "WrapperTestHelpers.h"

#include <cmath>
#include <functional>

#include "complexdata/ui/EditorMouse.h"
#include "complexdata/ui/TableEditorDragPoint.h"
#include "modules/modulators/ArrayModulator.h"
#include "modules/modulators/KeyModulator.h"
#include "scripting/components/ComplexDataScriptComponent.h"
#include "scripting/components/ui/AudioWaveformWrapper.h"
#include "scripting/components/ui/SliderPackWrapper.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "scripting/components/ui/TableWrapper.h"
#include "support/MessageLoop.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::AudioWaveformWrapper;
using ScriptCreatedComponentWrappers::SliderPackWrapper;
using ScriptCreatedComponentWrappers::TableWrapper;

class ComplexDataWrapperTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        key = new KeyModulator (&mc, "Key", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (key, nullptr);
        array = new ArrayModulator (&mc, "Array", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (array, nullptr);
    }

    KeyModulator* key = nullptr;
    ArrayModulator* array = nullptr;
};

TEST_F (ComplexDataWrapperTest, ADragOnThePackEditsTheModulesData)
{
    build ("const var P = Content.addSliderPack(\"P\", 10, 20);\n"
           "P.set(\"processorId\", \"Array\");\nP.set(\"width\", 160);\n"
           "P.set(\"tooltip\", \"Steps of the sequence\");\n");

    auto* editor = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (editor, nullptr) << "the registry makes a slider-pack wrapper";
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (10, 20, 160, 100));
    EXPECT_EQ (editor->getTooltip(), "Steps of the sequence");

    auto* data = array->getSliderPack (0);
    ASSERT_EQ (editor->getComplexData(), data);
    ASSERT_GT (data->getNumSliders(), 1);

    // A drag down the first slider to a quarter of the height from the bottom.
    const auto column = editor->getSliderBounds (0).toFloat();
    const juce::Point<float> target (column.getCentreX(), (float) editor->getHeight() * 0.75f);
    editor->mouseDown (mouseEventOn (*editor, { column.getCentreX(), 2.0f }));
    editor->mouseDrag (mouseEventOn (*editor, target));
    editor->mouseUp (mouseEventOn (*editor, target));

    EXPECT_NEAR (data->getValue (0), 0.25f, 0.02f);

    // Back to its own data: the editor follows.
    ASSERT_TRUE (run ("P.set(\"processorId\", \" \");").wasOk());
    deliverPropertyChanges();
    auto* pack = dynamic_cast<Content::ComplexDataScriptComponent*> (component ("P"));
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (editor->getComplexData(), pack->getOwnData());
}

TEST_F (ComplexDataWrapperTest, TheScriptsWidthArraySizesTheColumnsOfThePack)
{
    // Widths given in onInit, before the pack is shown, and widths given later by a callback.
    build ("const var P = Content.addSliderPack(\"P\", 0, 0);\n"
           "P.set(\"width\", 200);\nP.set(\"sliderAmount\", 3);\n"
           "P.setWidthArray([0, 0.5, 0.75, 1]);\n");

    auto* editor = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), 200);

    EXPECT_EQ (editor->getSliderBounds (0).getWidth(), 100);
    EXPECT_EQ (editor->getSliderBounds (1), juce::Rectangle<int> (100, 0, 50, editor->getHeight()));
    EXPECT_EQ (editor->getSliderIndexAt (0.6f * 200.0f), 1);

    ASSERT_TRUE (run ("P.setWidthArray([0, 0.25, 0.5, 1]);").wasOk());
    EXPECT_TRUE (runMessageLoopUntil ("the new widths", [&] { return editor->getSliderBounds (2).getX() == 100; }));
    EXPECT_EQ (editor->getSliderBounds (2).getWidth(), 100);
    EXPECT_EQ (editor->getSliderIndexAt (0.6f * 200.0f), 2);
}

TEST_F (ComplexDataWrapperTest, AShownPackWritesItsRangeOnlyIntoDataThatIsNoModules)
{
    // The pack's range is set while it shows its own data; then it shows the array
    // modulator's. The editor that the interface builds leaves the module's range and step
    // alone, whether a data reference or "processorId" shows it; the pack's own data has the
    // pack's. Each case has a pack of its own name (a compile keeps the stored properties of a
    // name).
    struct Case { const char* name; const char* link; double start, end, step; };

    const Case cases[] = {
        { "ByReference", ".referToData(Engine.getComplexDataReference(\"SliderPack\", \"Array\", 0));", 0.0, 1.0, 0.001 },
        { "ByModule",    ".set(\"processorId\", \"Array\");",                                             0.0, 1.0, 0.001 },
        { "Own",         "",                                                                                -1.0, 3.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        array->getSliderPack (0)->setRange (0.0, 1.0, 0.001);

        const juce::String name (c.name);
        const auto link = juce::String (c.link).isNotEmpty() ? name + c.link : juce::String();
        build ("const var " + name + " = Content.addSliderPack(\"" + name + "\", 0, 0);\n"
               + name + ".set(\"saveInPreset\", false);\n"
               + name + ".set(\"min\", -1.0);\n" + name + ".set(\"max\", 3.0);\n" + name + ".set(\"stepSize\", 0.5);\n"
               + link + "\n");
        deliverPropertyChanges();

        auto* editor = widgetOf<SliderPackWrapper> (c.name, &SliderPackWrapper::getSliderPack);
        ASSERT_NE (editor, nullptr);
        auto* shown = dynamic_cast<SliderPackData*> (editor->getComplexData());
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown == array->getSliderPack (0), link.isNotEmpty());
        EXPECT_EQ (shown->getRange(), juce::Range<double> (c.start, c.end));
        EXPECT_EQ (shown->getStepSize(), c.step);
    }
}

TEST_F (ComplexDataWrapperTest, AShownPacksSlidersFollowARangeSetLater)
{
    // The range changes after the interface is shown, with no change of the values: every
    // slider child takes the new range and step at once, and shows the value it had (the
    // data's 2.5 was clipped to the old end of 1).
    build ("const var P = Content.addSliderPack(\"P\", 0, 0);\n"
           "P.set(\"saveInPreset\", false);\nP.set(\"sliderAmount\", 4);\n");

    auto* editor = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("four sliders", [editor] { return editor->getNumSliderChildren() == 4; }));

    ASSERT_TRUE (run ("P.getDataAsBuffer()[2] = 2.5;\n"
                      "P.set(\"min\", -1.0);\nP.set(\"max\", 3.0);\nP.set(\"stepSize\", 0.5);").wasOk());
    deliverPropertyChanges();

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        auto* s = editor->getSliderChild (i);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getMinimum(), -1.0);
        EXPECT_EQ (s->getMaximum(), 3.0);
        EXPECT_EQ (s->getInterval(), 0.5);
        EXPECT_EQ (s->getValue(), i == 2 ? 2.5 : 1.0);
    }
}

TEST_F (ComplexDataWrapperTest, TheShownPackTakesTheScriptsSliderWidths)
{
    build ("const var P = Content.addSliderPack(\"P\", 0, 0);\n"
           "P.set(\"sliderAmount\", 3);\nP.set(\"width\", 200);\n"
           "P.setWidthArray([0, 0.5, 0.75, 1.0]);\n");

    auto* editor = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (editor, nullptr);

    // Whether the columns have these shares of their total width, within two pixels.
    const auto hasShares = [editor] (std::initializer_list<float> shares)
    {
        float total = 0.0f;

        for (int i = 0; i < 3; ++i)
            total += editor->getSliderBounds (i).toFloat().getWidth();

        int i = 0;

        for (auto share : shares)
            if (std::abs (editor->getSliderBounds (i++).toFloat().getWidth() - share * total) > 2.0f)
                return false;

        return true;
    };

    EXPECT_TRUE (hasShares ({ 0.5f, 0.25f, 0.25f })) << "the widths set before the interface was shown";

    // A later array reaches the shown pack; one of the wrong length leaves even widths.
    ASSERT_TRUE (run ("P.setWidthArray([0, 0.25, 0.5, 1.0]);").wasOk());
    EXPECT_TRUE (runMessageLoopUntil ("the new widths", [&] { return hasShares ({ 0.25f, 0.25f, 0.5f }); }));

    ASSERT_TRUE (run ("P.setWidthArray([0, 1.0]);").wasOk());
    EXPECT_TRUE (runMessageLoopUntil ("even widths", [&] { return hasShares ({ 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f }); }));
}

TEST_F (ComplexDataWrapperTest, TheTableEditorTakesTheScriptsSettingsAndSource)
{
    // Settings given before the interface is shown reach the editor too.
    build ("const var T = Content.addTable(\"T\", 0, 0);\n"
           "T.setMouseHandlingProperties({\"numSteps\": 4, \"dragPointSize\": 9});\n");

    auto* w = wrapperOf<TableWrapper> ("T");
    ASSERT_NE (w, nullptr) << "the registry makes a table wrapper";
    auto* editor = w->getTableEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->snapValues, juce::Array<float> ({ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
    EXPECT_EQ (editor->settings.dragPointSize, 9);

    ASSERT_TRUE (run ("T.setSnapValues([0.1, 0.9]);").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (editor->snapValues, juce::Array<float> ({ 0.1f, 0.9f }));

    ASSERT_TRUE (run ("T.setMouseHandlingProperties({\"numSteps\": 2});").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the new settings", [editor] { return editor->snapValues.size() == 3; }));

    ASSERT_TRUE (run ("T.connectToOtherTable(\"Key\", 0);").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (editor->getComplexData(), key->getTable (0));

    // An index at which the module has no table leaves the editor without a table, until one
    // is there again.
    ASSERT_TRUE (run ("T.set(\"tableIndex\", 3);").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (editor->getEditedTable(), nullptr);
    ASSERT_TRUE (run ("T.set(\"tableIndex\", 0);").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (editor->getComplexData(), key->getTable (0));

    ASSERT_TRUE (run ("T.set(\"customColours\", 1);").wasOk());
    deliverPropertyChanges();
    EXPECT_TRUE (editor->customColours);
}

// A colour given as text is read as every component reads one: hexadecimal after "0x", else
// decimal.
TEST_F (ComplexDataWrapperTest, TheDataEditorsReadColoursGivenAsText)
{
    build ("const var T = Content.addTable(\"T\", 0, 0);\n"
           "const var P = Content.addSliderPack(\"P\", 0, 120);\n"
           "const var W = Content.addAudioWaveform(\"W\", 0, 240);\n");

    auto* table = widgetOf<TableWrapper> ("T", &TableWrapper::getTableEditor);
    auto* pack = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    auto* wave = widgetOf<AudioWaveformWrapper> ("W", &AudioWaveformWrapper::getAudioDisplay);
    ASSERT_TRUE (table != nullptr && pack != nullptr && wave != nullptr);

    struct Case { const char* statement; std::function<juce::Colour()> shown; juce::uint32 expected; };

    const Case cases[] = {
        { "T.set(\"bgColour\", \"0xFF102030\");",   [&] { return table->findColour (TableEditor::backgroundColourId); }, 0xff102030 },
        { "T.set(\"itemColour\", \"4278255360\");", [&] { return table->findColour (TableEditor::fillColourId); },       0xff00ff00 },
        { "P.set(\"itemColour\", \"0xFF336699\");", [&] { return pack->findColour (juce::Slider::thumbColourId); },      0xff336699 },
        { "W.set(\"bgColour\", \"0xFF445566\");",   [&] { return wave->findColour (AudioDisplayComponent::bgColourId); }, 0xff445566 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        deliverPropertyChanges();
        EXPECT_EQ (c.shown(), juce::Colour (c.expected)) << c.statement;
    }
}

TEST_F (ComplexDataWrapperTest, FixedEdgesSetTheEndPointsOfTheTable)
{
    build ("const var T = Content.addTable(\"T\", 0, 0);\n");
    ASSERT_TRUE (run ("T.addTablePoint(0.5, 0.5);\nT.setTablePoint(2, 1.0, 0.8, 0.3);").wasOk());

    auto* w = wrapperOf<TableWrapper> ("T");
    ASSERT_NE (w, nullptr);
    auto* table = w->getTableEditor()->getEditedTable();
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->getGraphPoints().size(), 3);

    struct Case { const char* settings; Table::GraphPoint first, last; };
    const Case cases[] = {
        { "{\"fixLeftEdge\": 0.3}",  { 0.0f, 0.3f, 0.5f }, { 1.0f, 0.8f, 0.3f } },
        { "{}",                       { 0.0f, 0.3f, 0.5f }, { 1.0f, 0.8f, 0.3f } },   // the stored edge again
        { "{\"fixRightEdge\": 0.6}", { 0.0f, 0.3f, 0.5f }, { 1.0f, 0.6f, 0.3f } },   // the last point keeps its curve
    };

    for (const auto& c : cases)
    {
        table->setTablePoint (0, 0.0f, 0.9f, 0.2f);
        ASSERT_TRUE (run (juce::String ("T.setMouseHandlingProperties(") + c.settings + ");").wasOk()) << c.settings;
        ASSERT_TRUE (runMessageLoopUntil (c.settings, [&] { return table->getGraphPoints().getFirst().y != 0.9f; }));

        const auto points = table->getGraphPoints();
        EXPECT_EQ (points.getFirst(), c.first) << c.settings;
        EXPECT_EQ (points.getLast(), c.last) << c.settings;
    }
}

TEST_F (ComplexDataWrapperTest, BothEdgesFixedHoldTheTablesEndsThroughLaterChanges)
{
    // With both edges fixed the table keeps the pair: its ends stay there whatever sets the
    // points later (a reset, a point set by the script); one fixed edge is only set once.
    build ("const var T = Content.addTable(\"T\", 0, 0);\n"
           "const var U = Content.addTable(\"U\", 0, 60);\n");

    struct Case { const char* table; const char* settings; float start, end; };
    const Case cases[] = {
        { "T", "{\"fixLeftEdge\": 0.2, \"fixRightEdge\": 0.7}", 0.2f, 0.7f },
        { "U", "{\"fixLeftEdge\": 0.2}",                         0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto* w = wrapperOf<TableWrapper> (c.table);
        ASSERT_NE (w, nullptr);
        auto* table = w->getTableEditor()->getEditedTable();
        ASSERT_NE (table, nullptr);

        ASSERT_TRUE (run (juce::String (c.table) + ".setMouseHandlingProperties(" + c.settings + ");").wasOk());
        ASSERT_TRUE (runMessageLoopUntil (c.settings, [table] { return table->getGraphPoints().getFirst().y == 0.2f; }));

        ASSERT_TRUE (run (juce::String (c.table) + ".setTablePoint(0, 0.0, 0.9, 0.5);\n" + c.table + ".reset();\n"
                          "var start = " + c.table + ".getTableValue(0.0);\nvar end = " + c.table + ".getTableValue(1.0);").wasOk());

        const auto points = table->getGraphPoints();
        EXPECT_FLOAT_EQ (points.getFirst().y, c.start) << c.settings;
        EXPECT_FLOAT_EQ (points.getLast().y, c.end) << c.settings;
        EXPECT_NEAR ((double) get ("start"), c.start, 1.0e-6) << c.settings;
        EXPECT_NEAR ((double) get ("end"), c.end, 1.0e-6) << c.settings;
    }
}

TEST_F (ComplexDataWrapperTest, AStoredStepCountRebuildsTheSnapValuesAtEverySettingsCall)
{
    build ("const var T = Content.addTable(\"T\", 0, 0);\nT.setMouseHandlingProperties({\"numSteps\": 4});\n");

    auto* editor = widgetOf<TableWrapper> ("T", &TableWrapper::getTableEditor);
    ASSERT_NE (editor, nullptr);

    ASSERT_TRUE (run ("T.setSnapValues([0.1, 0.9]);").wasOk());
    deliverPropertyChanges();
    ASSERT_EQ (editor->snapValues, juce::Array<float> ({ 0.1f, 0.9f }));

    // An object without the key applies the stored step count again.
    ASSERT_TRUE (run ("T.setMouseHandlingProperties({\"dragPointSize\": 11});").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the new settings", [editor] { return editor->settings.dragPointSize == 11; }));
    EXPECT_EQ (editor->snapValues, juce::Array<float> ({ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
}

TEST_F (ComplexDataWrapperTest, TheMouseOverTheTableShowsItsTooltip)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the window";

    build ("const var T = Content.addTable(\"T\", 40, 30);\nT.set(\"width\", 200);\nT.set(\"height\", 100);\n"
           "T.set(\"tooltip\", \"Shapes the velocity curve\");\n");

    auto* editor = widgetOf<TableWrapper> ("T", &TableWrapper::getTableEditor);
    ASSERT_NE (editor, nullptr);

    // In the screen's far corner, away from the top left where the other tests open their
    // windows on a shared display.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    shown->setBounds (screen.getRight() - 320, screen.getBottom() - 180, 300, 160);
    shown->addToDesktop (0);
    shown->setVisible (true);
    shown->toFront (false);
    ASSERT_TRUE (runMessageLoopUntil ("the window to show", [this] { return shown->isShowing() && shown->getPeer() != nullptr; }));

    // What a tooltip window shows: the tooltip of the component under the mouse.
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto tooltipUnderMouse = [&mouse]
    {
        auto* tip = dynamic_cast<juce::TooltipClient*> (mouse.getComponentUnderMouse());
        return tip != nullptr ? tip->getTooltip() : juce::String();
    };

    const auto moveOver = [&] (juce::Point<int> localPoint, const juce::String& expected)
    {
        return runMessageLoopUntil ("the tooltip \"" + expected.toStdString() + "\" under the mouse", [&]
        {
            mouse.setScreenPosition (editor->localPointToGlobal (localPoint).toFloat());
            return mouse.getComponentUnderMouse() == editor && tooltipUnderMouse() == expected;
        });
    };

    EXPECT_TRUE (moveOver ({ 100, 50 }, "Shapes the velocity curve"));

    // A tooltip set while the interface shows replaces it.
    ASSERT_TRUE (run ("T.set(\"tooltip\", \"Drag a point to bend the curve\");").wasOk());
    deliverPropertyChanges();
    EXPECT_TRUE (moveOver ({ 60, 70 }, "Drag a point to bend the curve"));

    shown->removeFromDesktop();
}

TEST_F (ComplexDataWrapperTest, AnInterfaceWithAPackAndATableLooksAsBefore)
{
    build ("Content.makeFrontInterface(420, 130);\n"
           "const var P = Content.addSliderPack(\"P\", 10, 10);\nP.set(\"sliderAmount\", 8);\n"
           "P.set(\"itemColour\", 0xFF6699CC);\nP.set(\"bgColour\", 0xFF202020);\n"
           "const var T = Content.addTable(\"T\", 220, 10);\nT.set(\"width\", 190);\nT.set(\"height\", 100);\n");

    ASSERT_TRUE (run ("P.setAllValues([0.1, 0.3, 0.5, 0.7, 0.9, 0.6, 0.4, 0.2]);"
                      "T.reset(); T.addTablePoint(0.4, 0.8); T.setTablePoint(1, 0.4, 0.8, 0.3);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the pack to show its values", [this]
    {
        auto* e = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
        return e != nullptr && std::abs (e->getShownValue (4) - 0.9f) < 1.0e-4f;
    }));
    deliverPropertyChanges();

    shown->setBounds (0, 0, 420, 130);
    EXPECT_MATCHES_REFERENCE_IMAGES (*shown, "complex-data-interface");
}

TEST_F (ComplexDataWrapperTest, EveryValueOfAScriptsPackIsASliderChildThatDrawsItsBar)
{
    build ("Content.makeFrontInterface(200, 100);\n"
           "const var P = Content.addSliderPack(\"P\", 0, 0);\nP.set(\"width\", 160);\nP.set(\"height\", 80);\n"
           "P.set(\"sliderAmount\", 8);\nP.set(\"itemColour\", 0xFFFF0000);\nP.set(\"bgColour\", 0xFF000000);\n");

    ASSERT_TRUE (run ("P.setAllValues([0.1, 0.3, 0.5, 0.7, 0.9, 0.6, 0.4, 0.2]);").wasOk());
    auto* editor = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the pack to show its values", [editor]
    {
        return editor->getNumSliderChildren() == 8 && std::abs (editor->getShownValue (4) - 0.9f) < 1.0e-4f;
    }));
    deliverPropertyChanges();

    const float values[] = { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.6f, 0.4f, 0.2f };

    for (int i = 0; i < 8; ++i)
    {
        auto* s = editor->getSliderChild (i);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getParentComponent(), editor);
        EXPECT_TRUE (s->isVisible());
        bool clicks = true, childClicks = true;
        s->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks) << "the pack takes every mouse event";
        EXPECT_EQ (s->getSliderStyle(), juce::Slider::LinearBarVertical);
        EXPECT_NEAR (s->getValue(), values[i], 1.0e-4);
        EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (20 * i, 0, 19, 80)) << "its share less a one-pixel gap";
        EXPECT_EQ (s->findColour (juce::Slider::thumbColourId), juce::Colour (0xffff0000)) << "the pack's colours";
    }

    shown->setBounds (0, 0, 200, 100);
    const auto image = shown->createComponentSnapshot ({ 0, 0, 160, 80 }, true, 1.0f);

    // Slider 4 (0.9) is red from near the top; slider 0 (0.1) only near the bottom.
    EXPECT_GT (image.getPixelAt (90, 20).getRed(), 0xc0);
    EXPECT_LT (image.getPixelAt (10, 20).getRed(), 0x40);
    EXPECT_GT (image.getPixelAt (10, 76).getRed(), 0xc0);

    // A shorter pack deletes the children it no longer needs and keeps the others.
    auto* first = editor->getSliderChild (0);
    ASSERT_TRUE (run ("P.set(\"sliderAmount\", 4);").wasOk());
    deliverPropertyChanges();
    EXPECT_TRUE (runMessageLoopUntil ("four sliders", [editor] { return editor->getNumSliderChildren() == 4; }));
    EXPECT_EQ (editor->getSliderChild (0), first);
    EXPECT_EQ (editor->getSliderChild (3)->getBounds(), juce::Rectangle<int> (120, 0, 39, 80));
}

TEST_F (ComplexDataWrapperTest, APacksStyleSheetDrawsItsSlidersByThePacksliderClass)
{
    build ("Content.makeFrontInterface(200, 100);\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".packslider { background-color: #00ff00; }\");\n"
           "const var P = Content.addSliderPack(\"P\", 0, 0);\nP.set(\"width\", 160);\nP.set(\"height\", 80);\n"
           "P.set(\"sliderAmount\", 4);\nP.setLocalLookAndFeel(laf);\n");

    auto* editor = widgetOf<SliderPackWrapper> ("P", &SliderPackWrapper::getSliderPack);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("four sliders", [editor] { return editor->getNumSliderChildren() == 4; }));
    deliverPropertyChanges();

    const simple_css::Selector packSlider (simple_css::SelectorType::Class, "packslider");

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (simple_css::getClassSelectorsFromComponent (editor->getSliderChild (i)).contains (packSlider)) << i;

    shown->setBounds (0, 0, 200, 100);
    const auto image = shown->createComponentSnapshot ({ 0, 0, 160, 80 }, true, 1.0f);

    // Each column is the rule's box, whatever the value; the gap between two columns is not.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (image.getPixelAt (40 * i + 20, 10), juce::Colour (0xff00ff00)) << i;

    EXPECT_NE (image.getPixelAt (39, 10), juce::Colour (0xff00ff00)) << "the gap";
}

TEST (TableWrapperCurveText, IsTheCurveInPercentRoundedHalvesToEven)
{
    const std::pair<float, const char*> cases[] = { { 0.125f, "12%" }, { 0.375f, "38%" }, { 0.5f, "50%" },
                                                    { 0.0f, "0%" }, { 1.0f, "100%" }, { 0.333f, "33%" } };

    for (const auto& [curve, text] : cases)
        EXPECT_EQ (TableWrapper::getCurveText (curve), text) << curve;
}

TEST_F (ComplexDataWrapperTest, ADraggedTablePointShowsItsTextAboveItAndThePopupGoesAfterTheGesture)
{
    build ("Content.makeFrontInterface(240, 150);\n"
           "const var T = Content.addTable(\"T\", 20, 40);\nT.set(\"width\", 200);\nT.set(\"height\", 100);\n"
           "T.setTablePopupFunction(function(x, y) { if (x > 0.6) { var a = []; return a[0].b.c(); } return \"at \" + Math.round(x * 100); });\n");

    ASSERT_TRUE (run ("T.reset(); T.addTablePoint(0.5, 0.5);").wasOk());

    auto* w = wrapperOf<TableWrapper> ("T");
    ASSERT_NE (w, nullptr);
    auto* editor = w->getTableEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the editor to show the new point", [editor] { return editor->getNumDragPoints() == 3; }));
    EXPECT_FALSE (editor->showValueLabel) << "the editor leaves the popup to the wrapper";
    shown->setBounds (0, 0, 240, 150);

    // Press on the middle point and drag it to the left: the function's text, above the point.
    const auto point = editor->getDragPointBounds (1);
    EditorMouse mouse (*editor);
    mouse.down (point.getCentre());
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr) << "the press opens the popup";
    EXPECT_EQ (popup->getText(), "at 50");

    mouse.dragTo (point.getCentre().translated (-40.0f, -20.0f));
    ASSERT_EQ (w->getValuePopup(), popup) << "the drag refreshes the same popup";
    const auto moved = editor->getDragPointBounds (1);
    EXPECT_EQ (popup->getText(), "at " + juce::String (juce::roundToInt (editor->getDragPoint (1).normalisedX * 100.0f)));
    EXPECT_EQ (popup->getPosition(), juce::Point<int> (20, 40) + moved.getTopLeft().toInt().translated (0, -20));

    EXPECT_MATCHES_REFERENCE_IMAGES (*shown, "table-value-popup");

    // Where the function fails, the table's own texts of x and y.
    mouse.dragTo (point.getCentre().translated (40.0f, 0.0f));
    const auto& dragged = editor->getDragPoint (1);
    EXPECT_GT (dragged.normalisedX, 0.6f);
    EXPECT_EQ (popup->getText(), editor->getPointValueText (dragged.normalisedX, dragged.normalisedY));

    // The popup stays 200 ms after the release (the handler's tick is not waited for here).
    mouse.up();
    EXPECT_NE (w->getValuePopup(), nullptr);
    EXPECT_EQ (w->getValuePopupHandler().getTimerInterval(), 200);
    w->getValuePopupHandler().timerCallback();
    EXPECT_EQ (w->getValuePopup(), nullptr);

    // A bent curve shows its value in percent at the segment's middle.
    w->curveChanged ({ 60, 30 }, 0.125f);
    ASSERT_NE (w->getValuePopup(), nullptr);
    EXPECT_EQ (w->getValuePopup()->getText(), "12%");
    EXPECT_EQ (w->getValuePopup()->getPosition(), juce::Point<int> (80, 70));
    EXPECT_EQ (w->getValuePopupHandler().getTimerInterval(), 200);
}

} // namespace kobu::test
