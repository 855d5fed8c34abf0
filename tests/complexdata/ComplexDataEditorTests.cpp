// The widgets that show complex data: what each draws of its object (the table's curve, the
// slider bars, the audio outline, the filters' combined response), and that a widget whose
// object is gone draws nothing.

#include "complexdata/FilterDataObject.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/PathYAtX.h"
#include "complexdata/ui/TableEditor.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu
{

namespace complexeditortest
{
    /** A filter whose response is a plain gain. */
    struct GainFilter : public FilterDataObject::Broadcaster
    {
        explicit GainFilter (float g) : gain (g) {}

        bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override
        {
            d.coefficients = juce::IIRCoefficients (gain, 0.0, 0.0, 1.0, 0.0, 0.0);
            d.numStages = 1;
            return true;
        }

        float gain;
    };

    /** Counted by the object, but never publishes a record: a filter that is off. */
    struct SilentFilter : public FilterDataObject::Broadcaster {};

    void deliverPendingEvent (ComplexDataUIBase& d)
    {
        d.sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, d.getLastDisplayIndex(), juce::sendNotificationSync, true);
    }

    bool paintsSomething (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);

        {
            juce::Graphics g (image);
            c.paintEntireComponent (g, true);
        }

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;

        return false;
    }
} // namespace complexeditortest

using namespace complexeditortest;

TEST (ComplexDataWidgets, TheFilterGraphMultipliesTheResponsesOfTheFiltersThatAreOn)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    GainFilter twice (2.0f), thrice (3.0f);
    SilentFilter off;

    FilterGraph graph;
    EXPECT_FLOAT_EQ (graph.getMagnitudeAt (1000.0f), 1.0f);   // nothing shown: flat

    graph.setComplexDataUIBase (data.get());
    twice.attachToData (data.get());
    thrice.attachToData (data.get());
    off.attachToData (data.get());
    deliverPendingEvent (*data);
    graph.handleUpdateNowIfNeeded();

    ASSERT_EQ (data->getNumFilters(), 3);
    ASSERT_EQ (graph.getNumBands(), 3);
    EXPECT_FALSE (graph.isBandEnabled (2)) << "a filter that is off is left out";
    EXPECT_NEAR (graph.getMagnitudeAt (1000.0f), 6.0f, 1.0e-5f);
    EXPECT_NEAR (graph.getMagnitudeAt (15000.0f), 6.0f, 1.0e-5f);

    // The curve: a line at +15.6 dB across the graph.
    graph.pathType = FilterGraph::StrokedPath;
    graph.setSize (200, 300);
    const auto expectedY = graph.gainToY (juce::Decibels::gainToDecibels (6.0f));
    int numPoints = 0, element = 0;

    // After the two lone points that widen the bounds.
    for (juce::Path::Iterator it (graph.getFilterPath()); it.next();)
        if (++element > 2)
        {
            ++numPoints;
            EXPECT_NEAR (it.y1, expectedY, 0.01f) << it.x1;
        }

    EXPECT_EQ (numPoints, 200) << "one point per pixel column";
}

TEST (ComplexDataWidgets, SliderBarsRiseFromTheBottomOfTheRangeToTheirValue)
{
    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (4);
    data->setRange (-1.0, 1.0, 0.0);

    const float values[] = { -1.0f, 0.0f, 1.0f, 0.5f };

    for (int i = 0; i < 4; ++i)
        data->setValue (i, values[i], juce::dontSendNotification);

    SliderPack pack;
    pack.setComplexDataUIBase (data.get());

    const juce::Rectangle<float> area (0.0f, 0.0f, 80.0f, 100.0f);

    struct Case { int index; juce::Rectangle<float> bar; };
    const Case cases[] = {
        { 0, {} },                                  // at the bottom of the range: no bar
        { 1, { 20.0f, 50.0f, 20.0f, 50.0f } },
        { 2, { 40.0f, 0.0f, 20.0f, 100.0f } },
        { 3, { 60.0f, 25.0f, 20.0f, 75.0f } },
        { 4, {} },                                  // outside the pack
    };

    for (const auto& c : cases)
    {
        const auto bar = pack.getBarArea (area, c.index);
        EXPECT_EQ (bar.isEmpty(), c.bar.isEmpty()) << c.index;

        if (! c.bar.isEmpty())
        {
            EXPECT_EQ (bar, c.bar) << c.index;
        }
    }
}

TEST (ComplexDataWidgets, TheTableCurveAndTheAudioOutlineFollowTheirValues)
{
    Table::Ptr table (new SampleLookupTable());
    juce::Array<Table::GraphPoint> flat;
    flat.add ({ 0.0f, 0.25f, 0.5f });
    flat.add ({ 1.0f, 0.25f, 0.5f });
    table->setGraphPoints (flat, juce::dontSendNotification);

    // The editor draws the table's own curve over its area: a level line at a quarter of the
    // height from the bottom, across the whole width.
    TableEditor editor;
    editor.setSize (100, 100);
    editor.setComplexDataUIBase (table.get());

    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 100.0f);
    EXPECT_EQ (editor.getCurvePath().getBounds(), area);

    for (const float x : { 0.0f, 30.0f, 99.5f })
        EXPECT_NEAR (getPathYAtX (editor.getCurvePath(), x), 75.0f, 1.0e-3f) << x;

    // Peaks of 0.5 and troughs of -0.25: the outline spans from 25 to 62.5 in a lane of 100.
    std::vector<float> samples (1000);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2) == 0 ? 0.5f : -0.25f;

    const auto outline = MultiChannelAudioBufferDisplay::createOutline (samples.data(), (int) samples.size(), area).getBounds();
    EXPECT_FLOAT_EQ (outline.getY(), 25.0f);
    EXPECT_FLOAT_EQ (outline.getBottom(), 62.5f);
    EXPECT_TRUE (MultiChannelAudioBufferDisplay::createOutline (nullptr, 10, area).isEmpty());
}

TEST (ComplexDataWidgets, ATableEditorWhoseTableIsGoneLeavesItAndDrawsOnlyNoTable)
{
    // The table's area is outlined along the editor's edge; "No table" is drawn in the middle.
    auto drawsTheEdge = [] (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);

        {
            juce::Graphics g (image);
            c.paintEntireComponent (g, true);
        }

        return image.getPixelAt (0, c.getHeight() / 2).getAlpha() != 0;
    };

    // Made without a table, it shows a table of its own.
    TableEditor editor;
    EXPECT_TRUE (drawsTheEdge (editor));

    {
        Table::Ptr table (new SampleLookupTable());
        editor.setComplexDataUIBase (table.get());
        EXPECT_EQ (table->getNumEventListeners(), 1);
        EXPECT_TRUE (drawsTheEdge (editor));

        // No object is no table: the editor keeps the one it has.
        editor.setComplexDataUIBase (nullptr);
        EXPECT_EQ (editor.getComplexData(), table.get());
        EXPECT_EQ (table->getNumEventListeners(), 1);
    }

    EXPECT_EQ (editor.getComplexData(), nullptr);
    EXPECT_TRUE (paintsSomething (editor));
    EXPECT_FALSE (drawsTheEdge (editor));
}

} // namespace kobu
