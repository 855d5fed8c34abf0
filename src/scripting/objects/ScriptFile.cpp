// The file object: its construction and script methods, texts, hashes and encryption, paths,
// folders and XML files. Audio, MIDI and zip files are read and written in the other
// ScriptFile*.cpp files.

#include "scripting/objects/ScriptFile.h"
#include "update/ValueTreeXmlValidator.h"

#include "complexdata/ComplexDataBase64.h"
#include "update/json/JSONWriter.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "update/JSONReader.h"
#include "update/ProcessLauncher.h"
#include "update/SystemOpener.h"
#include "core/modules/Processor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/XmlTextValidator.h"
#include "update/FileReplacement.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

#include <cstring>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The registered lambdas reach their object only through this cast. It is unchecked, so o must
    // be a ScriptFile, which holds as long as they are registered in the ScriptFile constructor
    // alone.
    ScriptFile& asScriptFile (ApiClass* o)      { return static_cast<ScriptFile&> (*o); }
    const juce::File& scriptFileOf (ApiClass* o) { return asScriptFile (o).getFile(); }

    /** The Blowfish cipher of a key: its first 72 UTF-8 bytes; an empty key is one zero byte. */
    juce::BlowFish scriptFileCipher (const juce::String& key)
    {
        // Blowfish mixes its key into 18 words of 32 bits, which is 72 bytes, so later bytes could
        // not change the cipher. The limit counts bytes, not characters, and may fall inside a
        // multi-byte character.
        static constexpr int maxKeyBytes = 72;
        const auto numBytes = (int) juce::jmin (key.getNumBytesAsUTF8(), (size_t) maxKeyBytes);

        if (numBytes == 0)
        {
            const char zero = 0;
            return juce::BlowFish (&zero, 1);
        }

        return juce::BlowFish (key.toRawUTF8(), numBytes);
    }

    juce::uint32 scriptFileReadWord (const juce::uint8* p) noexcept
    {
        // Each byte is widened before it is shifted: as a plain int, a byte of 0x80 or more
        // shifted by 24 would run into the sign bit. Building the word from bytes also makes the
        // result independent of the machine's byte order and of alignment. The bytes 01 02 03 04
        // give 0x04030201.
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    // The exact inverse of scriptFileReadWord(), lowest byte first; the two must change together,
    // or data written earlier can no longer be deciphered.
    void scriptFileWriteWord (juce::uint8* p, juce::uint32 w) noexcept
    {
        p[0] = (juce::uint8) w;
        p[1] = (juce::uint8) (w >> 8);
        p[2] = (juce::uint8) (w >> 16);
        p[3] = (juce::uint8) (w >> 24);
    }

    /** Enciphers or deciphers every 8-byte block in place, the first four bytes being the left
        word, both read little-endian.
    */
    void scriptFileApplyCipher (juce::MemoryBlock& block, const juce::String& key, bool encrypt)
    {
        const auto cipher = scriptFileCipher (key);
        auto* bytes = static_cast<juce::uint8*> (block.getData());

        // Written as i + 8 <= size because size - 8 would wrap around for a block of fewer than 8
        // bytes. A tail shorter than 8 bytes stays as it is: with 20 bytes the loop handles
        // offsets 0 and 8 and leaves the last 4 alone, so encryptObject() pads first.
        for (size_t i = 0; i + 8 <= block.getSize(); i += 8)
        {
            auto left = scriptFileReadWord (bytes + i), right = scriptFileReadWord (bytes + i + 4);

            // Both calls change left and right in place. No state passes from one block to the
            // next, so every block can be deciphered by itself.
            if (encrypt)
                cipher.encrypt (left, right);
            else
                cipher.decrypt (left, right);

            scriptFileWriteWord (bytes + i, left);
            scriptFileWriteWord (bytes + i + 4, right);
        }
    }

    // Shared by loadAsObject and decryptObject(), so that plain and encrypted files are read by
    // the same JSON rules.
    juce::var scriptFileParseJSON (const juce::String& text)
    {
        return JSONReader::parse (text);
    }
} // namespace

//==============================================================================
ScriptFile::ScriptFile (ProcessorWithScriptingContent* processor, const juce::File& file)
    : PlaceholderApiObject (processor, 4),
      f (file)
{
    addConstant ("FullPath", (int) FullPath);
    addConstant ("NoExtension", (int) NoExtension);
    addConstant ("Extension", (int) Extension);
    addConstant ("Filename", (int) Filename);

    registerMethod0 ("getParentDirectory", [] (ApiClass* o) { return asScriptFile (o).newFile (scriptFileOf (o).getParentDirectory()); });
    registerMethod1 ("getChildFile", [] (ApiClass* o, V path) { return asScriptFile (o).getChildFile (path.toString()); });
    registerMethod1 ("createDirectory", [] (ApiClass* o, V path) { return asScriptFile (o).createDirectory (path.toString()); });
    registerMethod0 ("getSize", [] (ApiClass* o) { return juce::var (scriptFileOf (o).getSize()); });
    registerMethod0 ("getHash", [] (ApiClass* o) { return juce::var (getHash (scriptFileOf (o))); });

    registerMethod1 ("toString", [] (ApiClass* o, V format)
    {
        const auto type = (int) format;

        // Filename serves as the upper limit of the formats, so a constant with a higher value
        // would be refused here until the limit is moved. Should the report return, toString()
        // answers an unknown format with an empty text.
        if (! juce::isPositiveAndNotGreaterThan (type, (int) Filename))
            asScriptFile (o).reportScriptError ("Illegal formatType argument " + juce::String (type));

        return juce::var (toString (scriptFileOf (o), type));
    });

    registerMethod0 ("isFile", [] (ApiClass* o) { return juce::var (scriptFileOf (o).existsAsFile()); });
    registerMethod0 ("getBytesFreeOnVolume", [] (ApiClass* o) { return juce::var (scriptFileOf (o).getBytesFreeOnVolume()); });
    registerMethod1 ("setExecutePermission", [] (ApiClass* o, V executable) { return juce::var (setExecutePermission (scriptFileOf (o), (bool) executable)); });
    registerMethod1 ("startAsProcess", [] (ApiClass* o, V parameters) { return juce::var (ProcessLauncher::openFile (scriptFileOf (o), parameters.toString())); });
    registerMethod0 ("isDirectory", [] (ApiClass* o) { return juce::var (scriptFileOf (o).isDirectory()); });

    registerMethod0 ("deleteFileOrDirectory", [] (ApiClass* o)
    {
        const auto& file = scriptFileOf (o);
        // JUCE counts deleting something that is not there as a success, so without the exists()
        // test a missing file would give true. A directory goes with everything in it.
        return juce::var (file.exists() && file.deleteRecursively());
    });

    registerMethod0 ("hasWriteAccess", [] (ApiClass* o) { return juce::var (scriptFileOf (o).hasWriteAccess()); });
    registerMethod1 ("writeObject", [] (ApiClass* o, V data) { return juce::var (writeTextSafely (scriptFileOf (o), JSONWriter::toString (data, false, 15))); });
    registerMethod1 ("writeString", [] (ApiClass* o, V text) { return juce::var (writeTextSafely (scriptFileOf (o), text.toString())); });

    registerMethod2 ("writeEncryptedObject", [] (ApiClass* o, V data, V key)
    {
        return juce::var (writeTextSafely (scriptFileOf (o), encryptObject (data, key.toString())));
    });

    registerMethod3 ("writeAudioFile", [] (ApiClass* o, V data, V sampleRate, V bitDepth)
    {
        return juce::var (asScriptFile (o).writeAudioFile (data, (double) sampleRate, (int) bitDepth));
    });

    registerMethod0 ("loadAsString", [] (ApiClass* o) { return juce::var (scriptFileOf (o).loadFileAsString()); });
    registerMethod0 ("loadAsObject", [] (ApiClass* o) { return scriptFileParseJSON (scriptFileOf (o).loadFileAsString()); });
    registerMethod0 ("loadAsAudioFile", [] (ApiClass* o) { return asScriptFile (o).loadAsAudioFile(); });
    registerMethod1 ("loadEncryptedObject", [] (ApiClass* o, V key) { return decryptObject (scriptFileOf (o).loadFileAsString(), key.toString()); });
    registerMethod0 ("loadMidiMetadata", [] (ApiClass* o) { return loadMidiMetadata (scriptFileOf (o)); });
    registerMethod0 ("loadAudioMetadata", [] (ApiClass* o) { return loadAudioMetadata (scriptFileOf (o)); });

    registerMethod0 ("loadAsBase64String", [] (ApiClass* o)
    {
        juce::MemoryBlock data;

        // A read that fails partway may leave some bytes in the block. They are dropped, so the
        // script gets the encoding of an empty block and not that of a truncated file.
        if (! scriptFileOf (o).loadFileAsData (data))
            data.reset();

        return juce::var (ComplexDataBase64::encode (data));
    });

    registerMethod1 ("rename", [] (ApiClass* o, V name) { return juce::var (asScriptFile (o).rename (name.toString())); });

    registerMethod1 ("move", [] (ApiClass* o, V target)
    {
        auto* t = fromVar (target);

        if (t == nullptr)
            asScriptFile (o).reportScriptError ("target is not a file");

        // The null test comes first in case the report above returns. JUCE removes an existing
        // target file before it moves. This object keeps its old path afterwards, so the script
        // has to go on with the target object.
        return juce::var (t != nullptr && scriptFileOf (o).moveFileTo (t->getFile()));
    });

    registerMethod1 ("copy", [] (ApiClass* o, V target)
    {
        auto* t = fromVar (target);

        if (t == nullptr)
            asScriptFile (o).reportScriptError ("target is not a file");

        return juce::var (t != nullptr && scriptFileOf (o).copyFileTo (t->getFile()));
    });

    registerMethod1 ("copyDirectory", [] (ApiClass* o, V target)
    {
        auto* t = fromVar (target);

        if (t == nullptr || ! t->getFile().isDirectory())
            asScriptFile (o).reportScriptError ("target is not a directory");

        // JUCE copies the contents of the folder into the target, not the folder itself: copying
        // a, which holds x.txt, to b gives b/x.txt and not b/a/x.txt.
        return juce::var (t != nullptr && scriptFileOf (o).copyDirectoryTo (t->getFile()));
    });

    registerMethod0 ("show", [] (ApiClass* o)
    {
        // A copy, not a reference: the lambda runs later on the message thread, when the script
        // may already have released this object.
        const auto file = scriptFileOf (o);
        juce::MessageManager::callAsync ([file] { SystemOpener::revealFile (file); });
        return juce::var::undefined();
    });

    registerMethod2 ("isChildOf", [] (ApiClass* o, V other, V checkSubfolders) { return juce::var (asScriptFile (o).isChildOf (other, (bool) checkSubfolders)); });

    registerMethod1 ("isSameFileAs", [] (ApiClass* o, V other)
    {
        auto* t = fromVar (other);
        // Compares the path texts without regard to case and does not touch the disk, so two
        // different paths that lead to one file through a link count as different. A value that is
        // not a file gives false.
        return juce::var (t != nullptr && scriptFileOf (o).getFullPathName().equalsIgnoreCase (t->getFile().getFullPathName()));
    });

    registerMethod0 ("getNonExistentSibling", [] (ApiClass* o)
    {
        const auto& file = scriptFileOf (o);
        // When take.wav exists, the new object names take2.wav, or take3.wav if that exists as
        // well. Nothing is created on disk, so the name stays free only until somebody uses it.
        return asScriptFile (o).newFile (file.exists() ? file.getNonexistentSibling (false) : file);
    });

    registerMethod3 ("extractZipFile", [] (ApiClass* o, V target, V overwrite, V callback)
    {
        asScriptFile (o).extractZipFile (target, (bool) overwrite, callback);
        return juce::var::undefined();
    });
    registerMethod0 ("getNumZippedItems", [] (ApiClass* o) { return juce::var (getNumZippedItems (scriptFileOf (o))); });

    registerMethod2 ("setReadOnly", [] (ApiClass* o, V readOnly, V recursively)
    {
        scriptFileOf (o).setReadOnly ((bool) readOnly, (bool) recursively);
        return juce::var::undefined();
    });

    registerMethod1 ("toReferenceString", [] (ApiClass* o, V folderType) { return juce::var (asScriptFile (o).toReferenceString (folderType.toString())); });
    registerMethod1 ("getRelativePathFrom", [] (ApiClass* o, V other) { return juce::var (asScriptFile (o).getRelativePathFrom (other)); });
    registerMethod0 ("loadFromXmlFile", [] (ApiClass* o) { return asScriptFile (o).loadFromXmlFile(); });
    registerMethod2 ("writeAsXmlFile", [] (ApiClass* o, V data, V tag) { return juce::var (asScriptFile (o).writeAsXmlFile (data, tag.toString())); });
    registerMethod1 ("loadAsMidiFile", [] (ApiClass* o, V trackIndex) { return asScriptFile (o).loadAsMidiFile ((int) trackIndex); });
    registerMethod2 ("writeMidiFile", [] (ApiClass* o, V events, V metadata) { return juce::var (asScriptFile (o).writeMidiFile (events, metadata)); });
    registerMethod0 ("getRedirectedFolder", [] (ApiClass* o) { return asScriptFile (o).getRedirectedFolderObject(); });
}

ScriptFile::~ScriptFile() = default;

juce::Identifier ScriptFile::getObjectName() const
{
    static const juce::Identifier id ("File");
    return id;
}

void ScriptFile::onDoubleClick (const juce::MouseEvent&, juce::Component*)
{
    SystemOpener::revealFile (f);
}

ScriptFile* ScriptFile::fromVar (const juce::var& value) noexcept
{
    // Works for any value: getObject() gives null for a number, text or undefined, and the cast
    // then gives null too, as it does for objects of another class. The pointer is not an owning
    // one and is valid only while something else holds the object.
    return dynamic_cast<ScriptFile*> (value.getObject());
}

juce::var ScriptFile::create (ProcessorWithScriptingContent* processor, const juce::File& file)
{
    return juce::var (new ScriptFile (processor, file));
}

juce::var ScriptFile::newFile (const juce::File& file) const
{
    return create (getScriptProcessor(), file);
}

MainController* ScriptFile::getMainController() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

//==============================================================================
juce::String ScriptFile::toString (const juce::File& file, int format)
{
    // For /a/kick.wav the four formats give /a/kick.wav, kick, .wav (with its dot) and kick.wav.
    switch (format)
    {
        case FullPath:      return file.getFullPathName();
        case NoExtension:   return file.getFileNameWithoutExtension();
        case Extension:     return file.getFileExtension();
        case Filename:      return file.getFileName();
        default:            return {};
    }
}

juce::String ScriptFile::getHash (const juce::File& file)
{
    // Hashes the file's contents, not its name, and reads the whole file on the calling thread. A
    // file that cannot be opened raises no error: JUCE then gives a hash of 64 zero digits.
    return juce::SHA256 (file).toHexString();
}

// Writes the text to a temporary file next to which the target stays untouched until commit(), and
// returns true only when every step worked. The text is stored as UTF-8 with "\n" line ends. The
// object, string, encrypted and XML writers all end here.
bool ScriptFile::writeTextSafely (const juce::File& target, const juce::String& text)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    FileReplacement temp (target, FileReplacement::productOptions());

    if (temp.begin().failed())
        return false;

    {
        // The stream lives in a block of its own so that it is closed before commit() puts the
        // temporary file in the target's place.
        juce::FileOutputStream out (temp.getTemporary());

        if (! out.openedOk())
            return false;

        // JUCE's own replaceWithText() replaces the target even when the text was only partly
        // written (a full disk, say): here a failed write leaves the target alone.
        if (! out.writeText (text, false, false, "\n"))
            return false;

        // The stream buffers its data, so an error in the last bytes shows in the status only
        // after the flush; the order of these two steps matters.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.commit().wasOk();
}

juce::String ScriptFile::encryptObject (const juce::var& value, const juce::String& key)
{
    const auto json = JSONWriter::toString (value, true, 15);

    juce::MemoryOutputStream text;
    // writeString() also stores a terminating zero byte, which decryptObject() uses to find the
    // end of the text.
    text.writeString (json);

    auto block = text.getMemoryBlock();
    // Padding is 1 to 8 bytes, never 0, and each padding byte holds the padding's length. JSON of
    // 10 bytes plus its zero makes 11, so five bytes of value 5 bring it to 16. With 15 bytes plus
    // the zero, 16 is already a multiple of 8 and a whole block of eight 8s follows, making 24.
    // The last byte can therefore always be read as the length.
    const auto padding = 8 - (block.getSize() % 8);
    const auto start = block.getSize();
    block.setSize (start + padding);
    std::memset (static_cast<char*> (block.getData()) + start, (int) padding, padding);

    scriptFileApplyCipher (block, key, true);
    return ComplexDataBase64::encode (block);
}

// Undoes encryptObject() in reverse order: Base64, cipher, padding, terminating zero, JSON. Text
// that is not Base64 and bytes that are not UTF-8 give an undefined value without a script error.
juce::var ScriptFile::decryptObject (const juce::String& text, const juce::String& key)
{
    juce::MemoryBlock block;

    if (! ComplexDataBase64::decode (text.trim(), block))
        return {};

    auto size = block.getSize();

    // The test for an empty block also protects the read of the last byte below. Data whose length
    // is not a multiple of 8 is not deciphered and goes on to the text steps as it stands.
    if (size > 0 && size % 8 == 0)
    {
        scriptFileApplyCipher (block, key, false);

        // Read as an unsigned byte, since a negative char would turn into a huge size_t. A block
        // of 16 bytes that ends in 5 leaves a size of 11; a value outside 1 to 8 leaves the size
        // unchanged.
        const auto padding = (size_t) static_cast<const juce::uint8*> (block.getData())[size - 1];

        if (padding >= 1 && padding <= 8 && padding <= size)
            size -= padding;
    }

    const auto* bytes = static_cast<const char*> (block.getData());
    size_t length = 0;

    // Stops at the zero that writeString() stored, so 11 remaining bytes give 10 bytes of text.
    // The size is tested first, which keeps the loop within the block when there is no zero and
    // away from the pointer when the block is empty.
    while (length < size && bytes[length] != 0)
        ++length;

    // Deciphering with another key usually leaves bytes that are not UTF-8; they are turned away
    // here before a juce::String is made of them.
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return {};

    return scriptFileParseJSON (juce::String::fromUTF8 (bytes, (int) length));
}

bool ScriptFile::setExecutePermission (const juce::File& file, bool executable)
{
    struct stat info {};
    const auto path = file.getFullPathName();

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return false;

    // Keeps only the read and write bits, which clears all three execute bits and any special bits
    // before 0111 is added again on request. A mode of 0644 becomes 0755 when switched on, and
    // 0755 becomes 0644 when switched off.
    auto mode = (mode_t) (info.st_mode & 0666);

    if (executable)
        mode |= 0111;

    return ::chmod (path.toRawUTF8(), mode) == 0;
}

// Follows the folder's link file by one step only: a link file inside the target is not looked at.
// A link whose target is not an existing directory is ignored, and the folder itself is returned.
juce::File ScriptFile::getRedirectedFolder (const juce::File& folder)
{
    const auto link = folder.getChildFile (FileHandlerBase::linkFileName);

    if (link.existsAsFile())
    {
        const auto target = FileHandlerBase::getLinkTarget (link.loadFileAsString());

        if (target.isDirectory())
            return target;
    }

    return folder;
}

//==============================================================================
juce::var ScriptFile::getChildFile (const juce::String& relativePath) const
{
    // Any path the script names, as juce::File reads it ("..", an absolute path, "~"): the
    // script reaches every place through FileSystem and getParentDirectory() anyway.
    return newFile (f.getChildFile (relativePath));
}

juce::var ScriptFile::createDirectory (const juce::String& relativePath) const
{
    const auto child = f.getChildFile (relativePath);

    // The result of the creation is not passed on: the returned object names the child even when a
    // file of that name is in the way or the folder could not be made. A script finds out with
    // isDirectory().
    if (! child.isDirectory())
        child.createDirectory();

    return newFile (child);
}

bool ScriptFile::rename (const juce::String& newName) const
{
    // The old extension always wins: kick.wav renamed to "snare" or to "snare.aif" becomes
    // snare.wav. As with move, an existing file of that name is replaced and this object keeps the
    // old path.
    return f.moveFileTo (f.getSiblingFile (newName).withFileExtension (f.getFileExtension()));
}

bool ScriptFile::isChildOf (const juce::var& other, bool checkSubfolders) const
{
    auto* o = fromVar (other);

    if (o == nullptr)
        return false;

    // JUCE looks through all parent folders here, while the comparison below accepts the direct
    // parent only. For /a/b/c.wav and the folder /a, the result is true with subfolders and false
    // without.
    if (checkSubfolders)
        return f.isAChildOf (o->getFile());

    return f.getParentDirectory().getFullPathName().equalsIgnoreCase (o->getFile().getFullPathName());
}

juce::String ScriptFile::toReferenceString (const juce::String& folderType) const
{
    // The names are compared with their trailing slash, so a script may pass the folder type with
    // or without it. Upper and lower case must match.
    auto name = folderType.endsWithChar ('/') ? folderType : folderType + "/";

    for (int i = 0; i < FileHandlerBase::numSubDirectoryTypes; ++i)
    {
        if (FileHandlerBase::getSubDirectoryName (i) == name)
        {
            // The loop index doubles as the DirectoryType, so the order of the names in
            // FileHandlerBase must follow the values of that enum.
            const PoolHelpers::Reference reference (getMainController(), f.getFullPathName(), (FileHandlerBase::DirectoryType) i);
            return reference.getReferenceString();
        }
    }

    reportScriptError ("Illegal folder type");
    return {};
}

juce::String ScriptFile::getRelativePathFrom (const juce::var& other) const
{
    auto* o = fromVar (other);

    if (o == nullptr)
    {
        reportScriptError ("otherFile is not a file");
        return {};
    }

    if (! o->getFile().isDirectory())
        reportScriptError ("otherFile is not a directory");

    // Backslashes become slashes so that scripts see one form of path on every platform:
    // /a/b/c.wav relative to /a gives b/c.wav.
    return f.getRelativePathFrom (o->getFile()).replaceCharacter ('\\', '/');
}

juce::var ScriptFile::loadFromXmlFile() const
{
    auto element = XmlTextValidator::parseSafely (f);

    if (element == nullptr)
        return {};

    // The object has to exist before the conversion, which fills it in place. A file that cannot
    // be parsed never gets here and gives an undefined value instead of an empty object.
    juce::var result (new juce::DynamicObject());
    valueTreeToScriptObject (result, kobu::ValueTreeXmlValidator::readSafely (*element));
    return result;
}

bool ScriptFile::writeAsXmlFile (const juce::var& data, const juce::String& tagName) const
{
    // Checked before the tag becomes the type of the tree and the name of the root element. A name
    // such as "my tag", with its space, gives false and leaves the file as it was.
    if (! juce::XmlElement::isValidXmlName (tagName))
        return false;

    const auto tree = scriptObjectToValueTree (data, juce::Identifier (tagName));
    auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    juce::XmlElement::TextFormat format;
    // JUCE's XML format ends its lines with "\r\n" unless told otherwise.
    format.newLineChars = "\n";
    return writeTextSafely (f, xml->toString (format));
}

juce::var ScriptFile::getRedirectedFolderObject() const
{
    // Wrapping this in a var adds a reference and drops it again at the end. That is harmless only
    // because a caller already holds the object; on one without any reference, the release would
    // delete it.
    juce::var thisObject (const_cast<ScriptFile*> (this));

    if (f.existsAsFile())
    {
        reportScriptError ("getRedirectedFolder() must be used with a directory");
        return thisObject;
    }

    // A path that does not exist is no error, unlike a file: the script gets this object back.
    if (! f.isDirectory())
        return thisObject;

    const auto target = getRedirectedFolder (f);

    // Without a redirection the script receives the very same object, not a second one with an
    // equal path.
    if (target.getFullPathName().equalsIgnoreCase (f.getFullPathName()))
        return thisObject;

    return newFile (target);
}

} // namespace kobu::ScriptingObjects
