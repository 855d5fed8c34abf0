// The icons of the MIDI player's transport buttons: "start" a triangle, "stop" the unit square,
// "record" a circle of diameter 1 around the centre of the unit square; names are slugs, and an
// unknown name gives an empty path. The three icons drawn as a player's buttons show them.

#include "ui/midi/MidiPlayerBaseType.h"
#include "support/ReferenceImage.h"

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

TEST (MidiTransportPaths, TheIconsLookAsBefore)
{
    // The three buttons of a player's transport bar, each icon filled into its button.
    struct TransportBar : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff222222));
            MidiPlayerBaseType::TransportPaths paths;
            auto area = getLocalBounds().toFloat();
            const auto width = area.getWidth() / 3.0f;

            for (const char* name : { "start", "stop", "record" })
            {
                const auto button = area.removeFromLeft (width).reduced (6.0f);
                const auto icon = paths.createPath (name);
                g.setColour (juce::Colours::white.withAlpha (0.8f));
                g.fillPath (icon, icon.getTransformToScaleToFit (button, true));
            }
        }
    };

    TransportBar bar;
    bar.setSize (96, 32);
    EXPECT_MATCHES_REFERENCE_IMAGES (bar, "midi-transport-icons");
}

} // namespace kobu::test
