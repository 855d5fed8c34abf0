#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/panels/CustomSettingsWindow.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

/** The panel "CustomSettings": the end user's settings window (CustomSettingsWindow) in a
    viewport that scrolls vertically.

    Its properties choose the rows: "Driver", "Device", "Output", "BufferSize", "SampleRate",
    "GlobalBPM", "ScaleFactor", "UseOpenGL", "StreamingMode", "VoiceAmountMultiplier",
    "ClearMidiCC", "SampleLocation" and "DebugMode" (each true by default, so through the panel
    the OpenGL row shows unless the layout says false), and "ScaleFactorList" the zoom factors
    offered ([0.5, 0.75, 1.0, 1.25, 1.5, 2.0] by default). The window is 320 wide and 40 pixels
    high per shown row, 40 more for the sample folder's path. "textColour" colours the labels,
    "bgColour" is handed to the window, the panel's font is the labels' font. No title bar.
*/
class CustomSettingsWindowPanel : public FloatingTileContent,
                                  public juce::Component
{
public:
    enum PropertyId
    {
        Driver = FloatingTileContent::numPropertyIds,
        Device,
        Output,
        BufferSize,
        SampleRate,
        GlobalBPM,
        ScaleFactor,
        UseOpenGL,
        StreamingMode,
        VoiceAmountMultiplier,
        ClearMidiCC,
        SampleLocation,
        DebugMode,
        ScaleFactorList,
        numCustomSettingsPropertyIds
    };

    explicit CustomSettingsWindowPanel (FloatingTile* parentTile);
    ~CustomSettingsWindowPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    bool wantsTitleBar() const override                             { return false; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;
    juce::var getDefaultProperty (int index) const override;
    juce::Identifier getDefaultablePropertyId (int index) const override;

    // The number of defaultable properties stays the base's seven: the row flags and the zoom
    // list answer getDefaultablePropertyId() and getDefaultProperty() by their indices and are
    // written and read by toDynamicObject() and fromDynamicObject() themselves.

    void paint (juce::Graphics& g) override;
    void resized() override;

    CustomSettingsWindow& getWindow() noexcept                      { return *window; }
    juce::Viewport& getViewport() noexcept                          { return *viewport; }

private:
    std::unique_ptr<juce::LookAndFeel> scriptLaf;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<CustomSettingsWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomSettingsWindowPanel)
};

} // namespace kobu
