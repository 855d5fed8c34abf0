#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class Processor;

/** Gives a module that has just been inserted into the module tree, and the modules that came
    with it, new ids numbered after the modules of the same base name before them in the tree.

    The module gets a new id first. A synth chain or synth group then renumbers its child
    sound generators the same way (recursively); any other module renumbers the direct
    members of each of its chains, without going deeper.
*/
void makeModuleIdsUnique (Processor* p);

/** Removes the property from the tree and from every tree below it, recording each removed
    value in the set under the key of type names from the root down to the tree that held it,
    joined by ":", then ":" and the property ("Processor:ID" for the root's "ID"). Trees reached
    through the same types share a key; the last recorded value wins.
*/
void removeAndRecordProperty (juce::NamedValueSet& removedProperties, juce::String path,
                              juce::ValueTree tree, const juce::Identifier& property);

namespace KobuSettings
{
    /** The setting ids of the category "BrelWorkbenchSettings": "PlayOnRecompile", "AddFade". */
    juce::Array<juce::Identifier> getBrelWorkbenchSettingIds();
}

} // namespace kobu
