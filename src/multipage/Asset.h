#pragma once

#include <juce_core/juce_core.h>

namespace kobu::multipage
{

/** A file that a dialog carries: embedded in its description as a compressed block, or
    referenced by its file name. Pages find it by its id through the reference "${id}"
    (State::loadText, loadImage and loadFont).
*/
class Asset : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Asset>;

    /** The kind of content; the numbers are stored as "Type". */
    enum class Type
    {
        Image = 0,
        File = 1,
        Font = 2,
        Text = 3,
        Stylesheet = 4,
        Archive = 5
    };

    /** The largest content that an embedded block may expand to (64 MB). */
    static constexpr size_t maxExpandedSize = 64u * 1024u * 1024u;

    /** The largest file that an asset reads (64 MB); a larger one is not read. */
    static constexpr size_t maxFileSize = maxExpandedSize;

    explicit Asset (Type t) : type (t) {}

    /** An asset read from a file, its type from the file's extension and its id from a hash of
        the path.
    */
    static Ptr fromFile (const juce::File& f);

    /** The type that a file of that name gets. */
    static Type getTypeForFile (const juce::File& f);

    /** An asset from one entry of a description's "Assets" array. With a root directory that
        exists and a "Filename", the file is read (a relative one only inside the root
        directory: one that leaves it gives an asset without content); otherwise the embedded "Data" (a byte block
        or its Base64 text, checked before it is decoded) is expanded when it holds a zstd frame
        of at most maxExpandedSize bytes, and kept as it is otherwise.
    */
    static Ptr fromJSON (const juce::var& entry, const juce::File& rootDirectory);

    /** "Type", "ID", "RelativePath", "OperatingSystem" and "Filename" (relative to the root
        when useRelativePath is set); not the data.
    */
    juce::var toJSON (const juce::File& rootDirectory) const;

    /** Reads the data again from the file; keeps it when the file does not open, is a folder
        or holds more than maxFileSize bytes.
    */
    void loadFromFile();

    /** Whether the asset belongs to this system (0: every system, 2: this one). */
    bool isIncludedInCurrentOS() const noexcept       { return (targetOS & ~2) == 0; }

    juce::String toText() const                        { return data.toString(); }

    int targetOS = 0;
    Type type;
    juce::MemoryBlock data;
    juce::String id;
    juce::String filename;
    bool useRelativePath = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Asset)
};

} // namespace kobu::multipage
