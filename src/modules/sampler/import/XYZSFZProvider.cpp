/*
 * Resolves the absolute path behind the wildcard to an SFZ file, converts the file into a sample
 * map and lets the base class's buildEntries() load its samples. Each parse() creates a loader
 * tied to that one file, because relative sample names depend on its folder. List and loader are
 * handed over only once all samples are loaded; a sample failure is thrown past parse() and
 * changes neither.
 */
#include "modules/sampler/import/XYZSFZProvider.h"

#include "frontend/controller/MainController.h"
#include "modules/sampler/import/SfzImporter.h"

namespace kobu
{

XYZSFZProvider::SFZFileLoader::SFZFileLoader (const juce::File& file)
    : sfzFile (file)
{
    formatManager.registerBasicFormats();
}

juce::File XYZSFZProvider::SFZFileLoader::parseFileReference (const juce::String& reference) const
{
    return isAbsolutePath (reference) ? juce::File (reference) : juce::File();
}

MultiChannelAudioBuffer::LoadResult XYZSFZProvider::SFZFileLoader::loadFile (const juce::String& reference)
{
    // "a.wav" beside "/lib/piano.sfz" becomes "/lib/a.wav"; getChildFile() returns an absolute
    // path unchanged.
    return loadAbsoluteFile (sfzFile.getParentDirectory().getChildFile (reference), reference);
}

//==============================================================================
XYZSFZProvider::XYZSFZProvider (MainController* mc)
    : XYZSampleMapProvider (mc)
{
}

XYZSFZProvider::~XYZSFZProvider()
{
    masterReference.clear();
}

juce::Identifier XYZSFZProvider::getStaticId()
{
    static const juce::Identifier id ("SFZ");
    return id;
}

bool XYZSFZProvider::isAbsolutePath (const juce::String& path) noexcept
{
    return path.startsWithChar ('~') || path.startsWithChar ('/');
}

juce::String XYZSFZProvider::getLastError() const
{
    const juce::ScopedLock sl (errorLock);
    return lastError;
}

bool XYZSFZProvider::parse (const juce::String& reference, XYZItemList& items)
{
    const auto wildcard = getWildcard();

    if (! reference.contains (wildcard))
        return false;

    // Text before the wildcard is dropped as well: "{XYZ::SFZ}/lib/piano.sfz" gives
    // "/lib/piano.sfz".
    const auto path = reference.fromFirstOccurrenceOf (wildcard, false, false);

    if (! isAbsolutePath (path))
        return false;

    const juce::File file (path);
    SampleLoader::Ptr loader (new SFZFileLoader (file));

    juce::ValueTree map;

    try
    {
        map = SfzImporter (file).createSampleMap();
    }
    catch (const SfzImporter::SfzParsingError& e)
    {
        const auto text = e.toString();

        {
            // The lock covers just the assignment, so it is not held while the console is called.
            const juce::ScopedLock sl (errorLock);
            lastError = text;
        }

        if (auto* mc = getMainController())
            mc->getConsoleHandler().addConsoleMessage (file.getFileName() + ": " + text, CodeHandler::Error, nullptr);

        return false;
    }

    XYZItemList newItems;
    buildEntries (map, newItems, *loader);

    items.addArray (newItems);
    setDataProvider (loader.get());

    const juce::ScopedLock sl (errorLock);
    lastError = {};
    return true;
}

} // namespace kobu
