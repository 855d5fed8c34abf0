/*
 * Builds the backdrop widget for a script multi-page dialog and applies the component's properties
 * to it.
 */
#include "scripting/components/ui/MultipageDialogWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

MultipageDialogWrapper::MultipageDialogWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    if (auto* d = dynamic_cast<ScriptMultipageDialog*> (getScriptComponent()))
    {
        widget = std::make_unique<ScriptMultipageDialog::Backdrop> (*d);
        widget->setName (d->getName().toString());
    }
    else
    {
        // A component of another type gets a plain widget, so applyAllProperties() still has one
        // to work on.
        widget = std::make_unique<juce::Component>();
    }

    applyAllProperties();
}

MultipageDialogWrapper::~MultipageDialogWrapper() = default;

} // namespace kobu::ScriptCreatedComponentWrappers
