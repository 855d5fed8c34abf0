/*
 * Polls the controller's MIDI flag on a timer, keeps the answer in isOn and paints a lamp in the
 * matching colour. fromDynamicObject() decodes the optional lamp shape, and resized() fits it to
 * the content area. paint() fills that shape as it stands, so it has to be scaled beforehand. The
 * property getters share a static table of keys and defaults for the panel's own indices.
 */
#include "ui/panels/ActivityLedPanel.h"

#include "complexdata/ComplexDataBase64.h"
#include "frontend/controller/MainController.h"
#include "ui/laf/PathFactory.h"

#include <array>
#include <cmath>

namespace kobu
{

namespace activityLedPanelHelpers
{
    struct LedProperty { const char* key; juce::var defaultValue; };

    const std::array<LedProperty, 4>& getLedProperties()
    {
        // Kept in the order of PropertyId, because both getters use the index minus numPropertyIds
        // as the position: UseMidiPath is numPropertyIds + 2 and finds the third entry.
        static const std::array<LedProperty, 4> properties { {
            { "ShowMidiLabel", true },
            { "MidiLabel", "MIDI" },
            { "UseMidiPath", false },
            { "Base64MidiPath", "" },
        } };

        return properties;
    }

    bool isLedProperty (int index)
    {
        // Guards the array access in both getters, as operator[] of std::array is not required to
        // check its index.
        return index >= FloatingTileContent::numPropertyIds && index < ActivityLedPanel::numActivityLedPropertyIds;
    }
} // namespace activityLedPanelHelpers

ActivityLedPanel::ActivityLedPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0x00000000));
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xFF008000));
    setDefaultColour (ColourHolder::itemColour2, juce::Colour (0xFF000000));

    startTimer (refreshIntervalMs);
}

ActivityLedPanel::~ActivityLedPanel()
{
    stopTimer();
}

juce::Identifier ActivityLedPanel::getPanelId()
{
    static const juce::Identifier id ("ActivityLed");
    return id;
}

juce::var ActivityLedPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    storePropertyInObject (object, ShowMidiLabel, showMidiLabel);
    storePropertyInObject (object, MidiLabel, midiLabel);
    storePropertyInObject (object, UseMidiPath, useMidiPath);
    storePropertyInObject (object, Base64MidiPath, base64MidiPath);

    return object;
}

void ActivityLedPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    showMidiLabel = (bool) getPropertyWithDefault (object, ShowMidiLabel);
    midiLabel = getPropertyWithDefault (object, MidiLabel).toString();
    useMidiPath = (bool) getPropertyWithDefault (object, UseMidiPath);
    base64MidiPath = getPropertyWithDefault (object, Base64MidiPath).toString();

    // loadPathFromData() appends to what the path already holds, so the old shape has to go first.
    // Text that is empty or fails to decode then leaves an empty path.
    midiPath.clear();

    juce::MemoryBlock data;

    // The size before the "." is checked against the text before anything is allocated.
    if (base64MidiPath.isNotEmpty() && ComplexDataBase64::decode (base64MidiPath, data) && data.getSize() > 0)
        midiPath.loadPathFromData (data.getData(), data.getSize());

    // Called by hand, since a newly loaded path is in its own coordinates and no change of size
    // may follow to fit it.
    resized();
    repaint();
}

juce::var ActivityLedPanel::getDefaultProperty (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultProperty (index);

    if (activityLedPanelHelpers::isLedProperty (index))
        return activityLedPanelHelpers::getLedProperties()[(size_t) (index - FloatingTileContent::numPropertyIds)].defaultValue;

    return {};
}

juce::Identifier ActivityLedPanel::getDefaultablePropertyId (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultablePropertyId (index);

    if (activityLedPanelHelpers::isLedProperty (index))
        return activityLedPanelHelpers::getLedProperties()[(size_t) (index - FloatingTileContent::numPropertyIds)].key;

    return {};
}

void ActivityLedPanel::timerCallback()
{
    // The flag is taken anew on each tick, so the lamp goes out on the first tick that finds no
    // new MIDI. Without a controller it is off.
    if (auto* mc = getMainController())
        isOn = mc->checkAndResetMidiInputFlag();
    else
        isOn = false;

    repaint();
}

void ActivityLedPanel::paint (juce::Graphics& g)
{
    // The lamp and its label fill the tile's content area, below the title band it shows.
    const auto area = getContentArea();
    g.setColour (getColour (ColourHolder::bgColour));
    g.fillRect (area);

    // The colour is set once for everything below, so the label lights up and goes dark together
    // with the lamp.
    const auto colour = getColour (isOn ? ColourHolder::itemColour1 : ColourHolder::itemColour2);
    g.setColour (colour);

    if (showMidiLabel)
    {
        g.setFont (getFont());
        g.drawText (midiLabel, area, juce::Justification::centredLeft, false);
    }

    // An empty path draws no lamp at all here; the circle does not step in for it.
    if (useMidiPath)
    {
        g.fillPath (midiPath);
    }
    else
    {
        // The height serves as the diameter: an area 120 wide and 20 high at the origin gets a
        // circle from x = 100 to 120.
        const auto h = (float) area.getHeight();
        g.fillEllipse ((float) area.getRight() - h, (float) area.getY(), h, h);
    }
}

void ActivityLedPanel::resized()
{
    const auto b = midiPath.getBounds();

    // The shape comes from a property's text, so its coordinates can be anything. An empty path
    // has no size to scale, and NaN or infinite bounds yield no usable factor, so such a path
    // stays as it is.
    if (midiPath.isEmpty() || ! std::isfinite (b.getX()) || ! std::isfinite (b.getY())
        || ! std::isfinite (b.getWidth()) || ! std::isfinite (b.getHeight()))
        return;

    const auto area = getContentArea();
    // Leaves a margin of one pixel on each side: an area of 100 x 20 at the origin gives 98 x 18
    // at (1, 1). jmax keeps the size from going negative in an area under two pixels.
    PathFactory::scalePath (midiPath, { (float) area.getX() + 1.0f, (float) area.getY() + 1.0f,
                                        (float) juce::jmax (0, area.getWidth() - 2), (float) juce::jmax (0, area.getHeight() - 2) });
}

} // namespace kobu
