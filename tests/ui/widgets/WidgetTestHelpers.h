#pragma once

// A module tree for the widget tests (the root chain "Master Chain" with the sine generator
// "Sine", see PresetTestHelpers.h) and mouse events made by hand for widgets that are not on
// the screen.

#include "../../core/presets/PresetTestHelpers.h"

#include "modules/generators/SineSynth.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class WidgetTest : public PresetTest
{
protected:
    void SetUp() override
    {
        withInterface = false;
        PresetTest::SetUp();
    }

    juce::UndoManager& undo()                               { return *mc.getControlUndoManager(); }
    MacroControlBroadcaster::MacroControlData* macro (int i) { return root->getMacroControlData (i); }
};

/** Counts the changes of one kind that a module announces on its other sender (kind 1: what
    the macros announce on the root chain, and a learned connection on its module).
*/
struct OtherChangeCounter : public Processor::OtherListener
{
    OtherChangeCounter (Processor& p, int kind) : OtherListener (p, kind) {}
    ~OtherChangeCounter() override          { removeOtherListener(); }

    void onOtherChange (Processor*) override { ++count; }

    int count = 0;
};

/** A mouse event on the component at the position, pressed at the press position. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                      juce::Point<float> pressPosition, int numClicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(),
                             pressPosition, juce::Time::getCurrentTime(), numClicks, position != pressPosition);
}

inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return mouseEventAt (c, position, mods, position);
}

/** The ids of the menu's items (sub-menus included), in order. */
inline std::vector<int> itemIds (const juce::PopupMenu& menu, bool recurse = true)
{
    std::vector<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu, recurse); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back (it.getItem().itemID);

    return ids;
}

/** The menu item of the id, null when there is none. */
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();

    return nullptr;
}

} // namespace kobu::test
