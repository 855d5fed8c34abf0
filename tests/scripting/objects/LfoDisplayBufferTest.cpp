// A module that draws its own wave (the LFO) shows it in its display buffer: a script that
// takes the buffer gets a ring of one channel of 128 values, whatever it asks for, and a path
// of the LFO's table (one point per table value) scaled into the area it names.

#include "ModuleHandleTestHelpers.h"

#include "core/modulation/WaveformBroadcaster.h"
#include "scripting/graphics/PathObject.h"

#include <algorithm>
#include <limits>

namespace kobu::test
{

TEST_F (ModuleHandleTest, AnLfosDisplayBufferShowsItsWaveToAScript)
{
    compileOnInit ("const var db = Synth.getDisplayBufferSource('LFO').getDisplayBuffer(0);\n"
                   "db.setRingBufferProperties({ BufferLength: 4096, NumChannels: 2 });\n");

    auto* ring = lfo->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    EXPECT_NE (dynamic_cast<WaveformBroadcaster::BroadcasterPropertyObject*> (ring->getPropertyObject()), nullptr);

    // The shape the wave needs, not the one asked for.
    EXPECT_EQ ((int) eval ("db.getReadBuffer().length"), 128);
    EXPECT_EQ (ring->getNumChannels(), 1);

    const float* table = nullptr;
    int numValues = 0;
    float gain = 1.0f;
    lfo->getWaveformTableValues (0, &table, numValues, gain);
    ASSERT_NE (table, nullptr);
    ASSERT_GT (numValues, 0);

    struct Case
    {
        const char* area;
        juce::Rectangle<float> bounds;
    };

    const Case cases[] = {
        { "[10, 20, 100, 50]", { 10.0f, 20.0f, 100.0f, 50.0f } },
        { "[0, 0, 300, 40]", { 0.0f, 0.0f, 300.0f, 40.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area);
        const auto v = eval (juce::String ("db.createPath(") + c.area + ", [0, 1, 0, 0], 0.0)");
        auto* path = dynamic_cast<ScriptingObjects::PathObject*> (v.getObject());
        ASSERT_NE (path, nullptr);

        const auto& p = path->getPath();
        EXPECT_EQ (p.getBounds(), c.bounds);

        // One line per table value, drawn upwards: the table's largest value at the top edge.
        int numLines = 0;
        float maxValue = 0.0f;
        auto topLineY = std::numeric_limits<float>::max();

        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo)
            {
                ++numLines;
                topLineY = std::min (topLineY, it.y1);
            }

        for (int i = 0; i < numValues; ++i)
            maxValue = std::max (maxValue, table[i]);

        EXPECT_EQ (numLines, numValues);

        if (maxValue >= 1.0f)
        {
            EXPECT_NEAR (topLineY, c.bounds.getY(), 1.0e-3f);
        }
    }
}

} // namespace kobu::test
