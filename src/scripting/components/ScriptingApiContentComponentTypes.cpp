// The component classes that a content makes from their type strings, when it builds its
// components from a stored description. They live apart from ScriptingApiContent.cpp, which
// knows its components only through the ScriptComponent base: the concrete classes include
// the content's header, so the content's own code does not include theirs.

#include "scripting/components/ScriptingApiContent.h"

#include "scripting/components/ScriptWebView.h"
#include "scripting/components/ScriptAudioWaveform.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/ScriptImage.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ScriptMultipageDialog.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ScriptTable.h"
#include "scripting/components/ScriptedViewport.h"

namespace kobu::ScriptingApi
{

// Maps the "type" strings of a stored description to the concrete component classes, and lets go
// of the script references that one of those classes holds. The check and the creation method
// below compare against the same fourteen static names, each in its own hand-written chain, so a
// new class needs an entry in both. With an entry only here, a type would count as known while
// creation still returned null; with one only below, it could be made yet be reported as unknown.
// The reference clearing goes by the object's runtime class instead of its type string.
bool Content::isKnownComponentType (const juce::Identifier& type)
{
    // The match is exact and case-sensitive: "ScriptSlider" is known, "scriptslider" is not.
    return type == ScriptSlider::getStaticObjectName() || type == ScriptButton::getStaticObjectName()
        || type == ScriptLabel::getStaticObjectName() || type == ScriptComboBox::getStaticObjectName()
        || type == ScriptImage::getStaticObjectName() || type == ScriptSliderPack::getStaticObjectName()
        || type == ScriptTable::getStaticObjectName() || type == ScriptedViewport::getStaticObjectName()
        || type == ScriptPanel::getStaticObjectName() || type == ScriptAudioWaveform::getStaticObjectName()
        || type == ScriptDynamicContainer::getStaticObjectName() || type == ScriptFloatingTile::getStaticObjectName()
        || type == ScriptWebView::getStaticObjectName() || type == ScriptMultipageDialog::getStaticObjectName();
}

// The first matching name decides the class, and the name and position go to its constructor
// unchanged. The new object is returned in a counted pointer that is its owner here, so a caller
// that neither stores it nor adds it to a list lets it be deleted.
Content::ComponentPtr Content::createComponentOfType (const juce::Identifier& type, const juce::Identifier& componentName, int px, int py)
{
    // Handed to whichever constructor runs without a test here, so handling a null owner is left
    // to the component classes.
    auto* owner = getScriptProcessor();

    if (type == ScriptSlider::getStaticObjectName())
        return new ScriptSlider (owner, componentName, px, py);

    if (type == ScriptButton::getStaticObjectName())
        return new ScriptButton (owner, componentName, px, py);

    if (type == ScriptLabel::getStaticObjectName())
        return new ScriptLabel (owner, componentName, px, py);

    if (type == ScriptComboBox::getStaticObjectName())
        return new ScriptComboBox (owner, componentName, px, py);

    if (type == ScriptImage::getStaticObjectName())
        return new ScriptImage (owner, componentName, px, py);

    if (type == ScriptSliderPack::getStaticObjectName())
        return new ScriptSliderPack (owner, componentName, px, py);

    if (type == ScriptTable::getStaticObjectName())
        return new ScriptTable (owner, componentName, px, py);

    if (type == ScriptedViewport::getStaticObjectName())
        return new ScriptedViewport (owner, componentName, px, py);

    if (type == ScriptPanel::getStaticObjectName())
        return new ScriptPanel (owner, componentName, px, py);

    if (type == ScriptAudioWaveform::getStaticObjectName())
        return new ScriptAudioWaveform (owner, componentName, px, py);

    if (type == ScriptDynamicContainer::getStaticObjectName())
        return new ScriptDynamicContainer (owner, componentName, px, py);

    if (type == ScriptFloatingTile::getStaticObjectName())
        return new ScriptFloatingTile (owner, componentName, px, py);

    if (type == ScriptWebView::getStaticObjectName())
        return new ScriptWebView (owner, componentName, px, py);

    if (type == ScriptMultipageDialog::getStaticObjectName())
        return new ScriptMultipageDialog (owner, componentName, px, py);

    // Reached when none of the names matched; it becomes an empty counted pointer, which callers
    // have to test before use.
    return nullptr;
}

void Content::clearScriptReferencesOfType (ScriptComponent& c)
{
    // Casting the address rather than the reference makes a component of another class give null
    // and be skipped, where a failed reference cast would throw.
    if (auto* panel = dynamic_cast<ScriptPanel*> (&c))
        panel->clearScriptReferences();
}

} // namespace kobu::ScriptingApi
