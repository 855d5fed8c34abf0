#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu
{
class MainController;
}

namespace kobu::ScriptingObjects
{

/** The script object "File": one path on disk, fixed for the object's lifetime.

    Scripts get File objects from "FileSystem" and from the methods of other File objects
    that return one (each a new object for the same script processor). Renaming, moving or
    deleting changes the disk, never the object's path.

    What it does beyond JUCE's File:
    - text writes ("writeString", "writeObject", "writeEncryptedObject", "writeAsXmlFile")
      go into a hidden temporary file beside the target, which replaces the target only when
      every byte was written: a failed write leaves the old file as it was. Line ends are
      written as "\n", carriage returns are dropped, UTF-8 without a byte-order mark;
    - "writeEncryptedObject" (data, key) writes the value as one-line JSON, a zero byte and
      padding to whole 8-byte blocks (p bytes of value p), enciphered block by block with
      Blowfish under the key's first 72 UTF-8 bytes, as the text form of a memory block;
      "loadEncryptedObject" (key) reads it back (an empty value when the bytes hold no JSON);
    - "getHash": SHA-256 of the content in lower-case hexadecimal, 64 zeros for a file that
      cannot be opened;
    - "toString" (format): the constants "FullPath", "NoExtension", "Extension" and
      "Filename" (0 to 3), "" for any other value;
    - "getChildFile" and "createDirectory" take any path as juce::File::getChildFile reads it
      (".." goes up, an absolute path or "~" starts afresh): a script reaches every place
      through "FileSystem" and "getParentDirectory" anyway. "rename" moves the file to the
      sibling of the new name, with the file's own extension;
    - "startAsProcess" and "show" start programs without a shell, so that no parameter text
      or file name can run a command.

    - audio files through JUCE's basic formats (WAV, AIFF, FLAC, Ogg-Vorbis): "writeAudioFile"
      writes a Buffer, an array of numbers or an array of Buffers or arrays (one channel each)
      into a hidden sibling that replaces the target only after a good write; "loadAsAudioFile"
      gives a Buffer per channel (one Buffer for a mono file) and throws for a file it cannot
      read or whose header claims more than a gigabyte of samples; "loadAudioMetadata";
    - MIDI files: "loadMidiMetadata" (the time signature), "loadAsMidiFile" (track index: the
      time signature and the track's events as message holders, times in ticks), and
      "writeMidiFile" (message holders and a time signature; without a bar count, whole bars
      up to the latest event);
    - zip archives: "getNumZippedItems", and "extractZipFile" (target folder, overwrite,
      callback), which extracts on the sample-loading thread with the voices killed and reports
      to the callback with a progress object of its own each time ("Status", "Progress",
      "TotalBytesWritten", "Cancel", "Target", "CurrentFile", "Error"); setting "Cancel" on a
      received object stops after that entry. Entries outside the target folder and folders
      behind symbolic links are refused, as JUCE's extraction refuses them.

    Checks that fail go to the script's error report, which the product keeps silent; the
    method then answers as documented for the failure.
*/
class ScriptFile : public ScriptingApi::PlaceholderApiObject
{
public:
    /** The format types of "toString". */
    enum Format
    {
        FullPath = 0,
        NoExtension,
        Extension,
        Filename
    };

    ScriptFile (ProcessorWithScriptingContent* processor, const juce::File& file);
    ~ScriptFile() override;

    juce::Identifier getObjectName() const override;

    /** The full path. */
    juce::String getValueText() const override                      { return f.getFullPathName(); }

    /** A double click on the object's debug entry shows the file in the file browser at once
        (as "show" does, without the trip to the message thread).
    */
    void onDoubleClick (const juce::MouseEvent&, juce::Component*) override;

    const juce::File& getFile() const noexcept                      { return f; }

    /** The File object that the value holds, or null. */
    static ScriptFile* fromVar (const juce::var& value) noexcept;

    /** A new File object for the processor. */
    static juce::var create (ProcessorWithScriptingContent* processor, const juce::File& file);

    //==============================================================================
    /** The name form of the format type; "" for a type that is none. */
    static juce::String toString (const juce::File& file, int format);

    /** SHA-256 of the content, 64 lower-case hexadecimal digits; all zeros when the file
        cannot be opened.
    */
    static juce::String getHash (const juce::File& file);

    /** Writes the text through a temporary file beside the target ("\n" line ends, UTF-8
        without a byte-order mark). True only when every byte was written and the temporary
        file replaced the target; otherwise the target is untouched.
    */
    static bool writeTextSafely (const juce::File& target, const juce::String& text);

    /** The text of the encrypted object format for the value and key. */
    static juce::String encryptObject (const juce::var& value, const juce::String& key);

    /** The value of an encrypted object text; empty when the text is not in the form or the
        deciphered bytes are no JSON.
    */
    static juce::var decryptObject (const juce::String& text, const juce::String& key);

    /** Keeps the read and write bits and sets or clears all three execute bits; the special
        bits are cleared. False when the mode cannot be read or changed.
    */
    static bool setExecutePermission (const juce::File& file, bool executable);

    /** The folder that a "LinkOSX" file inside the folder names, when that is an existing
        folder; otherwise the folder itself.
    */
    static juce::File getRedirectedFolder (const juce::File& folder);

    /** The audio metadata object of the file ("SampleRate", "NumChannels", "NumSamples",
        "BitDepth", "Format", "File", "Metadata"), or an empty value when no format reads it.
    */
    static juce::var loadAudioMetadata (const juce::File& file);

    /** The time signature of a MIDI file as an object, or an empty value. */
    static juce::var loadMidiMetadata (const juce::File& file);

    /** The number of entries of a zip file; 0 when it cannot be read. */
    static int getNumZippedItems (const juce::File& file);

private:
    juce::var newFile (const juce::File& file) const;
    MainController* getMainController() const;

    juce::var getChildFile (const juce::String& relativePath) const;
    juce::var createDirectory (const juce::String& relativePath) const;
    bool rename (const juce::String& newName) const;
    bool isChildOf (const juce::var& other, bool checkSubfolders) const;
    juce::String toReferenceString (const juce::String& folderType) const;
    juce::String getRelativePathFrom (const juce::var& other) const;
    juce::var loadFromXmlFile() const;
    bool writeAsXmlFile (const juce::var& data, const juce::String& tagName) const;
    juce::var getRedirectedFolderObject() const;

    bool writeAudioFile (const juce::var& data, double sampleRate, int bitDepth) const;
    juce::var loadAsAudioFile() const;
    juce::var loadAsMidiFile (int trackIndex) const;
    bool writeMidiFile (const juce::var& eventList, const juce::var& metadata) const;
    void extractZipFile (const juce::var& target, bool overwrite, const juce::var& callback);
    void runZipExtraction (const juce::File& target, bool overwrite, const juce::var& callback);

    /** Script checks are silent in this product: the text is kept as the last silent
        report (getLastSilentReport()) and the method goes on.
    */
    void reportScriptError (const juce::String& message) const      { reportSilently (message); }

    const juce::File f;

    JUCE_DECLARE_NON_COPYABLE (ScriptFile)
};

} // namespace kobu::ScriptingObjects
