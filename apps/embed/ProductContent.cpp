/*
 * Reads a product folder into three value trees: the module tree, the scripts and the user
 * presets. load runs the steps in that order and stops at the first failure, so the content may be
 * partly filled when it returns an error. Scripts become a flat list keyed by relative path, while
 * presets keep their folder nesting. Module tree and presets share one strict XML reader.
 */
#include "ProductContent.h"

namespace quillmere::embed
{

namespace
{
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        // Not recursive, since the callers walk the sub-folders themselves. The sort keeps the
        // result independent of the order in which the file system lists entries, so the same
        // folder gives the same tree.
        auto files = folder.findChildFiles (whatToLookFor, false, pattern);
        files.sort();
        return files;
    }

    // Depth first, sub-folders before files. The root is passed down unchanged because names are
    // relative to it, not to the folder being read.
    juce::Result readScripts (const juce::File& folder, const juce::File& root, juce::ValueTree& scripts)
    {
        for (auto& sub : sortedChildren (folder, juce::File::findDirectories, "*"))
        {
            auto r = readScripts (sub, root, scripts);

            if (r.failed())
                return r;
        }

        for (auto& file : sortedChildren (folder, juce::File::findFiles, "*"))
        {
            if (file.getFileName().startsWithChar ('.'))
                continue;

            juce::MemoryBlock bytes;

            if (! file.loadFileAsData (bytes))
                return juce::Result::fail ("Can't read " + file.getFullPathName());

            // The check comes before the bytes are turned into a string below, which takes them as
            // UTF-8. An empty file passes and gives a script with empty content.
            if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
                return juce::Result::fail (file.getFullPathName() + " is not valid UTF-8 text");

            juce::ValueTree script ("Script");
            // A file "Panels/Main.js" under the root is named "Panels/Main.js" on every platform,
            // as backslashes become slashes.
            script.setProperty ("FileName", file.getRelativePathFrom (root).replaceCharacter ('\\', '/'), nullptr);
            script.setProperty ("Content", bytes.toString(), nullptr);
            scripts.appendChild (script, nullptr);
        }

        return juce::Result::ok();
    }

    // "Pads/Warm.preset" becomes a PresetDirectory "Pads" holding a PresetFile "Warm", whose only
    // child is the parsed preset. A folder without presets still gets its node.
    juce::Result readUserPresets (const juce::File& folder, juce::ValueTree& parent)
    {
        for (auto& sub : sortedChildren (folder, juce::File::findDirectories, "*"))
        {
            juce::ValueTree node ("PresetDirectory");
            node.setProperty ("isDirectory", true, nullptr);
            node.setProperty ("FileName", sub.getFileName(), nullptr);

            auto r = readUserPresets (sub, node);

            if (r.failed())
                return r;

            parent.appendChild (node, nullptr);
        }

        for (auto& file : sortedChildren (folder, juce::File::findFiles, "*.preset"))
        {
            // A fresh tree for each file, because a value tree can have only one parent.
            juce::ValueTree preset;
            auto r = ProductContent::readXmlTree (file, preset);

            if (r.failed())
                return r;

            juce::ValueTree node ("PresetFile");
            node.setProperty ("FileName", file.getFileNameWithoutExtension(), nullptr);
            node.appendChild (preset, nullptr);
            parent.appendChild (node, nullptr);
        }

        return juce::Result::ok();
    }
}

juce::Result ProductContent::readXmlTree (const juce::File& file, juce::ValueTree& tree)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("can't read '" + file.getFullPathName() + "'");

    auto text = file.loadFileAsString();
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    // The parser can report an error and still return an element, so both are tested.
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return juce::Result::fail (file.getFullPathName() + ": " + document.getLastParseError());

    // The XML parser accepts some truncated documents: the element must close properly.
    auto trimmed = text.trimEnd();

    // For a root element Preset the text must end in "</Preset>" or "/>", ignoring trailing white
    // space. A comment after the root element is therefore refused too.
    if (! (trimmed.endsWith ("</" + xml->getTagName() + ">") || trimmed.endsWith ("/>")))
        return juce::Result::fail (file.getFullPathName() + ": the document is incomplete");

    tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return juce::Result::fail (file.getFullPathName() + ": not a value tree");

    return juce::Result::ok();
}

juce::Result ProductContent::load (const juce::File& productFolder, ProductContent& content)
{
    if (! productFolder.isDirectory())
        return juce::Result::fail ("can't read the product folder '" + productFolder.getFullPathName() + "'");

    // The one required file: without it loading fails, whereas a missing "Scripts" or
    // "UserPresets" folder just leaves an empty tree.
    auto r = readXmlTree (productFolder.getChildFile ("ModuleTree.xml"), content.moduleTree);

    if (r.failed())
        return r;

    content.externalFiles = juce::ValueTree ("ExternalFiles");

    juce::ValueTree scripts ("ExternalScripts");
    auto scriptFolder = productFolder.getChildFile ("Scripts");

    if (scriptFolder.isDirectory())
    {
        r = readScripts (scriptFolder, scriptFolder, scripts);

        if (r.failed())
            return r;
    }

    // Appended even when there are no scripts, so a lookup of "ExternalScripts" finds a valid
    // node.
    content.externalFiles.appendChild (scripts, nullptr);

    content.userPresets = juce::ValueTree ("UserPresets");
    auto presetFolder = productFolder.getChildFile ("UserPresets");

    if (presetFolder.isDirectory())
        return readUserPresets (presetFolder, content.userPresets);

    return juce::Result::ok();
}

} // namespace quillmere::embed
