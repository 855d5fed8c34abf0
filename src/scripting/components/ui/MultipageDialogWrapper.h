#pragma once

#include "scripting/components/ScriptMultipageDialog.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/components/ui/ScriptMultipageDialogBackdrop.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script multi-page dialog through its backdrop (see
    ScriptMultipageDialog::Backdrop). The wrapper follows position and visibility; the dialog
    itself follows the component's messages.

    Message thread only.
*/
class MultipageDialogWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptMultipageDialog = ScriptingApi::Content::ScriptMultipageDialog;

    MultipageDialogWrapper (Holder& holder, int componentIndex);
    ~MultipageDialogWrapper() override;

    void updateWidget() override                            {}

    ScriptMultipageDialog::Backdrop* getBackdrop() const noexcept { return getWidgetAs<ScriptMultipageDialog::Backdrop>(); }

    JUCE_DECLARE_NON_COPYABLE (MultipageDialogWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
