#include "scripting/objects/ScriptFile.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/json/JSONWriter.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "core/json/JSONReader.h"
#include "scripting/objects/PartUpdater.h"
#include "scripting/objects/ProcessLauncher.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "frontend/controller/threading/LockHelpers.h"
#include "core/modules/Processor.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/processors/VariantBuffer.h"
#include "core/midi/KobuMidiSequence.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/XmlTextValidator.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

#include <cstring>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    ScriptFile& asScriptFile (ApiClass* o)      { return static_cast<ScriptFile&> (*o); }
    const juce::File& scriptFileOf (ApiClass* o) { return asScriptFile (o).getFile(); }

    /** The Blowfish cipher of a key: its first 72 UTF-8 bytes; an empty key is one zero byte. */
    juce::BlowFish scriptFileCipher (const juce::String& key)
    {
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
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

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

        for (size_t i = 0; i + 8 <= block.getSize(); i += 8)
        {
            auto left = scriptFileReadWord (bytes + i), right = scriptFileReadWord (bytes + i + 4);

            if (encrypt)
                cipher.encrypt (left, right);
            else
                cipher.decrypt (left, right);

            scriptFileWriteWord (bytes + i, left);
            scriptFileWriteWord (bytes + i + 4, right);
        }
    }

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

        return juce::var (t != nullptr && scriptFileOf (o).copyDirectoryTo (t->getFile()));
    });

    registerMethod0 ("show", [] (ApiClass* o)
    {
        const auto file = scriptFileOf (o);
        juce::MessageManager::callAsync ([file] { ProcessLauncher::reveal (file); });
        return juce::var::undefined();
    });

    registerMethod2 ("isChildOf", [] (ApiClass* o, V other, V checkSubfolders) { return juce::var (asScriptFile (o).isChildOf (other, (bool) checkSubfolders)); });

    registerMethod1 ("isSameFileAs", [] (ApiClass* o, V other)
    {
        auto* t = fromVar (other);
        return juce::var (t != nullptr && scriptFileOf (o).getFullPathName().equalsIgnoreCase (t->getFile().getFullPathName()));
    });

    registerMethod0 ("getNonExistentSibling", [] (ApiClass* o)
    {
        const auto& file = scriptFileOf (o);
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

ScriptFile* ScriptFile::fromVar (const juce::var& value) noexcept
{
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
    auto* p = getScriptProcessor();
    return p != nullptr ? p->getMainControllerOfContent() : nullptr;
}

//==============================================================================
juce::String ScriptFile::toString (const juce::File& file, int format)
{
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
    return juce::SHA256 (file).toHexString();
}

bool ScriptFile::writeTextSafely (const juce::File& target, const juce::String& text)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        // JUCE's own replaceWithText() replaces the target even when the text was only partly
        // written (a full disk, say): here a failed write leaves the target alone.
        if (! out.writeText (text, false, false, "\n"))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

juce::String ScriptFile::encryptObject (const juce::var& value, const juce::String& key)
{
    const auto json = JSONWriter::toString (value, true, 15);

    juce::MemoryOutputStream text;
    text.writeString (json);

    auto block = text.getMemoryBlock();
    const auto padding = 8 - (block.getSize() % 8);
    const auto start = block.getSize();
    block.setSize (start + padding);
    std::memset (static_cast<char*> (block.getData()) + start, (int) padding, padding);

    scriptFileApplyCipher (block, key, true);
    return ComplexDataBase64::encode (block);
}

juce::var ScriptFile::decryptObject (const juce::String& text, const juce::String& key)
{
    juce::MemoryBlock block;

    if (! ComplexDataBase64::decode (text.trim(), block))
        return {};

    auto size = block.getSize();

    if (size > 0 && size % 8 == 0)
    {
        scriptFileApplyCipher (block, key, false);

        const auto padding = (size_t) static_cast<const juce::uint8*> (block.getData())[size - 1];

        if (padding >= 1 && padding <= 8 && padding <= size)
            size -= padding;
    }

    const auto* bytes = static_cast<const char*> (block.getData());
    size_t length = 0;

    while (length < size && bytes[length] != 0)
        ++length;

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

    auto mode = (mode_t) (info.st_mode & 0666);

    if (executable)
        mode |= 0111;

    return ::chmod (path.toRawUTF8(), mode) == 0;
}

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
    const auto child = FileHandlerBase::getChildFileSafely (f, relativePath);

    if (child == juce::File())
    {
        reportScriptError ("The path leaves the folder: " + relativePath);
        return {};
    }

    return newFile (child);
}

juce::var ScriptFile::createDirectory (const juce::String& relativePath) const
{
    const auto child = FileHandlerBase::getChildFileSafely (f, relativePath);

    if (child == juce::File())
    {
        reportScriptError ("The path leaves the folder: " + relativePath);
        return {};
    }

    if (! child.isDirectory())
        child.createDirectory();

    return newFile (child);
}

bool ScriptFile::rename (const juce::String& newName) const
{
    auto target = FileHandlerBase::getDirectChildSafely (f.getParentDirectory(), newName);

    if (target == juce::File())
    {
        reportScriptError ("Illegal file name: " + newName);
        return false;
    }

    return f.moveFileTo (target.withFileExtension (f.getFileExtension()));
}

bool ScriptFile::isChildOf (const juce::var& other, bool checkSubfolders) const
{
    auto* o = fromVar (other);

    if (o == nullptr)
        return false;

    if (checkSubfolders)
        return f.isAChildOf (o->getFile());

    return f.getParentDirectory().getFullPathName().equalsIgnoreCase (o->getFile().getFullPathName());
}

juce::String ScriptFile::toReferenceString (const juce::String& folderType) const
{
    auto name = folderType.endsWithChar ('/') ? folderType : folderType + "/";

    for (int i = 0; i < FileHandlerBase::numSubDirectoryTypes; ++i)
    {
        if (FileHandlerBase::getSubDirectoryName (i) == name)
        {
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

    return f.getRelativePathFrom (o->getFile()).replaceCharacter ('\\', '/');
}

juce::var ScriptFile::loadFromXmlFile() const
{
    auto element = XmlTextValidator::parseSafely (f);

    if (element == nullptr)
        return {};

    juce::var result;
    valueTreeToScriptObject (result, juce::ValueTree::fromXml (*element), false);
    return result;
}

bool ScriptFile::writeAsXmlFile (const juce::var& data, const juce::String& tagName) const
{
    if (! juce::XmlElement::isValidXmlName (tagName))
        return false;

    const auto tree = scriptObjectToValueTree (data, juce::Identifier (tagName));
    auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    return writeTextSafely (f, xml->toString (format));
}

juce::var ScriptFile::getRedirectedFolderObject() const
{
    juce::var thisObject (const_cast<ScriptFile*> (this));

    if (f.existsAsFile())
    {
        reportScriptError ("getRedirectedFolder() must be used with a directory");
        return thisObject;
    }

    if (! f.isDirectory())
        return thisObject;

    const auto target = getRedirectedFolder (f);

    if (target.getFullPathName().equalsIgnoreCase (f.getFullPathName()))
        return thisObject;

    return newFile (target);
}

//==============================================================================
// Audio files

namespace
{
    /** The sample frames of one read or write at most (a gigabyte of floats): a damaged header
        that claims more gives an error instead of an allocation that cannot be made.
    */
    constexpr juce::int64 maxAudioFloats = (juce::int64) 1 << 28;

    void registerBasicAudioFormats (juce::AudioFormatManager& manager)
    {
        manager.registerBasicFormats();
    }

    /** Whether what a reader's header claims can be true: JUCE's readers take a damaged
        header's channel count and length as they come (an AIFF count of 65535 reads as
        4294967295 channels, a length can be negative).
    */
    bool hasPlausibleShape (const juce::AudioFormatReader& reader) noexcept
    {
        return reader.numChannels >= 1 && reader.numChannels <= 1024 && reader.lengthInSamples >= 0
                 && std::isfinite (reader.sampleRate) && reader.sampleRate > 0.0;
    }

    /** A value that is not a normal finite float (an infinity, NaN or a denormal) is 0. */
    float toWritableSample (const juce::var& v) noexcept
    {
        const auto x = (float) (double) v;
        return std::isnormal (x) ? x : 0.0f;
    }
} // namespace

bool ScriptFile::writeAudioFile (const juce::var& data, double sampleRate, int bitDepth) const
{
    if (f.isDirectory())
    {
        reportScriptError ("Can't write audio data to a directory target");
        return false;
    }

    // The shape: a Buffer, an array of numbers (one channel each), or an array of Buffers or
    // arrays of one length (one channel per element).
    juce::Array<juce::var> channelValues;

    if (juce::VariantBuffer::isBuffer (data))
    {
        channelValues.add (data);
    }
    else if (auto* list = data.getArray(); list != nullptr && ! list->isEmpty())
    {
        const auto& first = list->getReference (0);

        if (juce::VariantBuffer::isBuffer (first) || first.isArray())
            channelValues = *list;
        else
            channelValues.add (data);
    }

    const auto lengthOf = [] (const juce::var& channel) -> int
    {
        if (auto* b = juce::VariantBuffer::fromVar (channel))
            return b->size();

        if (auto* a = channel.getArray())
            return a->size();

        return -1;
    };

    int numSamples = channelValues.isEmpty() ? -1 : lengthOf (channelValues.getReference (0));

    for (const auto& channel : channelValues)
        if (lengthOf (channel) != numSamples)
            numSamples = -1;

    if (numSamples < 0 || (juce::int64) numSamples * channelValues.size() > maxAudioFloats)
    {
        reportScriptError ("Incompatible data");
        return false;
    }

    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);
    auto* format = formats.findFormatForFileExtension (f.getFileExtension());

    if (format == nullptr)
    {
        reportScriptError ("Can't find audio format for file extension " + f.getFileExtension());
        return false;
    }

    // A rate the formats would store as garbage is refused before a writer is asked for.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || sampleRate > 10000000.0)
        return false;

    const int numChannels = channelValues.size();
    juce::HeapBlock<const float*> pointers ((size_t) numChannels);
    juce::AudioBuffer<float> copies;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto& channel = channelValues.getReference (c);

        if (auto* b = juce::VariantBuffer::fromVar (channel))
        {
            pointers[c] = b->getReadPointer();
            continue;
        }

        if (copies.getNumChannels() == 0)
            copies.setSize (numChannels, juce::jmax (1, numSamples));

        auto* dest = copies.getWritePointer (c);
        const auto* values = channel.getArray();

        for (int i = 0; i < numSamples; ++i)
            dest[i] = toWritableSample (values->getReference (i));

        pointers[c] = dest;
    }

    // Everything goes into a hidden sibling that replaces the target only after a good write,
    // so that a writer that cannot be made (or a failed write) leaves the old file as it was.
    juce::TemporaryFile temp (f, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 65536);

        if (! stream->openedOk())
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                                  bitDepth, {}, 9));

        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now

        // A zero-length buffer gives no pointer; the writer then writes nothing.
        written = numSamples == 0 || writer->writeFromFloatArrays (pointers.get(), numChannels, numSamples);
    }

    return written && temp.overwriteTargetFileWithTemporary();
}

juce::var ScriptFile::loadAsAudioFile() const
{
    if (! f.existsAsFile())
        throw juce::String ("File " + f.getFullPathName() + " does not exist");

    juce::MemoryBlock bytes;

    if (! f.loadFileAsData (bytes))
        throw juce::String ("File " + f.getFileName() + " can not be opened");

    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (bytes, false)));

    if (reader == nullptr)
        throw juce::String ("File " + f.getFileName() + " can not be opened");

    // A header that claims what cannot be, or more than can be held, is damaged (or too big
    // to load here).
    if (! hasPlausibleShape (*reader) || reader->lengthInSamples * (juce::int64) reader->numChannels > maxAudioFloats)
        throw juce::String ("File " + f.getFileName() + " can not be opened");

    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;

    if (length == 0)
        reportScriptError ("No valid audio file");

    juce::Array<juce::var> channels;
    juce::HeapBlock<int*> destinations ((size_t) juce::jmax (1, numChannels));

    for (int c = 0; c < numChannels; ++c)
    {
        auto* b = new juce::VariantBuffer ((int) length);
        channels.add (juce::var (b));
        destinations[c] = reinterpret_cast<int*> (b->getWritePointer());
    }

    if (numChannels > 0 && length > 0)
    {

        // Reading straight into the buffers; a reader of integer samples is converted after.
        reader->read (destinations.get(), numChannels, 0, (int) length, true);

        if (! reader->usesFloatingPointData)
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::convertFixedToFloat (reinterpret_cast<float*> (destinations[c]), destinations[c],
                                                                  1.0f / (float) 0x7fffffff, (int) length);

        // Whatever the file holds, no NaN or infinity reaches the script.
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = reinterpret_cast<float*> (destinations[c]);

            for (juce::int64 i = 0; i < length; ++i)
                if (! std::isfinite (d[i]))
                    d[i] = 0.0f;
        }
    }

    if (numChannels == 1)
        return channels.getReference (0);

    return juce::var (channels);
}

juce::var ScriptFile::loadAudioMetadata (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || ! hasPlausibleShape (*reader))
        return {};

    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty ("SampleRate", reader->sampleRate);
    o->setProperty ("NumChannels", (juce::int64) reader->numChannels);
    o->setProperty ("NumSamples", (juce::int64) reader->lengthInSamples);
    o->setProperty ("BitDepth", (juce::int64) reader->bitsPerSample);
    o->setProperty ("Format", reader->getFormatName());
    o->setProperty ("File", file.getFullPathName());

    auto* metadata = new juce::DynamicObject();
    o->setProperty ("Metadata", juce::var (metadata));

    for (const auto& key : reader->metadataValues.getAllKeys())
        metadata->setProperty (key, reader->metadataValues[key]);

    return result;
}

int ScriptFile::getNumZippedItems (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;

    juce::ZipFile zip (file);
    return zip.getNumEntries();
}

//==============================================================================
// MIDI files

namespace
{
    /** The file as a sequence, or null when it is no MIDI file. */
    KobuMidiSequence::Ptr readMidiSequence (const juce::File& file)
    {
        if (! file.existsAsFile())
            return nullptr;

        juce::FileInputStream input (file);
        juce::MidiFile midi;

        if (! input.openedOk() || ! midi.readFrom (input))
            return nullptr;

        KobuMidiSequence::Ptr seq (new KobuMidiSequence());
        seq->loadFromMidiFile (midi);
        return seq;
    }

    juce::var timeSignatureToObject (const KobuMidiSequence::TimeSignature& signature)
    {
        juce::var object;
        valueTreeToScriptObject (object, signature.storeAsValueTree(), false);
        return object;
    }
} // namespace

juce::var ScriptFile::loadMidiMetadata (const juce::File& file)
{
    auto seq = readMidiSequence (file);
    return seq != nullptr ? timeSignatureToObject (seq->signature) : juce::var();
}

juce::var ScriptFile::loadAsMidiFile (int trackIndex) const
{
    // Only a ".mid" file, the extension as written.
    if (f.getFileExtension() != ".mid")
        return {};

    auto seq = readMidiSequence (f);

    if (seq == nullptr)
        return {};

    seq->timestampFormat = KobuMidiSequence::Ticks;

    if (juce::isPositiveAndBelow (trackIndex, seq->getNumTracks()))
        seq->setCurrentTrackIndex (trackIndex);

    juce::Array<juce::var> events;

    for (const auto& e : seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0))
    {
        auto* holder = new ScriptingMessageHolder (getScriptProcessor());
        holder->setMessage (e);
        events.add (juce::var (holder));
    }

    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty ("TimeSignature", timeSignatureToObject (seq->signature));
    o->setProperty ("Events", juce::var (events));
    return result;
}

bool ScriptFile::writeMidiFile (const juce::var& eventList, const juce::var& metadata) const
{
    auto* list = eventList.getArray();

    if (list == nullptr || f.isDirectory())
        return false;

    juce::Array<KobuEvent> events;
    int lastTick = 0;

    for (const auto& element : *list)
    {
        if (auto* holder = ScriptingMessageHolder::fromVar (element))
        {
            events.add (holder->getMessage());
            lastTick = juce::jmax (lastTick, holder->getMessage().getTimestamp());
        }
    }

    KobuMidiSequence::TimeSignature signature;

    if (metadata.isObject())
        signature.restoreFromValueTree (scriptObjectToValueTree (metadata, "TimeSignature"));

    // Without a bar count the events decide it: whole bars of the signature up to the latest
    // event (a quarter is 960 ticks).
    if (signature.numBars <= 0.0)
    {
        const double quartersPerBar = 4.0 * signature.nominator / signature.denominator;
        signature.numBars = events.isEmpty() ? 0.0 : std::ceil ((double) lastTick / (KobuMidiSequence::ticksPerQuarter * quartersPerBar));
    }

    KobuMidiSequence::Ptr seq (new KobuMidiSequence());
    seq->timestampFormat = KobuMidiSequence::Ticks;
    seq->appendEmptyTrack();
    seq->setSignatureWithFixedLength (signature);
    seq->loadFromEventList (events, KobuMidiSequence::Ticks, signature.bpm, 44100.0);

    const auto temp = seq->writeTemporaryMidiFile();

    if (! temp.existsAsFile())
        return false;

    const bool moved = temp.moveFileTo (f);

    if (! moved)
        temp.deleteFile();

    return moved;
}

//==============================================================================
// Zip archives

namespace
{
    /** Entries above this size are copied in blocks that report their progress. */
    constexpr juce::int64 largeZipEntryBytes = 209715200;

    juce::var copyProgressObject (const juce::var& source)
    {
        auto* o = new juce::DynamicObject();

        if (auto* s = source.getDynamicObject())
            for (const auto& p : s->getProperties())
                o->setProperty (p.name, p.value);

        return juce::var (o);
    }

    /** Whether a folder between the target folder and the file's folder is a symbolic link
        (a link inside the archive's own folders could point anywhere).
    */
    bool leadsThroughSymbolicLink (const juce::File& targetFolder, const juce::File& folder)
    {
        for (auto f = folder; f != targetFolder && f.isAChildOf (targetFolder); f = f.getParentDirectory())
            if (f.isSymbolicLink())
                return true;

        return false;
    }

    /** Extracts one large entry as JUCE's uncompressEntry() does (the same refusals of entries
        outside the target and of folders behind symbolic links, the same error texts), copying
        it in blocks of 32,768 bytes read 8,192 at a time and writing the share copied so far.
    */
    juce::Result extractLargeZipEntry (juce::ZipFile& zip, int index, const juce::File& targetFolder,
                                       bool overwrite, std::atomic<double>& partProgress)
    {
        const auto* entry = zip.getEntry (index);
        const auto entryPath = entry->filename.replaceCharacter ('\\', '/');

        if (entryPath.isEmpty())
            return juce::Result::ok();

        const auto targetFile = targetFolder.getChildFile (entryPath);

        if (! targetFile.isAChildOf (targetFolder))
            return juce::Result::fail ("Entry " + entryPath + " is outside the target directory");

        if (entryPath.endsWithChar ('/') || entry->isSymbolicLink)
            return zip.uncompressEntry (index, targetFolder, overwrite);

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

        if (in == nullptr)
            return juce::Result::fail ("Failed to open the zip file for reading");

        if (targetFile.exists())
        {
            if (! overwrite)
                return juce::Result::ok();

            if (! targetFile.deleteFile())
                return juce::Result::fail ("Failed to write to target file: " + targetFile.getFullPathName());
        }

        if (leadsThroughSymbolicLink (targetFolder, targetFile.getParentDirectory()))
            return juce::Result::fail ("Parent directory leads through symlink for target file: " + targetFile.getFullPathName());

        if (! targetFile.getParentDirectory().createDirectory())
            return juce::Result::fail ("Failed to create target folder: " + targetFile.getParentDirectory().getFullPathName());

        {
            juce::FileOutputStream out (targetFile);

            if (out.failedToOpen())
                return juce::Result::fail ("Failed to write to target file: " + targetFile.getFullPathName());

            const auto length = (double) juce::jmax ((juce::int64) 2, entry->uncompressedSize);
            juce::HeapBlock<char> block (32768);
            juce::int64 copied = 0;

            for (;;)
            {
                partProgress.store (juce::jmin (1.0, (double) copied / length));
                int inBlock = 0;

                while (inBlock < 32768)
                {
                    const auto n = in->read (block.get() + inBlock, juce::jmin (8192, 32768 - inBlock));

                    if (n <= 0)
                        break;

                    inBlock += n;
                }

                if (inBlock == 0)
                    break;

                if (! out.write (block.get(), (size_t) inBlock))
                    return juce::Result::fail ("Failed to write to target file: " + targetFile.getFullPathName());

                copied += inBlock;
            }
        }

        targetFile.setCreationTime (entry->fileTime);
        targetFile.setLastModificationTime (entry->fileTime);
        targetFile.setLastAccessTime (entry->fileTime);
        return juce::Result::ok();
    }
} // namespace

void ScriptFile::extractZipFile (const juce::var& targetArgument, bool overwrite, const juce::var& callback)
{
    juce::File target;

    if (targetArgument.isString())
    {
        const auto text = targetArgument.toString();

        if (text.startsWithChar ('~') || text.startsWithChar ('/'))
            target = juce::File (text);
    }
    else if (auto* other = fromVar (targetArgument))
    {
        target = other->getFile();
    }

    juce::var self (this);
    auto task = [self, target, overwrite, callback] (Processor*)
    {
        if (auto* file = fromVar (self))
            file->runZipExtraction (target, overwrite, callback);

        return SafeFunctionCall::succeeded;
    };

    auto* mc = getMainController();
    auto* module = dynamic_cast<Processor*> (getScriptProcessor());

    if (mc != nullptr && module != nullptr)
        mc->getKillStateHandler().deferToThread (module, task, TargetThread::SampleLoadingThread);
    else
        task (nullptr);
}

void ScriptFile::runZipExtraction (const juce::File& target, bool overwrite, const juce::var& callback)
{
    juce::ZipFile zip (f);
    auto* mc = getMainController();

    auto* initial = new juce::DynamicObject();
    juce::var state (initial);
    initial->setProperty ("Status", 0);
    initial->setProperty ("Progress", 0.0);
    initial->setProperty ("TotalBytesWritten", 0);
    initial->setProperty ("Cancel", false);
    initial->setProperty ("Target", target.getFullPathName());
    initial->setProperty ("CurrentFile", "");
    initial->setProperty ("Error", "");

    WeakCallbackHolder holder (getScriptProcessor(), nullptr, callback, 1);

    // Objects handed to the script are read back under the script lock: the script may
    // change them (its "Cancel") on its own thread meanwhile.
    const auto underScriptLock = [mc] (const std::function<void()>& f)
    {
        if (mc == nullptr)
        {
            f();
            return;
        }

        while (! juce::Thread::currentThreadShouldExit())
        {
            const LockHelpers::ScopedTryLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

            if (sl.isLocked())
            {
                f();
                return;
            }

            juce::Thread::sleep (1);
        }
    };

    const auto send = [&holder] (const juce::var& object)
    {
        if (holder.isValid())
            holder.call (&object, 1);
    };

    const auto setPreloadProgress = [mc] (double p)
    {
        if (mc != nullptr)
            mc->getSampleManager().getPreloadProgress() = p;
    };

    send (copyProgressObject (state));
    initial->setProperty ("Status", 1);

    const int n = zip.getNumEntries();
    juce::int64 total = 0, done = 0;

    for (int i = 0; i < n; ++i)
        total += juce::jmax ((juce::int64) 0, zip.getEntry (i)->uncompressedSize);

    for (int i = 0; i < n; ++i)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;

        const auto* entry = zip.getEntry (i);
        const auto size = juce::jmax ((juce::int64) 0, entry->uncompressedSize);

        setPreloadProgress ((double) i / (double) n);

        auto copy = copyProgressObject (state);
        auto* c = copy.getDynamicObject();
        c->setProperty ("Progress", (double) i / (double) n);
        c->setProperty ("TotalBytesWritten", done);
        c->setProperty ("CurrentFile", entry->filename);

        juce::Result result = juce::Result::ok();

        if (size <= largeZipEntryBytes)
        {
            if (n <= 499)
                send (copy);

            result = zip.uncompressEntry (i, target, overwrite);
        }
        else
        {
            std::atomic<double> partProgress { 0.0 };
            const juce::var entryCopy = copyProgressObject (copy);

            {
                PartUpdater updater ([&, size, done, entryCopy]
                {
                    const auto progress = total > 0 ? ((double) size * partProgress.load() + (double) done) / (double) total : 0.0;
                    setPreloadProgress (progress);

                    auto report = copyProgressObject (entryCopy);
                    report.getDynamicObject()->setProperty ("Progress", progress);
                    send (report);
                }, 200);

                result = extractLargeZipEntry (zip, i, target, overwrite, partProgress);
            }
        }

        done += size;

        if (result.failed())
        {
            underScriptLock ([&] { c->setProperty ("Error", result.getErrorMessage()); state = copyProgressObject (copy); });
            send (copy);
            break;
        }

        bool cancelled = false;
        underScriptLock ([&] { cancelled = (bool) c->getProperty ("Cancel"); });

        if (cancelled)
        {
            underScriptLock ([&] { c->setProperty ("Error", "User abort"); state = copyProgressObject (copy); });
            send (copy);
            break;
        }
    }

    auto last = copyProgressObject (state);
    auto* l = last.getDynamicObject();
    l->setProperty ("Status", 2);
    l->setProperty ("Progress", 1.0);
    l->setProperty ("TotalBytesWritten", done);
    l->setProperty ("CurrentFile", "");
    send (last);
}

} // namespace kobu::ScriptingObjects
