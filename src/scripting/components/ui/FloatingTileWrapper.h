#pragma once

#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script floating tile as a FloatingTile whose panel is built from the component's
    content data. A change of the panel's type, data, font or colours builds the panel again
    from the data; so does a value notification while "updateAfterInit" is on. The panel is
    built while the tile already sits in the content component, so that panels which look for
    the interface's script processor find it above them.

    Message thread only.
*/
class FloatingTileWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptFloatingTile = ScriptingApi::Content::ScriptFloatingTile;

    FloatingTileWrapper (Holder& holder, int componentIndex);
    ~FloatingTileWrapper() override;

    void updateWidget() override                                    {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;
    void updateWidgetValue (const juce::var& newValue) override;

    FloatingTile* getFloatingTile() const noexcept                  { return getWidgetAs<FloatingTile>(); }

    /** Whether a change of the property builds the shown panel again. */
    static bool rebuildsPanel (int propertyIndex) noexcept;

    /** The script look-and-feel that the panel is drawn with, or null. */
    juce::LookAndFeel* getTileLookAndFeel() const noexcept          { return tileLookAndFeel; }

private:
    ScriptFloatingTile* getScriptTile() const noexcept              { return dynamic_cast<ScriptFloatingTile*> (getScriptComponent()); }
    void showContentData();
    void updateLookAndFeel();
    static void applyLookAndFeel (juce::Component& c, juce::LookAndFeel* laf);

    bool built = false;
    std::unique_ptr<juce::LookAndFeel> globalLookAndFeel;
    juce::LookAndFeel* tileLookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FloatingTileWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
