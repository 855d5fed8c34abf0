#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "resources/embedded/EmbeddedData.h"

#include <functional>

namespace kobu
{

class MainController;

/** What plug-in creation starts from: the source of the embedded items and the loading of the
    general settings.

    The product creates its instances from its embedded data and the settings files
    (createPluginFromEmbeddedData()); tests give other items or a settings loader to see how
    creation copes with damaged data and failing settings. The dictionaries of the compressed
    items always come from the product's embedded data.
*/
struct PluginCreationSource
{
    /** Returns the bytes of one embedded item. */
    std::function<EmbeddedData::Blob (EmbeddedData::Item)> getItem;

    /** Loads the general settings into the new instance, settling the sample references when
        the flag is set. May throw a juce::String, which is shown as a critical overlay message.
    */
    std::function<void (MainController*, bool)> restoreSettings;

    /** The product's own source: its embedded items and its settings files. */
    static PluginCreationSource fromEmbeddedData();
};

/** The source's module tree, expanded: the first call for its bytes expands them, later ones
    copy the tree expanded then (ExpandedTreeCache). Invalid when the item cannot be read.
*/
juce::ValueTree expandModuleTree (const PluginCreationSource& source);

/** The source's external files (the scripts and texts the module tree refers to), expanded
    as expandModuleTree() expands the module tree.
*/
juce::ValueTree expandExternalFiles (const PluginCreationSource& source);

/** Creates a plug-in instance from the given source. Never fails for damaged items: an item
    that cannot be read is treated as empty. The caller owns the returned processor.

    The interface script registers the instance's effect slots with the module-state manager,
    so that the host's saved state and user presets carry each slot's network and values.
*/
juce::AudioProcessor* createPluginFromSource (const PluginCreationSource& source);

} // namespace kobu
