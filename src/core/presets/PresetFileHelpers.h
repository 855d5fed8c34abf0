#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class MainController;

/** The file helpers of preset files that the user preset handler shares with the preset
    browser: the root attributes "Tags" (texts joined by ";") and "Notes", the list of presets
    that the browser offers, and the safe reading and writing of preset files.
*/
struct PresetFileHelpers
{
    /** The tags of the root attribute "Tags"; empty for a file that cannot be read. */
    static juce::StringArray readTagsFromPresetFile (const juce::File& presetFile);

    /** Writes the root attribute "Tags"; false when the file cannot be read or written. */
    static bool writeTagsToPresetFile (const juce::File& presetFile, const juce::StringArray& tags);

    /** The root attribute "Notes"; empty when it is absent or the file cannot be read. */
    static juce::String readNotesFromPresetFile (const juce::File& presetFile);

    /** Writes the root attribute "Notes"; false when the file cannot be read or written. */
    static bool writeNotesToPresetFile (const juce::File& presetFile, const juce::String& notes);

    /** Removes hidden files and presets whose "RequiredExpansions" name an expansion that is
        not installed. Without a main controller only hidden files are removed.
    */
    static void removeUnavailablePresetFiles (MainController* mc, juce::Array<juce::File>& files);

    //==============================================================================
    /** The root element of a file that is a complete XML document, else null. */
    static std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& f);

    /** The XML text of a preset tree (default header with UTF-8, line wrap 60). */
    static juce::String createPresetText (const juce::ValueTree& preset);

    /** Writes the text through a temporary file beside the target, which replaces the target
        only once the text is completely written. Returns false (and leaves an existing target
        as it was) when anything fails.
    */
    static bool writeFileSafely (const juce::File& target, const juce::String& text);
};

} // namespace kobu
