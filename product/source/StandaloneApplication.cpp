/*
 * Runs the stand-alone application: the constructor sets where the settings are stored,
 * initialise() opens the window over them, and shutdown() closes it and writes them to disk. The
 * window borrows the settings from properties, so it has to go first. A quit request saves the
 * plug-in's state and is repeated while a dialog is open.
 */
#include "StandaloneApplication.h"

namespace quillmere
{

StandaloneApplication::StandaloneApplication()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif
    properties.setStorageParameters (options);
}

juce::Array<juce::StandalonePluginHolder::PluginInOuts> StandaloneApplication::getChannelConfiguration()
{
   #if JucePlugin_IsSynth && ! JucePlugin_IsMidiEffect
    // The instrument's output is its one stereo bus.
    return { juce::StandalonePluginHolder::PluginInOuts { 0, 2 } };
   #else
    return {};
   #endif
}

std::unique_ptr<juce::StandaloneFilterWindow> StandaloneApplication::createWindow (juce::PropertySet* settings)
{
    return std::make_unique<juce::StandaloneFilterWindow> (juce::String (JucePlugin_Name),
                                                           juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                           settings, false, juce::String(), nullptr, getChannelConfiguration());
}

const juce::String StandaloneApplication::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String StandaloneApplication::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApplication::initialise (const juce::String&)
{
    window = createWindow (properties.getUserSettings());
    window->setVisible (true);
}

void StandaloneApplication::shutdown()
{
    // The window writes its last values, such as its position, into the settings as it closes, so
    // saving before this would lose them.
    window = nullptr;
    properties.saveIfNeeded();
}

void StandaloneApplication::systemRequestedQuit()
{
    // There is no window before initialise() or after shutdown(), and then no state to save.
    if (window != nullptr)
        window->pluginHolder->savePluginState();

    // A dialog that is open goes first; the quit is asked again once it has gone.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // The delay lets the message loop close the cancelled dialogs. The callback looks the
        // application up again, as it may have ended meanwhile; a request that finds no dialog
        // goes on to quit().
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        return;
    }

    quit();
}

} // namespace quillmere

#if JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
// The stand-alone wrapper starts the application that this returns.
juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new quillmere::StandaloneApplication();
}
#endif
