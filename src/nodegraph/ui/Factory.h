#pragma once

#include "ui/laf/PathFactory.h"

namespace vantra::parameter::ui
{

/** The icons of the multi-output strip and its connection lists: "add" (a plus sign),
    "delete" (the cross of a container parameter's delete button), "local" (two cable ends
    joined), "drag" (the ring with a dot from which a container parameter's cables start) and
    "edit" (a pen). Any other name gives an empty path; every name asked for is noted in
    iconIds. The factory's id is empty.
*/
class Factory : public kobu::PathFactory
{
public:
    juce::Path createPath (const juce::String& name) const override;
};

} // namespace vantra::parameter::ui
