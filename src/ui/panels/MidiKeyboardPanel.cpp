/*
 * Hosts one on-screen keyboard behind the KeyboardBase interface and translates between it and the
 * panel's JSON. fromDynamicObject keeps the object and hands it to restoreInternal, which picks
 * the keyboard type, creates it if needed and applies the properties and colours. A change of MPE
 * mode only sets a flag and queues an update, which later runs restoreInternal again with the kept
 * object and then lays out. toDynamicObject reads most values back from the live keyboard. The
 * keyboard is null when there is no main controller, so the methods check for it before use.
 */
#include "ui/panels/MidiKeyboardPanel.h"

#include "frontend/controller/MainController.h"
#include "frontend/ui/CustomKeyboardLookAndFeel.h"
#include "ui/panels/CustomKeyboard.h"
#include "ui/panels/MPEKeyboard.h"
#include "ui/tiles/FloatingTile.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace kobu
{

namespace midiKeyboardPanelHelpers
{
    struct KeyboardProperty
    {
        const char* key;
        juce::var defaultValue;
    };

    /** The panel's own properties, from index 7 on. */
    const KeyboardProperty* getKeyboardProperties()
    {
        // The order must match PropertyId, since lookups subtract the base's property count from
        // the index: LowKey is 9, and 9 - 7 = 2 picks the third row, "LowKey" with its default 9.
        // A property added to one must be added at the same place in the other.
        static const KeyboardProperty properties[] = {
            { "CustomGraphics", false },
            { "KeyWidth", 14 },
            { "LowKey", 9 },
            { "HiKey", 127 },
            { "BlackKeyRatio", 0.7 },
            { "DefaultAppearance", true },
            { "DisplayOctaveNumber", false },
            { "ToggleMode", false },
            { "MidiChannel", 1 },
            { "MPEKeyboard", false },
            { "MPEStartChannel", 2 },
            { "MPEEndChannel", 16 },
            { "UseVectorGraphics", true },
            { "UseFlatStyle", false },
        };

        return properties;
    }

    bool isOwnProperty (int index)
    {
        return index >= FloatingTileContent::numPropertyIds && index < MidiKeyboardPanel::numKeyboardPropertyIds;
    }

    std::unique_ptr<KeyboardBase> createStandardKeyboard (MainController* mc)
    {
        if (mc == nullptr)
            return {};

        return std::make_unique<CustomKeyboard> (mc);
    }

    std::unique_ptr<KeyboardBase> createKeyboard (MainController* mc, bool mpe)
    {
        if (mc == nullptr)
            return {};

        if (mpe)
            return std::make_unique<MPEKeyboard> (mc);

        return std::make_unique<CustomKeyboard> (mc);
    }
} // namespace midiKeyboardPanelHelpers

//==============================================================================
MidiKeyboardPanel::MidiKeyboardPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    // A new panel starts with the standard keyboard even in MPE mode; restoreInternal alone can
    // bring in the MPE one.
    keyboard = midiKeyboardPanelHelpers::createStandardKeyboard (getMainController());

    if (auto* k = getKeyboard())
    {
        addAndMakeVisible (k);

        // The lowest visible key is 12. Without scroll buttons JUCE 7.0.5's keyboard keeps
        // its lowest visible key at the start of its shown range: every layout of
        // juce::KeyboardComponentBase::resized() sets it back to the range's start (9 for a
        // new keyboard), whatever setLowestVisibleKey() asked for. The keyboard's own range
        // call makes 12 the start, so the key stays the first one shown.
        keyboard->setLowestKeyToDisplay (12);
        keyboard->setRange (12, keyboard->getRangeEnd());
        keyboard->setUseVectorGraphics (true, false);
    }

    // Clicks pass through the panel's own area, while the keyboard as its child can still receive
    // them.
    setInterceptsMouseClicks (false, true);

    using Ids = ColourHolder;
    setDefaultColour (Ids::bgColour, juce::Colour (0xFF646464));
    setDefaultColour (Ids::itemColour1, juce::Colour (0x1AFFFFFF));
    setDefaultColour (Ids::itemColour2, juce::Colour (0xFFFFFFFF));
    setDefaultColour (Ids::itemColour3, juce::Colour (0xFF90FFB1));

    if (auto* mpe = getMpeData())
    {
        // Reading the mode now lets the first restored layout choose the right keyboard without
        // waiting for a change.
        mpeModeEnabled = mpe->isMpeEnabled();
        mpe->addListener (this);
    }
}

MidiKeyboardPanel::~MidiKeyboardPanel()
{
    // Unregistering comes first so that no report can queue another update; one already queued is
    // cancelled below, since its handler would use this panel.
    if (auto* mpe = getMpeData())
        mpe->removeListener (this);

    keyboard.reset();
    updater.cancelPendingUpdate();
    storedData = juce::var();
}

juce::Identifier MidiKeyboardPanel::getPanelId()
{
    static const juce::Identifier id ("Keyboard");
    return id;
}

MidiControllerAutomationHandler::MPEData* MidiKeyboardPanel::getMpeData() const
{
    if (auto* mc = getMainController())
        return &mc->getMidiControllerAutomationHandler().getMPEData();

    return nullptr;
}

juce::Component* MidiKeyboardPanel::getKeyboard() const
{
    return dynamic_cast<juce::Component*> (keyboard.get());
}

//==============================================================================
juce::var MidiKeyboardPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    if (keyboard == nullptr)
        return object;

    const auto& k = *keyboard;

    // Each key is written against a void default, so a layout always holds all of them.
    storePropertyInObject (object, KeyWidth, (double) k.getKeyWidth());
    storePropertyInObject (object, DisplayOctaveNumber, k.isShowingOctaveNumbers());
    storePropertyInObject (object, LowKey, k.getRangeStart());
    storePropertyInObject (object, HiKey, k.getRangeEnd());
    storePropertyInObject (object, CustomGraphics, k.isUsingCustomGraphics());
    storePropertyInObject (object, DefaultAppearance, defaultAppearance);
    storePropertyInObject (object, BlackKeyRatio, (double) k.getBlackNoteLengthProportion());
    storePropertyInObject (object, ToggleMode, k.isToggleModeEnabled());
    storePropertyInObject (object, MidiChannel, k.getMidiChannel());
    storePropertyInObject (object, UseVectorGraphics, k.isUsingVectorGraphics());
    storePropertyInObject (object, UseFlatStyle, k.isUsingFlatStyle());
    // This is what the layout asked for, not which keyboard is shown, so saving while MPE mode is
    // off does not lose the request.
    storePropertyInObject (object, MPEKeyboard, mpeKeyboard);
    storePropertyInObject (object, MPEStartChannel, mpeStartChannel);
    storePropertyInObject (object, MPEEndChannel, mpeEndChannel);

    return object;
}

void MidiKeyboardPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    // Kept for the next change of MPE mode. A var holding an object shares it, so later edits to
    // that object show up when it is applied again.
    storedData = object;
    restoreInternal (object);
}

juce::var MidiKeyboardPanel::getDefaultProperty (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultProperty (index);

    if (midiKeyboardPanelHelpers::isOwnProperty (index))
        return midiKeyboardPanelHelpers::getKeyboardProperties()[index - FloatingTileContent::numPropertyIds].defaultValue;

    return {};
}

juce::Identifier MidiKeyboardPanel::getDefaultablePropertyId (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultablePropertyId (index);

    if (midiKeyboardPanelHelpers::isOwnProperty (index))
        return midiKeyboardPanelHelpers::getKeyboardProperties()[index - FloatingTileContent::numPropertyIds].key;

    return {};
}

//==============================================================================
void MidiKeyboardPanel::restoreInternal (const juce::var& object)
{
    auto get = [&] (int index) { return getPropertyWithDefault (object, index); };

    mpeKeyboard = (bool) get (MPEKeyboard);

    // The keyboard that fits "MPEKeyboard" and the MPE mode; a switch replaces it (the MPE
    // keyboard releases the notes its presses still hold as it goes).
    const auto wantsMpeKeyboard = mpeKeyboard && mpeModeEnabled;

    // With "MPEKeyboard" true and MPE mode off, the standard keyboard stays; once the mode turns
    // on, the types differ and it is replaced. If the type already fits, the same keyboard is kept
    // and just gets new settings.
    if (keyboard == nullptr || keyboard->isMPEKeyboard() != wantsMpeKeyboard)
    {
        // The old keyboard goes before the new one is made, so its held notes are released first
        // and the two never exist together.
        keyboard.reset();
        keyboard = midiKeyboardPanelHelpers::createKeyboard (getMainController(), wantsMpeKeyboard);

        if (auto* k = getKeyboard())
            addAndMakeVisible (k);
    }

    if (keyboard == nullptr)
        return;

    keyboard->setUseCustomGraphics ((bool) get (CustomGraphics));
    keyboard->setRange ((int) get (LowKey), (int) get (HiKey));
    keyboard->setKeyWidth ((float) get (KeyWidth));
    defaultAppearance = (bool) get (DefaultAppearance);
    keyboard->setShowOctaveNumber ((bool) get (DisplayOctaveNumber));
    keyboard->setBlackNoteLengthProportion ((float) get (BlackKeyRatio));
    keyboard->setEnableToggleMode ((bool) get (ToggleMode));
    keyboard->setMidiChannel ((int) get (MidiChannel));
    keyboard->setUseVectorGraphics ((bool) get (UseVectorGraphics), (bool) get (UseFlatStyle));

    mpeStartChannel = (int) get (MPEStartChannel);
    // The end is raised to the start if it lies below it: 10 and 4 become 10 to 10, and
    // toDynamicObject then writes the raised value.
    mpeEndChannel = juce::jmax (mpeStartChannel, (int) get (MPEEndChannel));

    auto* component = getKeyboard();
    const auto bg = getColour (ColourHolder::bgColour);

    // The name needs its namespace, because inside this class plain MPEKeyboard is the property
    // index. This branch returns early since the colour ids and look-and-feel below are for the
    // standard keyboard.
    if (auto* mpe = dynamic_cast<kobu::MPEKeyboard*> (keyboard.get()))
    {
        mpe->setColour (kobu::MPEKeyboard::bgColour, bg);
        mpe->setColour (kobu::MPEKeyboard::keyColour, getColour (ColourHolder::itemColour1));
        mpe->setColour (kobu::MPEKeyboard::noteFillColour, getColour (ColourHolder::itemColour2));
        mpe->setColour (kobu::MPEKeyboard::glideLineColour, getColour (ColourHolder::itemColour3));
        mpe->setChannelRange ({ mpeStartChannel, mpeEndChannel });
        mpe->repaint();
        return;
    }

    if (component != nullptr && bg.getAlpha() == 0)
    {
        component->setColour (juce::MidiKeyboardComponent::shadowColourId, bg);
        component->setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, bg);
    }

    if (component != nullptr && keyboard->isUsingFlatStyle())
    {
        if (auto* laf = dynamic_cast<CustomKeyboardLookAndFeel*> (&component->getLookAndFeel()))
        {
            laf->flatWhiteKeyColour = bg.getARGB();
            laf->flatOutlineAndHoverColour = getColour (ColourHolder::itemColour1).getARGB();
            laf->flatBlackKeyColour = getColour (ColourHolder::itemColour2).getARGB();
            laf->flatPressedKeyColour = getColour (ColourHolder::itemColour3).getARGB();
        }

        // The look-and-feel colours are assigned directly as fields, so the component has to be
        // told to redraw.
        component->repaint();
    }
}

void MidiKeyboardPanel::onMpeEnabledChanged (bool isEnabled)
{
    mpeModeEnabled = isEnabled;
    // The swap waits for the message loop, and several changes before then collapse into one
    // update that uses the last mode.
    updater.triggerAsyncUpdate();
}

void MidiKeyboardPanel::Updater::handleAsyncUpdate()
{
    // Nothing is stored until a layout has been applied; a new panel then keeps its range from 12,
    // which a restore would reset to the default "LowKey" of 9.
    if (! panel.storedData.isObject())
        return;

    panel.restoreInternal (panel.storedData);
    // A keyboard just created has no bounds yet, so the layout must run again.
    panel.resized();
}

//==============================================================================
void MidiKeyboardPanel::paint (juce::Graphics& g)
{
    g.fillAll (getColour (ColourHolder::bgColour));
}

void MidiKeyboardPanel::resized()
{
    auto* component = getKeyboard();

    if (component == nullptr)
        return;

    if (! keyboard->isMPEKeyboard() && defaultAppearance)
    {
        // At a width of 1000 the keyboard gets 868 pixels and starts at (1000 - 868) / 2 = 66; at
        // 600 it takes all 600 and starts at 0.
        const auto w = juce::jmin (getWidth(), 868);
        component->setBounds ((getWidth() - w) / 2, 0, w, 72);
    }
    else
    {
        component->setBounds (getLocalBounds());
    }
}

} // namespace kobu
