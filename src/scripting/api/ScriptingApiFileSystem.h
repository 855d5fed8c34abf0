#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/DesktopServices.h"

namespace kobu
{
class MainController;
}

namespace kobu::ScriptingApi
{

/** The script object "FileSystem": the folders of the product and of the user, files as
    File objects (ScriptingObjects::ScriptFile), dialogs and RSA texts.

    Location constants: "Samples" 2, "Expansions" 1, "AudioFiles" 0 (created when missing),
    "UserPresets" 3, "AppData" 4 (created when missing), "UserHome" 5, "Documents" 6,
    "Desktop" 7, "Downloads" 8 (the home folder's "Downloads"), "Applications" 9, "Temp" 10,
    "Music" 11. With the full-instrument expansion type the samples are the current
    expansion's.

    - "getFolder" (location): a File object of the folder when it exists, else void;
    - "findFiles" (folder, wildcard, recursive): the matching files and folders, hidden ones
      and ".DS_Store" left out; an empty array for anything but an existing folder;
    - "fromAbsolutePath" (path): a File object for a path that starts with "/" or "~";
    - "fromReferenceString" (reference, location): the file of a pool reference text of the
      audio-file, user-preset or sample folder; void for a reference without a file;
    - "getBytesFreeOnVolume" (location or File), "descriptionOfSizeInBytes" (bytes),
      "getSystemId", "findFileSystemRoots" ("/"), "loadExampleAssets" (nothing here);
    - "encryptWithRSA" (text, key) and "decryptWithRSA" (text, key): the key text is two
      hexadecimal numbers separated by a comma; the text's UTF-8 bytes (first byte least
      significant) are one number, written in lower-case hexadecimal. A malformed key gives
      the empty text, and so does one whose modulus is 1 or longer than maxRsaKeyBits (such
      a key would make the transform run without end, or for ages);
    - "browse" (start, save, wildcard, callback), "browseForDirectory" (start, callback),
      "browseForMultipleDirectories" (start, callback) and "browseForMultipleFiles" (start,
      wildcard, callback) open a dialog through the desktop (DesktopServices) and queue the
      callback with the chosen File object or array as a high-priority task; a cancelled
      dialog calls nothing. While a dialog of any FileSystem object is pending, a new one is
      ignored.

    Script checks are silent in this product. Each script module that has files registers
    one per compile.
*/
class FileSystem : public ConstScriptingObject
{
public:
    enum Location
    {
        AudioFiles = 0,
        Expansions,
        Samples,
        UserPresets,
        AppData,
        UserHome,
        Documents,
        Desktop,
        Downloads,
        Applications,
        Temp,
        Music,
        numLocations
    };

    /** The longest RSA key part that is accepted. */
    static constexpr int maxRsaKeyBits = 8192;

    explicit FileSystem (ProcessorWithScriptingContent* processor);
    ~FileSystem() override;

    juce::Identifier getObjectName() const override;

    /** The folder of a location constant (not checked for existence, except as described);
        an empty file for a value that is none.
    */
    juce::File getFile (int location) const;

    /** The folder of a location constant for the processor's controller. */
    static juce::File getLocationFolder (ProcessorWithScriptingContent* processor, int location);

    /** The file of a script value: a File object's file, a location constant's folder and,
        with readPathTexts, a text that starts with "/" or "~" as an absolute path; an empty
        file for anything else.
    */
    static juce::File getFileOfValue (ProcessorWithScriptingContent* processor, const juce::var& value, bool readPathTexts);

    juce::var getFolder (int location) const;
    juce::var findFiles (const juce::var& folder, const juce::String& wildcard, bool recursive) const;
    juce::var fromAbsolutePath (const juce::String& path) const;
    juce::var fromReferenceString (const juce::String& reference, const juce::var& location) const;
    juce::int64 getBytesFreeOnVolume (const juce::var& location) const;

    static juce::String encryptWithRSA (const juce::String& text, const juce::String& key);
    static juce::String decryptWithRSA (const juce::String& text, const juce::String& key);

    /** True while a dialog of a FileSystem object is pending or open in this process. */
    static bool isDialogPending() noexcept;

private:
    juce::File getStartFolder (const juce::var& v, bool readPathTexts) const;
    void browseInternally (const juce::File& startFolder, bool saveMode, bool folderMode, const juce::String& wildcard,
                           const juce::var& callback, bool multipleSelection);

    JUCE_DECLARE_NON_COPYABLE (FileSystem)
};

} // namespace kobu::ScriptingApi
