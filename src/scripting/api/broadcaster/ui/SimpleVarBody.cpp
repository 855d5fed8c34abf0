/*
 * Shows a value as one centred line and opens structured values in a viewer. The text is made
 * once, in the constructor, and paint() only draws it, while mouseDown() hands the kept value to
 * the viewer. An object changed later therefore keeps its old text here.
 */
#include "scripting/api/broadcaster/ui/SimpleVarBody.h"

#include "update/json/JSONWriter.h"
#include "identifiers/StaticTypefaces.h"
#include "tools/debug/DebugableObjectBase.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/JSONEditor.h"

namespace kobu
{

SimpleVarBody::SimpleVarBody (const juce::var& v) : value (v), text (getTextOf (v))
{
}

juce::String SimpleVarBody::getTextOf (const juce::var& v)
{
    // Script objects are tested first, so one that also counts as a plain object shows its name
    // and not its JSON.
    if (auto* d = dynamic_cast<DebugableObjectBase*> (v.getObject()))
        return d->getDisplayName();

    // An object or an array as one line of JSON, not as its address.
    if (v.getDynamicObject() != nullptr || v.isArray())
        return JSONWriter::toString (v, true, 15);

    return v.toString();
}

bool SimpleVarBody::opensViewer() const
{
    return value.getDynamicObject() != nullptr || value.isArray();
}

void SimpleVarBody::paint (juce::Graphics& g)
{
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void SimpleVarBody::mouseDown (const juce::MouseEvent&)
{
    if (! opensViewer())
        return;

    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return;

    auto viewer = std::make_unique<JSONEditor> (value);
    viewer->setName ("JSON Viewer");
    viewer->setSize (600, 400);
    // The popup takes over the viewer and points at the middle of this body's lower edge.
    tile->showComponentInPopup (std::move (viewer), this, { getWidth() / 2, getHeight() });
}

} // namespace kobu
