/*
 * Keeps one static list of icon ids, built on the first call and shared by later ones, and turns
 * it into documentation entries.
 */
#include "nodegraph/ui/DspNetworkPathFactory.h"

#include "update/MarkdownLinkHelpers.h"

namespace vantra
{

const juce::StringArray& DspNetworkPathFactory::getIconIds()
{
    static const juce::StringArray ids { "probe", "colour", "cable", "fold", "foldunselected", "deselect", "undo", "eject",
                                         "redo", "rebuild", "goto", "properties", "bypass", "profile", "swap-orientation",
                                         "copy", "delete", "duplicate", "add", "zoom", "zoom-out", "zoom-fit", "zoom-sel",
                                         "signal", "error", "export", "wrap", "parameters", "surround", "save", "export",
                                         "debug" };
    return ids;
}

juce::Array<kobu::PathFactory::Description> DspNetworkPathFactory::getHelpEntries() const
{
    juce::Array<Description> list;

    // The order and the repeats of the id list carry over, so both "export" entries end up with
    // the same slug and text.
    for (const auto& id : getIconIds())
        list.add ({ kobu::MarkdownLinkHelpers::toSlug (id), id.trim() });

    return list;
}

} // namespace vantra
