/*
 * Keeps the panel inside a floating tile in step with its script component. The constructor
 * creates the tile, puts it into the holder's container, applies the properties and only then
 * builds the panel. Later property and value changes go through the same showContentData(), which
 * sets the content, lays it out and hands the look-and-feel down. That last step walks the
 * components that exist at that moment, so it has to follow the build.
 */
#include "scripting/components/ui/FloatingTileWrapper.h"

#include "complexdata/ComplexDataUIBase.h"
#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;

FloatingTileWrapper::FloatingTileWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* st = getScriptTile();
    auto* processor = holder.getScriptProcessor();
    auto* mc = processor != nullptr ? processor->getMainController() : nullptr;

    auto tile = std::make_unique<FloatingTile> (mc, nullptr, juce::var());

    if (st != nullptr)
    {
        tile->setComponentID (st->getName().toString());
        tile->setName (st->getName().toString());
    }

    // Panels in it build themselves for a script interface.
    tile->setInterfaceMark (true);
    tile->setOpaque (false);
    widget = std::move (tile);

    // The panel is built while the tile already sits in the interface: panels that look for
    // the interface's processor find it above them.
    holder.getWidgetContainer().addChildComponent (widget.get());

    // While built is still false, updateWidgetProperty() skips its rebuild, so properties applied
    // here cannot each build a panel. The single showContentData() below does it once for them
    // all.
    applyAllProperties();
    built = true;
    showContentData();
}

// globalLookAndFeel is a member of this class and is destroyed before the base class lets go of
// the widget, so the tile has to drop its pointers in this body.
FloatingTileWrapper::~FloatingTileWrapper()
{
    // No component below the tile keeps a look-and-feel that goes with this wrapper.
    if (auto* tile = getFloatingTile(); tile != nullptr && tileLookAndFeel != nullptr)
        applyLookAndFeel (*tile, nullptr);
}

void FloatingTileWrapper::applyLookAndFeel (juce::Component& c, juce::LookAndFeel* laf)
{
    // Works from the parent down, so the whole subtree ends up with the same pointer, null
    // included. Complex data editors are also told through their own setter.
    c.setLookAndFeel (laf);

    if (auto* editor = dynamic_cast<ComplexDataUIBase::EditorBase*> (&c))
        editor->setEditorLookAndFeel (laf, false);

    for (auto* child : c.getChildren())
        applyLookAndFeel (*child, laf);
}

void FloatingTileWrapper::updateLookAndFeel()
{
    auto* tile = getFloatingTile();

    if (tile == nullptr)
        return;

    juce::LookAndFeel* laf = getLocalLookAndFeel();

    // A local look-and-feel wins. The global one is a fallback, made on first need and then kept,
    // because the components hold only raw pointers to it.
    if (laf == nullptr)
    {
        auto* processor = getProcessor();
        auto* mc = processor != nullptr ? processor->getMainController() : nullptr;

        if (mc != nullptr && mc->hasScriptLookAndFeelObject())
        {
            if (globalLookAndFeel == nullptr)
                globalLookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);

            laf = globalLookAndFeel.get();
        }
    }

    // Only a script look-and-feel is handed down.
    if (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LafBase*> (laf) == nullptr)
        return;

    tileLookAndFeel = laf;
    applyLookAndFeel (*tile, laf);
}

bool FloatingTileWrapper::rebuildsPanel (int index) noexcept
{
    // Indices not listed here are left to the base class and keep the shown panel standing.
    switch (index)
    {
        case ScriptComponent::bgColour:
        case ScriptComponent::itemColour:
        case ScriptComponent::itemColour2:
        case ScriptComponent::textColour:
        case ScriptFloatingTile::itemColour3:
        case ScriptFloatingTile::ContentType:
        case ScriptFloatingTile::Font:
        case ScriptFloatingTile::FontSize:
        case ScriptFloatingTile::Data:
            return true;
        default:
            return false;
    }
}

void FloatingTileWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    // The rebuild reads the content data from the component, not from newValue.
    if (built && rebuildsPanel (index))
        showContentData();
}

void FloatingTileWrapper::updateWidgetValue (const juce::var&)
{
    // The value itself is ignored: the notification is only a trigger.
    if (auto* st = getScriptTile(); st != nullptr && (bool) st->getPropertyValueByIndex (ScriptFloatingTile::updateAfterInit))
        showContentData();
}

void FloatingTileWrapper::showContentData()
{
    auto* st = getScriptTile();
    auto* tile = getFloatingTile();

    if (st == nullptr || tile == nullptr)
        return;

    tile->setContent (st->getContentData());
    tile->refreshRootLayout();
    updateLookAndFeel();
}

} // namespace kobu::ScriptCreatedComponentWrappers
