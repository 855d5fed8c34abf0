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
    /** The tags of the root attribute "Tags", split at every ";" (an empty piece is an empty
        tag; an empty attribute has none); empty for a file that cannot be read.
    */
    static juce::StringArray readTagsFromPresetFile (const juce::File& presetFile);

    /** Writes the root attribute "Tags"; false when the file cannot be read or written. */
    static bool writeTagsToPresetFile (const juce::File& presetFile, const juce::StringArray& tags);

    /** The root attribute "Notes"; empty when it is absent or the file cannot be read. */
    static juce::String readNotesFromPresetFile (const juce::File& presetFile);

    /** Writes the root attribute "Notes"; false when the file cannot be read or written. */
    static bool writeNotesToPresetFile (const juce::File& presetFile, const juce::String& notes);

    /** The text of a preset's "RequiredExpansions": the expansions it needs, by name in the
        expansion handler's order, each followed by ";". They are those in use (the current
        one) and every loaded expansion that a reference of the preset's state names
        ("{EXP::Name}..." in any property, also inside a list or an object). Empty without a main
        controller or while expansions are off.
    */
    static juce::String getRequiredExpansions (MainController* mc, const juce::ValueTree& preset);

    /** Removes, keeping the order of the rest, every file that is hidden, whose name starts
        with "." or whose extension is not ".preset", the temporary file of an earlier save
        (see temporaryReplacementFileName), and, with a main controller whose expansions are
        enabled, every preset whose "RequiredExpansions" name an expansion that is not loaded.
        Folders are kept whatever their names (a hidden bank is still listed).
    */
    static void removeUnavailablePresetFiles (MainController* mc, juce::Array<juce::File>& files);

    /** True for a file that the preset lists offer: not hidden, not starting with ".", with
        the extension ".preset", and not the temporary file of an earlier save.
    */
    static bool isVisiblePresetFile (const juce::File& f);

    /** The file that the plug-in's earlier versions wrote beside a preset that a save was
        about to replace, and left behind when the replace question was never answered: the
        plug-in's own temporary file, never a preset that a user saved.
    */
    static constexpr const char* temporaryReplacementFileName = "tempFileBeforeMove.preset";

    /** Deletes every temporary file of an earlier save (temporaryReplacementFileName) in the
        folder and its sub-folders; returns how many went.
    */
    static int removeTemporaryReplacementFiles (const juce::File& presetFolder);

    /** Sorts files by full path, ignoring case. */
    static void sortByPath (juce::Array<juce::File>& files);

    //==============================================================================
    /** The favourites key of a preset in "db.json": its path relative to the folder three
        levels above it, without ".preset", with separators and "'" turned into "_" and the
        characters " \t!+&" taken out. Invalid when the file is no ".preset" file or the
        result is not a valid identifier (an accented letter, say).
    */
    static juce::Identifier getDatabaseId (const juce::File& presetFile);

    /** True when the database holds an object under the preset's key whose "Favorite" is
        true. False for a missing file, a folder or a file that is no ".preset" file.
    */
    static bool isFavorite (const juce::var& database, const juce::File& presetFile);

    /** The favourites database of a preset root ("db.json"): the object it holds, else a new
        empty object (a missing, damaged or non-object file reads as empty).
    */
    static juce::var loadPresetDatabase (const juce::File& root);

    /** Sets "Favorite" of the preset's entry and stores the database at once. The file on
        disk is read again first and the change is made there, so that what another browser
        on the same root wrote meanwhile is kept; the entries of the in-memory database are
        then brought up to that merged state. The file is written through a temporary file.
        False (and nothing written) when the preset has no key or the root is no folder.
    */
    static bool storeFavorite (const juce::File& root, juce::var& database, const juce::File& presetFile, bool isFav);

    /** Puts the source file's contents in the place of the target without ever losing one of
        them: they are written as the target's new contents as a whole (FileReplacement: a
        link stays a link and the file it leads to changes, a file is replaced at once), and
        the source is removed only once that succeeded. False when anything failed; both
        files are then as they were.
    */
    static bool replaceFileKeepingTarget (const juce::File& source, const juce::File& target);

    //==============================================================================
    /** The root element of a file that is a complete XML document, else null (also for a
        place that holds no regular file: a FIFO or a device is not read).
    */
    static std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& f);

    /** The value tree of a preset file (invalid when it is no XML file): its damaged binary
        blocks are left out (ValueTreeXmlValidator), so a hostile file loads what it can.
    */
    static juce::ValueTree readPresetTree (const juce::File& f);

    /** The XML text of a preset tree (default header with UTF-8, line wrap 60). */
    static juce::String createPresetText (const juce::ValueTree& preset);

    /** The same text of an XML document as it was parsed: a file's notes and tags are written
        into the document itself, so that whatever else it holds stays as it is (text inside
        elements, attributes that a value tree would decode, such as "base64:" blocks).
    */
    static juce::String createDocumentText (const juce::XmlElement& document);

    /** Writes the text (with "\n" line ends) as the target's contents through a temporary
        file beside it, which replaces the target only once the text is completely written
        (FileReplacement: a link is followed and stays a link, a device or a FIFO that a
        program reads is written through, anything else that is no file is refused). Returns
        false (and leaves an existing target as it was) when anything fails.
    */
    static bool writeFileSafely (const juce::File& target, const juce::String& text);
};

} // namespace kobu
