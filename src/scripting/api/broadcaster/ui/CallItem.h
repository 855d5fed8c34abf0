#pragma once

#include "scripting/api/broadcaster/ScriptCallListener.h"
#include "ui/viewers/ComponentWithPreferredSize.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The map item of one place in a script that sends through a broadcaster: a "goto" button, a
    square that is filled while the place is the one that sent last, and the member it uses.
    The item flashes whenever the place runs again (its call count changes) and fades by 0.05
    per tick.
*/
class CallItem : public juce::Component,
                 public PooledUIUpdater::SimpleTimer,
                 public ComponentWithPreferredSize,
                 public PathFactory
{
public:
    using ScriptCallItem = ScriptBroadcaster::ScriptCallListener::ScriptCallItem;

    explicit CallItem (ScriptCallItem* callItem);

    /** An item for a child that holds a call site, else null (a body factory). */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    juce::Path createPath (const juce::String&) const override;

    int getPreferredWidth() const override                  { return preferredWidth; }
    int getPreferredHeight() const override                 { return 24; }

    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The colour of the frame, the square and the text at the current fade level. */
    juce::Colour getColour() const;

    float getFadeLevel() const noexcept                     { return fadeLevel; }
    ScriptCallItem* getCallItem() const noexcept            { return callItem.get(); }

    /** The font of the text ("Menlo", 14). */
    static juce::Font getTextFont();

    KobuShapeButton gotoButton;

    /** Called with the call site when the button is clicked (the map opens no editor). */
    std::function<void (ScriptCallItem&)> onGoto;

private:
    ScriptCallItem::Ptr callItem;
    int preferredWidth = 50;
    float fadeLevel = 0.0f;
    int lastCallCount = 0;
    bool lastActive = false;
    bool repaintMarked = false;
};

} // namespace kobu::ScriptingObjects
