#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quillmere::embed
{

/** The product's content as the plug-in embeds it, read from the readable source files of the
    product folder:

    - "ModuleTree.xml": the module tree;
    - "Scripts/": the interface script and the other external scripts, by relative path;
    - "UserPresets/": ".preset" files, in sub-folders as they should appear on disk.

    Every file is parsed strictly: a damaged file is an error that names it.
*/
struct ProductContent
{
    juce::ValueTree moduleTree;
    juce::ValueTree externalFiles;
    juce::ValueTree userPresets;

    static juce::Result load (const juce::File& productFolder, ProductContent& content);

    /** Parses an XML file into a value tree; fails on any parse error or trailing garbage. */
    static juce::Result readXmlTree (const juce::File& file, juce::ValueTree& tree);
};

} // namespace quillmere::embed
