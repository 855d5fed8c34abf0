#pragma once

#include "ui/laf/PathFactory.h"

namespace kobu
{

/** The icons of the expansion edit bar and its popups: "filebased", "new", "open",
    "rebuild", "undo" and "redo".
*/
class ExpansionPathFactory : public PathFactory
{
public:
    juce::String getId() const override                             { return "Expansion Pack"; }

    /** The icon of the id after normalising it as a markdown path id; an empty path for an
        id that is not in the list. Every icon id is added to the known ids once.
    */
    juce::Path createPath (const juce::String& id) const override;
};

} // namespace kobu
