#pragma once

#include "resources/handlers/FileHandlerBase.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vantra::dll { class FactoryBase; }

namespace kobu
{

/**
    The file handler of the product itself: where the product keeps its files on this machine
    and which node networks it stores or has compiled in.

    The folders follow the product's build settings (company and product name):
    - the application data folder: the user's application data folder, then company, then
      product (created when missing);
    - "User Presets" and "AudioFiles" inside it;
    - the sample folder, recorded by the "LinkOSX" redirect file of the application data
      folder; on first use it is the user's music folder, then company, product and "Samples".

    The sample check (checkAllSampleReferences()) verifies that the samples of the product's
    sample maps are in the sample folder; while they are missing, audio processing is
    suspended (applySamplesFoundState()) and the overlay tells the user.

    One handler per plug-in instance; the main controller's sample manager owns it.
*/
class FrontendHandler : public FileHandlerBase
{
public:
    explicit FrontendHandler (MainController* mc);
    ~FrontendHandler() override;

    //==============================================================================
    /** Samples: the sample folder; UserPresets: "User Presets" in the application data folder;
        AudioFiles: the audio-files folder; any other type: an empty file.
    */
    juce::File getSubDirectory (DirectoryType type) const override;

    /** The stored network with the id, else a new chain network when a compiled network has
        that id, else an empty tree.
    */
    juce::ValueTree getEmbeddedNetwork (const juce::String& id) override;

    juce::File getRootFolder() const override               { return getAppDataDirectory(); }

    /** The product's default user preset (a build setting). */
    juce::String getDefaultPresetText() const override;

    //==============================================================================
    /** The folder that holds the application data folders of all products: the user's
        application data folder, and on macOS its "Application Support" child (on Linux the
        user's application data folder, ~/.config, has no such level).
    */
    static juce::File getApplicationSupportDirectory();

    /** The application data folder of the product, created when missing: the folder of the
        product's name inside the folder of its company's name inside
        getApplicationSupportDirectory().
    */
    static juce::File getAppDataDirectory();

    /** The folder of "{AUDIO_FILES}" references, created when missing. */
    static juce::File getAudioFilesFolder();

    /** The user-preset folder: "User Presets" in the application data folder, or the folder
        that its redirect file names when that exists. Creates nothing.
    */
    static juce::File getUserPresetDirectory();

    /** The sample folder. The first call (no redirect file yet) records the default folder
        without creating it; later calls create the recorded folder when it is missing.
    */
    static juce::File getSampleFolder();

    /** Records the folder as the sample folder. */
    static void setSampleFolder (const juce::File& newFolder);

    /** While one lives, getSampleFolder() on its thread answers with the folder that its first
        call in the scope found, instead of reading the redirect file again: a sample map
        resolves all of its samples against one folder. Scopes nest (the outermost one keeps
        the folder); other threads and calls after the scope read the file as usual.
    */
    class ScopedSampleFolder
    {
    public:
        ScopedSampleFolder();
        ~ScopedSampleFolder();

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedSampleFolder)
    };

    /** The default sample folder: music folder, company, product, "Samples". */
    static juce::File getDefaultSampleFolder();

    //==============================================================================
    /** Checks that the samples of the sample maps are present; sets samplesFound and, when
        no map is complete, sends the "samples not found" overlay.
    */
    void checkAllSampleReferences();

    /** Resumes processing (and preloads) when the samples were found, else suspends it. */
    void applySamplesFoundState();

    bool areSamplesFound() const noexcept                   { return samplesFound.load(); }
    void setSamplesFound (bool found) noexcept               { samplesFound.store (found); }

    //==============================================================================
    /** The "Networks" tree of the product's embedded data, assigned once at start-up. */
    void setNetworks (const juce::ValueTree& networksTree)  { networks = networksTree; }
    const juce::ValueTree& getNetworks() const noexcept      { return networks; }

    void setPresetData (const juce::ValueTree& v)           { presetData = v; }
    const juce::ValueTree& getPresetData() const noexcept    { return presetData; }

    //==============================================================================
    /** Makes a new factory of the product's compiled networks (the caller owns it). */
    using NetworkFactoryCreator = std::function<std::unique_ptr<vantra::dll::FactoryBase>()>;

    /** Installs the creator of the compiled-network factory (project::setNetworkFactoryCreator():
        the factory that the network slots made from then on take, and that getEmbeddedNetwork()
        looks in). The product's own (getProductNetworkFactoryCreator()) is installed from the
        start; without one, no compiled network is known.
    */
    static void setNetworkFactoryCreator (NetworkFactoryCreator creator);

    /** The creator of the product's factory of compiled networks. */
    static NetworkFactoryCreator getProductNetworkFactoryCreator();

    /** How the handler reaches the compiled networks, which are built in a folder above this
        one: that folder installs these functions when the program starts (networks/compiled/
        Factory.cpp, kept in every program by src/CMakeLists.txt). Without them no compiled
        network is known and installing a creator does nothing.
    */
    struct CompiledNetworks
    {
        /** Installs the creator of the factory that the network slots take. */
        void (*setCreator) (NetworkFactoryCreator creator) = nullptr;

        /** The creator of the product's own factory. */
        NetworkFactoryCreator (*getProductCreator)() = nullptr;

        /** The entry ids of a new factory from the installed creator (none without one). */
        juce::StringArray (*getInstalledIds)() = nullptr;
    };

    /** Installs the functions; returns true, so that a source file can install them by
        initialising a global.
    */
    static bool installCompiledNetworks (const CompiledNetworks& functions) noexcept;

private:
    juce::ValueTree networks;
    std::atomic<bool> samplesFound { true };
    juce::ValueTree presetData;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE (FrontendHandler)
};

//==============================================================================
/** The sampler's part in setting up an instance and its interface. It is defined beside the
    sampler (modules/sampler/import/XYZSampleMapProvider.cpp and
    modules/sampler/ui/SamplerInterfaceCreators.cpp), so that the front end sets it up without
    including the sampler.
*/
namespace SamplerSetup
{
    /** Registers the multi-sample providers "SampleMap" and "SFZ" with the main controller's
        registry, bound to that controller.
    */
    void registerMultiSampleProviders (MainController* mc);

    /** Installs the editors of the sampler's multi-sample providers and the "SampleMapBrowser"
        panel with the interface's factories. Message thread; later calls do nothing.
    */
    void installInterfaceCreators();
}

} // namespace kobu
