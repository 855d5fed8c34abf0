#pragma once

#include "multipage/factory/ui/LabelledComponent.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::multipage::factory
{

/** A labelled button: a toggle ("ButtonType" "Toggle", the default), a text button ("Text")
    or an icon ("Icon", whose "Icon" key holds serialised path data or an asset reference).

    Its value is the toggle state; Button elements of one page that share an "ID" form a radio
    group whose value is the index of the selected one. A "Trigger" button writes true and
    performs the action element of its "ID" instead of holding a state. "Required" asks for a
    ticked button, or for a selection in a group.
*/
class Button : public juce::Button::Listener,
               public LabelledComponent
{
public:
    static juce::Identifier getStaticId()               { return "Button"; }

    /** Makes the path of an "Icon": decoded path data, the text of an asset that holds it,
        or a neutral default icon.
    */
    class IconFactory : public PathFactory
    {
    public:
        IconFactory (Dialog* rootDialog, const juce::var& infoObject);

        juce::Path createPath (const juce::String& name) const override;

        /** The icon shown when "Icon" holds no path. */
        static juce::Path createDefaultIcon();

        /** The largest serialised path an "Icon" may hold. */
        static constexpr juce::uint64 maxIconBytes = 1024 * 1024;

    private:
        Dialog* dialog = nullptr;
        juce::var info;
    };

    Button (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~Button() override;

    void buttonClicked (juce::Button* b) override;
    void postInit() override;
    juce::Result checkGlobalState (juce::var globalState) override;
    juce::Result loadFromInfo (const juce::var& info) override;
    juce::NamedValueSet getDefaultProperties() const override;

    juce::Button& getButton()                           { return getComponent<juce::Button>(); }

    bool isTrigger = false;
    juce::Array<juce::Button*> radioGroup;
    int radioIndex = -1;
    bool requiredState = false;

private:
    void setGroupButtonState (juce::Button& b, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

} // namespace kobu::multipage::factory
