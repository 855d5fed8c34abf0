#include "resources/handlers/FrontendHandler.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PooledAudioFileDataProvider.h"
#include "update/PresetHandler.h"

#include <kobu_product_settings.h>

#include <set>

namespace kobu
{

namespace FrontendHandlerHelpers
{
    juce::File createFolderIfMissing (const juce::File& folder)
    {
        if (folder != juce::File() && ! folder.isDirectory())
            folder.createDirectory();

        return folder;
    }

    FrontendHandler::CompiledNetworks& getCompiledNetworks()
    {
        static FrontendHandler::CompiledNetworks functions;
        return functions;
    }
} // namespace FrontendHandlerHelpers

FrontendHandler::FrontendHandler (MainController* mc)
    : FileHandlerBase (mc)
{
    poolCollection = std::make_unique<PoolCollection> (mc, this);

    // The audio-file data objects that nodes of this instance own load through its pools.
    if (mc != nullptr)
    {
        if (auto* registry = mc->getMultiSampleRegistry())
            registry->setFileProviderFunction ([mc] { return new PooledAudioFileDataProvider (mc); });

        // Their multi-sample references load sample maps and SFZ files through the sampler.
        SamplerSetup::registerMultiSampleProviders (mc);
    }
}

FrontendHandler::~FrontendHandler()
{
    networks = {};
    presetData = {};
    text = {};
}

//==============================================================================
juce::File FrontendHandler::getSubDirectory (DirectoryType type) const
{
    switch (type)
    {
        case Samples:       return getSampleFolder();
        case UserPresets:   return getRootFolder().getChildFile ("User Presets");
        case AudioFiles:    return getAudioFilesFolder();
        default:            return {};
    }
}

juce::String FrontendHandler::getDefaultPresetText() const
{
    return KOBU_DEFAULT_USER_PRESET;
}

juce::ValueTree FrontendHandler::getEmbeddedNetwork (const juce::String& id)
{
    for (auto child : networks)
        if (child.getProperty ("ID").toString() == id)
            return child;

    const auto& compiled = FrontendHandlerHelpers::getCompiledNetworks();

    if (compiled.getInstalledIds == nullptr)
        return {};

    for (const auto& entryId : compiled.getInstalledIds())
    {
        if (entryId == id)
        {
            juce::ValueTree network ("Network");
            network.setProperty ("ID", id, nullptr);

            juce::ValueTree node ("Node");
            node.setProperty ("FactoryPath", "container.chain", nullptr);
            node.setProperty ("ID", id, nullptr);
            network.appendChild (node, nullptr);

            return network;
        }
    }

    return {};
}

FrontendHandler::NetworkFactoryCreator FrontendHandler::getProductNetworkFactoryCreator()
{
    const auto& compiled = FrontendHandlerHelpers::getCompiledNetworks();
    return compiled.getProductCreator != nullptr ? compiled.getProductCreator() : NetworkFactoryCreator();
}

void FrontendHandler::setNetworkFactoryCreator (NetworkFactoryCreator creator)
{
    if (const auto& compiled = FrontendHandlerHelpers::getCompiledNetworks(); compiled.setCreator != nullptr)
        compiled.setCreator (std::move (creator));
}

bool FrontendHandler::installCompiledNetworks (const CompiledNetworks& functions) noexcept
{
    FrontendHandlerHelpers::getCompiledNetworks() = functions;
    return true;
}

//==============================================================================
juce::File FrontendHandler::getApplicationSupportDirectory()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_MAC
    return folder.getChildFile ("Application Support");
   #else
    return folder;
   #endif
}

juce::File FrontendHandler::getAppDataDirectory()
{
    auto folder = getApplicationSupportDirectory().getChildFile (juce::String (KOBU_COMPANY_NAME) + "/" + KOBU_PRODUCT_NAME);

    return FrontendHandlerHelpers::createFolderIfMissing (folder);
}

juce::File FrontendHandler::getAudioFilesFolder()
{
    return FrontendHandlerHelpers::createFolderIfMissing (getAppDataDirectory().getChildFile ("AudioFiles"));
}

juce::File FrontendHandler::getUserPresetDirectory()
{
    auto folder = getAppDataDirectory().getChildFile ("User Presets");
    auto link = folder.getChildFile (linkFileName);

    if (link.existsAsFile())
    {
        auto target = getLinkTarget (link.loadFileAsString());

        if (target.isDirectory())
            return target;
    }

    return folder;
}

juce::File FrontendHandler::getDefaultSampleFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
               .getChildFile (KOBU_COMPANY_NAME)
               .getChildFile (KOBU_PRODUCT_NAME)
               .getChildFile ("Samples");
}

namespace FrontendHandlerHelpers
{
    /** The sample folder held by the ScopedSampleFolders of this thread. */
    struct HeldSampleFolder
    {
        int depth = 0;
        bool found = false;
        juce::File folder;
    };

    HeldSampleFolder& getHeldSampleFolder()
    {
        thread_local HeldSampleFolder held;
        return held;
    }

    juce::File readSampleFolder();
} // namespace FrontendHandlerHelpers

FrontendHandler::ScopedSampleFolder::ScopedSampleFolder()
{
    ++FrontendHandlerHelpers::getHeldSampleFolder().depth;
}

FrontendHandler::ScopedSampleFolder::~ScopedSampleFolder()
{
    auto& held = FrontendHandlerHelpers::getHeldSampleFolder();

    if (--held.depth == 0)
    {
        held.found = false;
        held.folder = juce::File();
    }
}

juce::File FrontendHandler::getSampleFolder()
{
    auto& held = FrontendHandlerHelpers::getHeldSampleFolder();

    if (held.depth == 0)
        return FrontendHandlerHelpers::readSampleFolder();

    if (! held.found)
    {
        held.folder = FrontendHandlerHelpers::readSampleFolder();
        held.found = true;
    }

    return held.folder;
}

juce::File FrontendHandlerHelpers::readSampleFolder()
{
    auto link = FrontendHandler::getAppDataDirectory().getChildFile (FrontendHandler::linkFileName);

    if (! link.exists())
    {
        auto folder = FrontendHandler::getDefaultSampleFolder();
        FrontendHandler::setSampleFolder (folder);
        return folder;
    }

    // A redirect file that names no absolute path names no folder.
    auto folder = FrontendHandler::getLinkTarget (link.loadFileAsString());
    return createFolderIfMissing (folder);
}

void FrontendHandler::setSampleFolder (const juce::File& newFolder)
{
    // A scope on this thread reads the new folder at its next question.
    FrontendHandlerHelpers::getHeldSampleFolder().found = false;

    getAppDataDirectory().getChildFile (linkFileName).replaceWithText (newFolder.getFullPathName());
}

//==============================================================================
namespace SampleCheck
{
    /** The check of one sample map; see checkAllSampleReferences(). */
    struct MapCheck
    {
        MainController* mc;
        const juce::File& folder;
        const std::set<juce::String>& allFiles;

        bool missing = false;
        juce::String missingText;

        /** False when the sample is missing, which ends the map's check. */
        bool checkFileName (const juce::String& fileName, bool warnAboutAbsolutePaths)
        {
            PoolHelpers::Reference ref (mc, fileName, FileHandlerBase::Samples);

            if (ref.getMode() == PoolHelpers::Reference::AbsoluteFile)
            {
                if (warnAboutAbsolutePaths)
                    PresetHandler::showMessageWindow ("Absolute File path detected",
                                                      "The sample " + ref.getReferenceString()
                                                        + " is a absolute path which will not be resolved when using the library on another system",
                                                      PresetHandler::Error);

                return markMissing (ref.getReferenceString());
            }

            // A name that resolves to no file is as missing as a file that is not there.
            if (ref.getFile() == juce::File())
                return markMissing (ref.getReferenceString().isNotEmpty() ? ref.getReferenceString() : fileName);

            if (allFiles.count (ref.getFile().getFullPathName().toLowerCase()) > 0)
                return true;

            return markMissing (ref.getFile().getFullPathName());
        }

        bool markMissing (const juce::String& t)
        {
            missing = true;
            missingText = t;
            return false;
        }

        void check (const juce::ValueTree& map)
        {
            // Only "sample" children are samples: a "Layers" child beside them holds the
            // group manager's layers, which name no file.
            static const juce::Identifier sampleType ("sample");
            juce::Array<juce::ValueTree> samples;

            for (const auto& child : map)
                if (child.hasType (sampleType))
                    samples.add (child);

            if (samples.isEmpty())
                return;

            if (! folder.isDirectory())
            {
                markMissing ("Sample Root folder does not exist");
                return;
            }

            const int saveMode = (int) map.getProperty ("SaveMode");
            const int numMics = map.getProperty ("MicPositions").toString().retainCharacters (";").length();
            const auto mapId = map.getProperty ("ID").toString().replaceCharacter ('/', '_');

            // A map that names no microphone plays one, as the loader reads it: its monolith
            // has a first channel file, its samples a file name of their own.
            if (saveMode == 2)
            {
                for (int k = 1; k <= juce::jmax (1, numMics); ++k)
                {
                    auto f = FileHandlerBase::getChildFileSafely (folder, mapId + ".ch" + juce::String (k));

                    if (! f.existsAsFile())
                    {
                        markMissing (f != juce::File() ? f.getFullPathName() : mapId + ".ch" + juce::String (k));
                        return;
                    }
                }
            }
            else if (numMics == 1)
            {
                for (const auto& sample : samples)
                    if (! checkFileName (sample.getProperty (SamplePropertyIds::FileName).toString(), false))
                        return;
            }
            else
            {
                for (const auto& sample : samples)
                {
                    if (numMics == 0 && sample.getNumChildren() == 0)
                    {
                        if (! checkFileName (sample.getProperty (SamplePropertyIds::FileName).toString(), false))
                            return;

                        continue;
                    }

                    for (const auto& mic : sample)
                        if (! checkFileName (mic.getProperty (SamplePropertyIds::FileName).toString(), true))
                            return;
                }
            }
        }
    };
} // namespace SampleCheck

void FrontendHandler::checkAllSampleReferences()
{
    const auto folder = getSampleFolder();

    std::set<juce::String> allFiles;

    if (folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            allFiles.insert (f.getFullPathName().toLowerCase());

    auto& pool = getPoolCollection()->getSampleMapPool();
    pool.loadAllEmbeddedItems();

    int numCompleteMaps = 0;
    bool anyMapIncomplete = false;
    juce::String lastMissing;

    for (int i = 0; i < pool.getNumLoadedFiles(); ++i)
    {
        auto handle = pool.getWeakReferenceToItem (pool.getReference (i));
        auto* entry = handle.getEntry();

        if (entry == nullptr)
            continue;

        SampleCheck::MapCheck mapCheck { getMainController(), folder, allFiles };
        mapCheck.check (entry->data);

        if (mapCheck.missing)
        {
            anyMapIncomplete = true;
            lastMissing = mapCheck.missingText;
        }
        else
        {
            ++numCompleteMaps;
        }
    }

    const bool found = numCompleteMaps > 0 || ! anyMapIncomplete;
    samplesFound.store (found);

    if (! found)
    {
        if (auto* overlay = dynamic_cast<OverlayMessageBroadcaster*> (getMainController()))
            overlay->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound,
                                         "The sample " + lastMissing + " was not found.");
    }
}

void FrontendHandler::applySamplesFoundState()
{
    auto* mc = getMainController();
    const bool found = samplesFound.load();

    if (mc == nullptr)
        return;

    mc->setHostProcessingSuspended (! found);

    if (found)
        mc->getSampleManager().preloadEverything();
}

} // namespace kobu
