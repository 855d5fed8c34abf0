#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/presets/MidiControllerAutomationHandler.h"
#include "ui/panels/ComponentWithKeyboard.h"
#include "ui/panels/KeyboardBase.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

/** The panel "Keyboard": one on-screen keyboard, configured by the panel's JSON through the
    KeyboardBase interface, so that a layout works for whichever keyboard it holds.

    Its fourteen properties follow the base's seven (indices 7 to 20, see PropertyId); a new
    panel shows keys from 12 up. Colours: "bgColour" fills the panel and, in flat style, the
    white keys (a fully transparent one also clears the keyboard's shadow and separator lines);
    in flat style "itemColour1" outlines the keys, "itemColour2" fills the black keys and
    "itemColour3" marks pressed keys. A scripted keyboard look-and-feel keeps its own colours.

    With "DefaultAppearance" the keyboard is at most 868 pixels wide and 72 high, centred at the
    top; otherwise it fills the panel.

    The panel follows the MPE mode of the main controller: each change re-applies the stored
    JSON on the message thread. A layout that asks for the MPE keyboard ("MPEKeyboard") shows
    it while MPE mode is on, over the whole panel, coloured by the panel's colours and playing
    on the channels "MPEStartChannel" to "MPEEndChannel"; otherwise the standard keyboard.

    Message thread only.
*/
class MidiKeyboardPanel : public FloatingTileContent,
                          public juce::Component,
                          public ComponentWithKeyboard,
                          public MidiControllerAutomationHandler::MPEData::Listener
{
public:
    enum PropertyId
    {
        CustomGraphics = FloatingTileContent::numPropertyIds,
        KeyWidth,
        LowKey,
        HiKey,
        BlackKeyRatio,
        DefaultAppearance,
        DisplayOctaveNumber,
        ToggleMode,
        MidiChannel,
        MPEKeyboard,
        MPEStartChannel,
        MPEEndChannel,
        UseVectorGraphics,
        UseFlatStyle,
        numKeyboardPropertyIds
    };

    explicit MidiKeyboardPanel (FloatingTile* parentTile);
    ~MidiKeyboardPanel() override;

    static juce::Identifier getPanelId();

    //==============================================================================
    /** The base properties, then all fourteen keys, read from the keyboard that is shown. */
    juce::var toDynamicObject() const override;

    /** Stores the object and applies it. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numKeyboardPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    bool wantsTitleBar() const override                             { return false; }
    int getFixedHeight() const override                             { return defaultAppearance ? 72 : 0; }

    //==============================================================================
    juce::Component* getKeyboard() const override;
    KeyboardBase* getKeyboardBase() const noexcept                  { return keyboard.get(); }

    int getMpeStartChannel() const noexcept                         { return mpeStartChannel; }
    int getMpeEndChannel() const noexcept                           { return mpeEndChannel; }

    /** The MPE mode of the main controller when the panel was made, then as last reported. */
    bool isMpeModeEnabled() const noexcept                          { return mpeModeEnabled; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    void onMpeEnabledChanged (bool isEnabled) override;
    void onGestureAssignmentChanged (Processor*, bool) override     {}
    void onMpeStateRestored() override                              {}

private:
    struct Updater : public juce::AsyncUpdater
    {
        explicit Updater (MidiKeyboardPanel& p) : panel (p) {}
        void handleAsyncUpdate() override;
        MidiKeyboardPanel& panel;
    };

    void restoreInternal (const juce::var& object);
    MidiControllerAutomationHandler::MPEData* getMpeData() const;

    Updater updater { *this };
    juce::var storedData;
    bool mpeModeEnabled = false;
    bool mpeKeyboard = false;
    bool defaultAppearance = true;
    std::unique_ptr<KeyboardBase> keyboard;
    int mpeStartChannel = 2;
    int mpeEndChannel = 16;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardPanel)
};

} // namespace kobu
