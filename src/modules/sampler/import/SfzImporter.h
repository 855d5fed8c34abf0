#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** Turns one SFZ text file into a "samplemap" tree with one "sample" child per region.

    The import runs in two stages. The parser reads the file line by line into a tree of
    opcode targets (the <global>, <control>, <group> and <region> headers, each holding the
    opcodes written below it); the conversion then copies the header values down into the
    regions and writes one "sample" tree per region. 22 opcodes are read (see getOpcodeIndex());
    every other opcode and every other header is ignored.

    Sample paths are data: they are resolved against the SFZ file's folder into the "FileName"
    of a sample and never opened here, and a path never becomes absolute on its own (a leading
    "/" or "~" stays below the folder). The SFZ file itself is read only when it is a regular
    file of a sane size; anything else reads as an empty file.

    One importer per file: create it, call createSampleMap() once and discard it. Every error
    is thrown as an SfzParsingError; no partial map is returned. Runs on the calling thread.

    @code
    try
    {
        auto map = SfzImporter (file).createSampleMap();
    }
    catch (const SfzImporter::SfzParsingError& e)
    {
        showError (e.toString());   // "Line 3: Invalid token!"
    }
    @endcode
*/
class SfzImporter
{
public:
    /** The error of either stage: the 1-based line of the file (0 where no line applies) and
        the message.
    */
    struct SfzParsingError
    {
        int lineNumber = 0;
        juce::String message;

        /** "Line " + the line number + ": " + the message. */
        juce::String toString() const;
    };

    //==============================================================================
    /** A header of the file and the opcode values written below it. */
    class SfzOpcodeTarget : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<SfzOpcodeTarget>;

        /** Appends the new target to the parent's children (the parent then owns it). */
        explicit SfzOpcodeTarget (SfzOpcodeTarget* parentTarget);
        ~SfzOpcodeTarget() override;

        /** The header text of the kind, for example "<group>". */
        virtual juce::String getHeaderTag() const = 0;

        /** The value held for the opcode of the table index, or a void value. */
        juce::var getOpcodeValue (int opcodeIndex) const;

        juce::NamedValueSet values;
        juce::ReferenceCountedArray<SfzOpcodeTarget> children;
        juce::WeakReference<SfzOpcodeTarget> parent;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SfzOpcodeTarget)
        JUCE_DECLARE_NON_COPYABLE (SfzOpcodeTarget)
    };

    class Global : public SfzOpcodeTarget
    {
    public:
        using SfzOpcodeTarget::SfzOpcodeTarget;
        juce::String getHeaderTag() const override      { return "<global>"; }
    };

    class Control : public SfzOpcodeTarget
    {
    public:
        using SfzOpcodeTarget::SfzOpcodeTarget;
        juce::String getHeaderTag() const override      { return "<control>"; }
    };

    class Group : public SfzOpcodeTarget
    {
    public:
        using SfzOpcodeTarget::SfzOpcodeTarget;
        juce::String getHeaderTag() const override      { return "<group>"; }

        /** Set by "group_label". */
        juce::String label;
    };

    class Region : public SfzOpcodeTarget
    {
    public:
        using SfzOpcodeTarget::SfzOpcodeTarget;
        juce::String getHeaderTag() const override      { return "<region>"; }

        /** The opcodes written in the region itself: they prevail over values of the headers
            above, which fill in only what the region leaves open.
        */
        juce::Array<juce::Identifier> ownOpcodes;
    };

    //==============================================================================
    explicit SfzImporter (const juce::File& sfzFile);
    ~SfzImporter();

    /** Parses the file and converts it; throws SfzParsingError. A file without any header
        (empty, unreadable, only comments) is an error too.
    */
    juce::ValueTree createSampleMap();

    /** The parser: fills the target tree from the file; throws SfzParsingError. */
    void buildTargetTree();

    /** The table index of an opcode (exact and case-sensitive), -1 for any other name. */
    static int getOpcodeIndex (const juce::String& opcode);

    /** The opcode of a table index (an empty identifier outside the table). */
    static juce::Identifier getOpcodeName (int opcodeIndex);

    /** Copies the values of a header into the region. A value the region wrote itself is
        kept; one it took from a header applied earlier is replaced, so that of the control,
        global and group applied in this order the nearest header prevails.
    */
    static void applyParentValues (const juce::NamedValueSet& headerValues, Region& region);

    /** The target when it is a Global, else the first Global found below it in child order. */
    static juce::WeakReference<SfzOpcodeTarget> findFirstGlobal (SfzOpcodeTarget* target);

    /** Files larger than this read as empty: an SFZ file is text of a few megabytes at most. */
    static constexpr juce::int64 maxFileSize = 64 * 1024 * 1024;

private:
    /** The text of the file, or empty when it is no regular file or too large. */
    juce::String readFileText() const;

    void parseLine (const juce::String& line, bool isLastLine);
    void handleHeader (const juce::String& header, bool isLastLine);
    void storeOpcode (const juce::String& name, const juce::String& value);
    void setRoot (SfzOpcodeTarget* newTarget);

    juce::String getFileName (const SfzOpcodeTarget& region) const;

    [[noreturn]] void fail (const juce::String& message, bool withLine = true) const;

    /** Releases a target tree without recursing once per level, so that a file that nests
        headers deeply cannot exhaust the stack.
    */
    static void releaseTree (SfzOpcodeTarget::Ptr& top);

    template <typename T>
    static T* findNearest (SfzOpcodeTarget* start) noexcept
    {
        for (auto* t = start; t != nullptr; t = t->parent.get())
            if (auto* typed = dynamic_cast<T*> (t))
                return typed;

        return nullptr;
    }

    juce::File sfzFile;
    int lineNumber = 0;
    SfzOpcodeTarget::Ptr currentTarget;
    SfzOpcodeTarget::Ptr rootTarget;

    JUCE_DECLARE_NON_COPYABLE (SfzImporter)
};

} // namespace kobu
