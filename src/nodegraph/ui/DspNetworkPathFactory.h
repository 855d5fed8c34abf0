#pragma once

#include "ui/laf/PathFactory.h"

namespace vantra
{

/** The icon factory of the network editor's toolbar and graph actions ("Vantra Toolbar").

    It describes the icons of the editor's actions for the documentation (getHelpEntries():
    one entry per icon id, its slug and the id, in toolbar order; "export" is listed twice, as
    the toolbar shows it twice) but draws none of them: createPath() gives an empty path for
    every id, so a button or a container that asks it for an icon (the parallel container's
    "swap-orientation") leaves no marks.
*/
class DspNetworkPathFactory : public kobu::PathFactory
{
public:
    juce::String getId() const override                         { return "Vantra Toolbar"; }
    /** An empty path for every id; the id asked for is noted in iconIds. */
    juce::Path createPath (const juce::String& id) const override { iconIds.addIfNotAlreadyThere (id); return {}; }
    juce::Array<Description> getHelpEntries() const override;

    /** The icon ids in toolbar order (32, "export" twice). */
    static const juce::StringArray& getIconIds();
};

} // namespace vantra
