// The icons of the MIDI player's transport buttons: "start" a triangle, "stop" the unit square,
// "record" a circle of diameter 1 around the centre of the unit square; names are slugs, and an
// unknown name gives an empty path.

#include "core/midi/ui/MidiPlayerBaseType.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (MidiTransportPaths, TheTransportIconsFillTheUnitSquare)
{
    MidiPlayerBaseType::TransportPaths paths;
    EXPECT_EQ (paths.getId(), "MIDI Transport");

    for (const char* name : { "start", "stop", "record", "Record", "STOP" })
    {
        const auto bounds = paths.createPath (name).getBounds();
        EXPECT_EQ (bounds, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f)) << name;
    }

    const auto start = paths.createPath ("start");
    EXPECT_TRUE (start.contains (0.25f, 0.5f));
    EXPECT_FALSE (start.contains (0.9f, 0.1f));

    // The circle leaves the corners out and holds the centre.
    const auto record = paths.createPath ("record");
    EXPECT_TRUE (record.contains (0.5f, 0.5f));
    EXPECT_FALSE (record.contains (0.05f, 0.05f));
    EXPECT_TRUE (paths.createPath ("stop").contains (0.05f, 0.05f));

    for (const char* name : { "pause", "", "start now" })
        EXPECT_TRUE (paths.createPath (name).isEmpty()) << name;
}

} // namespace kobu::test
