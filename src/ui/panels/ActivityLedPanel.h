#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

/** The panel "ActivityLed": a lamp that lights while MIDI arrives.

    Every 100 ms the panel takes and clears the main controller's MIDI input flag, which the
    audio callback sets for every block that carried an event, and repaints: one short burst
    of MIDI lights the lamp for exactly one tick. The lamp is a circle as high as the panel at
    its right edge, or the shape of "Base64MidiPath" (a juce::Path in its binary form) with
    "UseMidiPath"; "MidiLabel" is drawn from the left edge while "ShowMidiLabel" is set.
    "itemColour1" is the lamp when on, "itemColour2" when off, "bgColour" the background.
*/
class ActivityLedPanel : public FloatingTileContent,
                         public juce::Timer,
                         public juce::Component
{
public:
    enum PropertyId
    {
        ShowMidiLabel = FloatingTileContent::numPropertyIds,
        MidiLabel,
        UseMidiPath,
        Base64MidiPath,
        numActivityLedPropertyIds
    };

    explicit ActivityLedPanel (FloatingTile* parentTile);
    ~ActivityLedPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;
    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numActivityLedPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isLampOn() const noexcept                                  { return isOn; }
    const juce::Path& getMidiPath() const noexcept                  { return midiPath; }

    static constexpr int refreshIntervalMs = 100;

private:
    bool showMidiLabel = true;
    bool useMidiPath = false;
    juce::String midiLabel;
    juce::String base64MidiPath;
    juce::Path midiPath;
    bool isOn = false;

    JUCE_DECLARE_NON_COPYABLE (ActivityLedPanel)
};

} // namespace kobu
