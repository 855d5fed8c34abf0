#pragma once

#include <juce_core/juce_core.h>

#include "resources/handlers/FileHandlerBase.h"

namespace kobu
{

class MainController;
class PoolBase;

namespace PoolHelpers
{

/**
    A resource reference: the portable text by which modules, scripts and sample maps name a
    resource, resolved to a file (or to an item of a pool's embedded data), classified by a
    mode, and identified by a 64-bit hash of its text.

    Reference texts use the wildcards "{PROJECT_FOLDER}", "{SAMPLE_FOLDER}", "{AUDIO_FILES}"
    and "{EXP::Name}", followed by a path relative to the folder that the wildcard stands for;
    an absolute path is accepted as well and turned into a wildcard reference when it lies in
    the sample folder or in an expansion. Relative parts may never leave their folder: a text
    whose path climbs out of it ("..", an absolute path behind a wildcard) resolves to nothing
    (mode Invalid, no file) but keeps its text for messages.

    Two references are equal when their hashes are equal; pools find entries by the hash alone.
*/
class Reference
{
public:
    enum Mode
    {
        Invalid = 0,
        AbsoluteFile,
        ExpansionFile,
        ProjectFile,
        EmbeddedItem,
        numModes
    };

    /** An invalid reference: empty texts, no file, hash 0. */
    Reference() = default;

    /** Builds and resolves a reference from a text or an absolute path, for a type. */
    Reference (MainController* mc, const juce::String& text, FileHandlerBase::DirectoryType type);

    /** Reads a drag description (see createDragDescription()); anything but an object gives
        the invalid reference.
    */
    explicit Reference (const juce::var& dragDescription);

    /** A reference to an item of a pool's embedded data. */
    static Reference createEmbeddedReference (const juce::String& text, PoolBase* pool, int directoryType);

    Reference (const Reference&) = default;
    Reference& operator= (const Reference&) = default;
    Reference (Reference&&) = default;
    Reference& operator= (Reference&&) = default;

    /** An absolute file is valid while it exists as a file; any other mode but Invalid is. */
    bool isValid() const;

    bool operator== (const Reference& other) const noexcept    { return hashCode == other.hashCode; }
    bool operator!= (const Reference& other) const noexcept    { return hashCode != other.hashCode; }

    const juce::String& getReferenceString() const noexcept    { return reference; }
    juce::File getFile() const                                 { return file; }
    juce::Identifier getId() const                             { return id; }
    Mode getMode() const noexcept                              { return mode; }
    juce::int64 getHashCode() const noexcept                   { return hashCode; }
    PoolBase* getPool() const noexcept                         { return pool; }
    FileHandlerBase::DirectoryType getFileType() const noexcept { return directoryType; }

    bool isEmbeddedReference() const noexcept                  { return mode == EmbeddedItem; }
    bool isAbsoluteFile() const noexcept                       { return mode == AbsoluteFile; }

    /** The value that pool tables drag: "HashCode", "Mode", "Reference", "Type", "File". */
    juce::var createDragDescription() const;

    /** The hash of a reference text: h = 101 * h + c over its code points, wrapping at 64 bits. */
    static juce::int64 getHashForText (const juce::String& text) noexcept;

private:
    void resolve (MainController* mc, const juce::String& input);

    juce::String reference;
    juce::File file;
    juce::Identifier id;
    Mode mode = Invalid;
    juce::int64 hashCode = 0;
    PoolBase* pool = nullptr;
    FileHandlerBase::DirectoryType directoryType = FileHandlerBase::numSubDirectoryTypes;
};

} // namespace PoolHelpers
} // namespace kobu
