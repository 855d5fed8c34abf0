/*
 * Shows chosen properties of one script component as rows below the component's name. create()
 * reads the component and the property ids from the child, and the constructor adds one row per
 * id. Each row gets a callback that reads the current value from the component. The preferred size
 * counts visible rows only.
 */
#include "scripting/api/broadcaster/ui/ComponentPropertyMapItem.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ComponentPropertyListener.h"
#include "scripting/api/broadcaster/ui/LiveUpdateVarBody.h"

namespace kobu::ScriptingObjects
{

ComponentPropertyMapItem::ComponentPropertyMapItem (ScriptingApi::Content::ScriptComponent* c, const juce::Array<juce::Identifier>& ids)
    : MapItemWithScriptComponentConnection (c, 180, 24)
{
    for (const auto& id : ids)
    {
        // Held weakly because the callback lives in the row and may run after the component is
        // gone; it then returns an empty var.
        juce::WeakReference<ScriptingApi::Content::ScriptComponent> weak (c);

        auto* row = new LiveUpdateVarBody ([weak, id]() -> juce::var
        {
            if (auto* sc = weak.get())
                return ScriptBroadcaster::ComponentPropertyListener::getEffectiveValue (*sc, id);

            return {};
        }, id, getUpdater());

        row->setDisplayMode (getDisplayModeFor (id));
        addChildWithPreferredSize (row);
    }
}

// The colour test comes first, ignores case and matches anywhere in the name, so "bgColour" and
// "itemColour2" are shown as colours. The toggle names must match exactly: "enabled" gives a
// toggle, "Enabled" gives text.
int ComponentPropertyMapItem::getDisplayModeFor (const juce::Identifier& id)
{
    const auto text = id.toString();

    if (text.containsIgnoreCase ("colour"))
        return LiveUpdateVarBody::colourMode;

    if (text == "visible" || text == "enabled" || text == "on")
        return LiveUpdateVarBody::toggleMode;

    return LiveUpdateVarBody::textMode;
}

ComponentWithPreferredSize* ComponentPropertyMapItem::create (juce::Component*, const juce::var& child)
{
    auto* o = child.getDynamicObject();

    if (o == nullptr)
        return nullptr;

    // A missing "component" property yields a var without an object, so the cast gives null and
    // the child is refused.
    auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (o->getProperty ("component").getObject());

    if (c == nullptr)
        return nullptr;

    auto* item = new ComponentPropertyMapItem (c, ScriptBroadcaster::toIdentifierList (o->getProperty ("properties")));
    item->childLayout = verticalStack;
    // Leaves room above the rows for the name that paint() draws. Both preferred sizes add these
    // margins, so a widest row of 120 gives 130.
    item->marginTop = 24;
    item->marginBottom = item->marginLeft = item->marginRight = 5;
    return item;
}

int ComponentPropertyMapItem::getPreferredWidth() const
{
    int w = 0;

    for (auto* row : children)
        if (auto* c = dynamic_cast<juce::Component*> (row); c != nullptr && c->isVisible())
            w = juce::jmax (w, row->getPreferredWidth());

    return w + marginLeft + marginRight;
}

// Returns 0 when the visible rows add up to nothing, leaving out the margins too, so the item
// collapses together with its name. Two visible rows of 20 give 24 + 20 + padding + 20 + 5.
int ComponentPropertyMapItem::getPreferredHeight() const
{
    int h = 0;

    for (int i = 0; i < children.size(); ++i)
    {
        auto* row = children.getUnchecked (i);
        auto* c = dynamic_cast<juce::Component*> (row);

        if (row == nullptr || c == nullptr || ! c->isVisible())
            continue;

        const auto rowHeight = row->getPreferredHeight();
        h += rowHeight;

        if (rowHeight != 0 && i != children.size() - 1)
            h += padding;
    }

    return h != 0 ? h + marginTop + marginBottom : 0;
}

void ComponentPropertyMapItem::paint (juce::Graphics& g)
{
    // The name is read afresh on each paint and left out when the component no longer exists.
    if (auto* c = component.get())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText (c->getName().toString(), 0, 0, getWidth(), juce::jmin (getHeight(), 28), juce::Justification::centred, true);
    }
}

} // namespace kobu::ScriptingObjects
