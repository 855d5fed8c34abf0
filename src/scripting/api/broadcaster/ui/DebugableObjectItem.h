#pragma once

#include "tools/debug/DebugableObjectBase.h"
#include "ui/viewers/ComponentWithPreferredSize.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The map item of a script object that uses a broadcaster as one of its callbacks: a "goto"
    button and the object's name as the script's watch list shows it. The button holds the
    place of the object's definition (script processor, file and character position); the
    editor that would open there is not part of the map, so a click only reports it to
    onGoto.
*/
class DebugableObjectItem : public juce::Component,
                            public ComponentWithPreferredSize,
                            public PathFactory
{
public:
    DebugableObjectItem();

    /** An item for a child that holds a script object, else null (a body factory). */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    /** The icon of the "goto" buttons of the map's items. */
    static juce::Path createGotoIcon();

    juce::Path createPath (const juce::String&) const override      { return createGotoIcon(); }

    int getPreferredWidth() const override                          { return preferredWidth; }
    int getPreferredHeight() const override                         { return 28; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The font of the text ("Menlo", 14). */
    static juce::Font getTextFont();

    const juce::String& getText() const noexcept                    { return text; }
    const DebugableObjectBase::Location& getLocation() const noexcept { return location; }

    KobuShapeButton gotoButton;

    /** Called with the place of the definition when the button is clicked. */
    std::function<void (const DebugableObjectBase::Location&)> onGoto;

private:
    juce::String text;
    DebugableObjectBase::Location location;
    int preferredWidth = 54;
};

} // namespace kobu::ScriptingObjects
