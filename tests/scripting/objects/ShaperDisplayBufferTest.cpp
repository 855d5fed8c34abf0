// The polyphonic wave shaper draws its shaping curve in its display buffer, as the LFO draws
// its wave: a script that takes the buffer gets a path of the curve, and an edit of either of
// the shaper's two tables marks the curve for the next display tick.

#include "ModuleHandleTestHelpers.h"

#include "core/modulation/WaveformBroadcaster.h"
#include "modules/effects/PolyshapeFX.h"
#include "scripting/graphics/PathObject.h"

namespace kobu::test
{

TEST_F (ModuleHandleTest, APolyshapersDisplayBufferShowsItsCurveAndFollowsBothTables)
{
    auto* chain = sine->getEffectChain();
    auto* factory = chain->getFactoryType();
    auto* shaper = dynamic_cast<PolyshapeFX*> (factory->createProcessor (factory->getProcessorTypeIndex ("PolyshapeFX"), "Shaper"));
    ASSERT_NE (shaper, nullptr);
    chain->getHandler()->add (shaper, nullptr);

    compileOnInit ("const var db = Synth.getDisplayBufferSource('Shaper').getDisplayBuffer(0);\n");

    auto* ring = shaper->getDisplayBuffer (0);
    ASSERT_NE (ring, nullptr);
    EXPECT_NE (dynamic_cast<WaveformBroadcaster::BroadcasterPropertyObject*> (ring->getPropertyObject()), nullptr);

    const float* curve = nullptr;
    int numValues = 0;
    float gain = 1.0f;
    shaper->getWaveformTableValues (0, &curve, numValues, gain);
    ASSERT_GT (numValues, 0);

    const auto v = eval ("db.createPath([0, 0, 100, 50], [0, 1, 0, 0], 0.0)");
    auto* path = dynamic_cast<ScriptingObjects::PathObject*> (v.getObject());
    ASSERT_NE (path, nullptr);

    int numLines = 0;

    for (juce::Path::Iterator it (path->getPath()); it.next();)
        numLines += it.elementType == juce::Path::Iterator::lineTo ? 1 : 0;

    EXPECT_EQ (numLines, numValues);

    // "Curve" (mode 32) reads the first table, "Asymetrical Curve" (mode 33) the second.
    auto& updater = shaper->getWaveformUpdater();

    for (int tableIndex : { 0, 1 })
    {
        SCOPED_TRACE (tableIndex);
        auto* table = shaper->getTable (tableIndex);
        ASSERT_NE (table, nullptr);

        updater.needsUpdate.store (false);
        table->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, 0, juce::sendNotificationSync);
        EXPECT_TRUE (updater.needsUpdate.load());
    }
}

} // namespace kobu::test
