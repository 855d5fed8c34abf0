#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace quillmere
{

//==============================================================================
/** The stand-alone application: JUCE's plug-in window around one instance, set up for an
    instrument.

    The processor declares a stereo input bus for the stand-alone wrapper. JUCE's own
    application opens that many device inputs, and since the instance then has inputs and
    outputs it mutes the inputs and shows "Audio input is muted to avoid feedback loop" above
    the editor. An instrument takes no audio, so its window is made with a channel
    configuration of no inputs and the instrument's two outputs: no input is opened, nothing is
    muted and no notice is shown. A product that takes audio (not an instrument) keeps JUCE's
    behaviour.

    Settings (the devices, the muted input, the last state) live in
    ~/.config/<product>.settings, as in JUCE's application.
*/
class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication();

    /** The window of the application, made as it makes it, over the given settings (not
        owned).
    */
    static std::unique_ptr<juce::StandaloneFilterWindow> createWindow (juce::PropertySet* settings);

    /** The channel configuration that the window holds its instance to: no inputs and two
        outputs for an instrument, none (the processor's own buses) otherwise.
    */
    static juce::Array<juce::StandalonePluginHolder::PluginInOuts> getChannelConfiguration();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override              { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace quillmere
