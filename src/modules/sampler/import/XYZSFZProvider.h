#pragma once

#include "modules/sampler/import/XYZSampleMapProvider.h"

namespace kobu
{

/**
    The multi-sample provider "SFZ": a buffer reference "{XYZ::SFZ}" followed by the absolute
    path of an SFZ file ("/..." or "~...") imports that file and fills the buffer's list from
    the imported map with the sample-map provider's builder. A relative path is refused.

    Each import has a loader of its own that reads the samples named by the file (full paths,
    or paths relative to the SFZ file's folder) with JUCE's basic formats. It becomes the
    provider's loader only when the whole file has been read: a file that does not parse, or
    whose samples cannot all be loaded, leaves the previous loader in place (the buffer then
    holds no set, and keeps the file's reference). The text
    of a parsing error ("Line 3: Invalid token!") goes to the console and stays readable
    through getLastError().

    Made with the main controller by its registry (SamplerSetup::registerMultiSampleProviders());
    editors hold it weakly. Any thread may parse.
*/
class XYZSFZProvider : public XYZSampleMapProvider
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XYZSFZProvider>;

    /** The display with the drop target beneath it (modules/sampler/ui). */
    class Editor;

    /** Reads the samples of one SFZ file. */
    class SFZFileLoader : public SampleLoader
    {
    public:
        /** A loader with JUCE's basic audio formats registered. */
        explicit SFZFileLoader (const juce::File& sfzFile);

        /** The file of the reference (resolved from the SFZ file's folder unless it is
            absolute), read whole with loadAbsoluteFile().
        */
        LoadResult loadFile (const juce::String& reference) override;

        /** The file of a reference that starts with "~" or "/"; the empty file otherwise. */
        juce::File parseFileReference (const juce::String& reference) const override;

        const juce::File& getSfzFile() const noexcept   { return sfzFile; }

    private:
        const juce::File sfzFile;
    };

    explicit XYZSFZProvider (MainController* mc);
    ~XYZSFZProvider() override;

    /** "SFZ". */
    static juce::Identifier getStaticId();

    juce::Identifier getId() const override             { return getStaticId(); }

    /** Imports the SFZ file of the reference and fills the list (see the class comment).
        Returns false for a reference without the prefix, a relative path or a file that does
        not parse; throws the error text of a sample that cannot be loaded.
    */
    bool parse (const juce::String& reference, XYZItemList& items) override;

    /** The text form of the last parsing error ("" after a successful parse). */
    juce::String getLastError() const;

    /** True for the text of an absolute SFZ path: one that starts with "~" or "/". */
    static bool isAbsolutePath (const juce::String& path) noexcept;

private:
    mutable juce::CriticalSection errorLock;
    juce::String lastError;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XYZSFZProvider)
    JUCE_DECLARE_NON_COPYABLE (XYZSFZProvider)
};

} // namespace kobu
