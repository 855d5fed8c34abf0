#pragma once

// The built plug-ins hosted in the test's own process as a DAW or the validator hosts them:
// found and made through JUCE's AudioPluginFormatManager, called on the host's message
// thread, with a second thread as the host's audio thread (the command-line host's
// LiveRenderThread). Nothing of the plug-in's engine is called here but through the formats.

#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/SourceTree.h"

#include "LiveRenderThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace quillmere::test
{

/** The two formats the plug-in ships in on Linux. */
enum class HostedFormat
{
    vst3,
    lv2
};

inline const char* getFormatName (HostedFormat format)
{
    return format == HostedFormat::vst3 ? "VST3" : "LV2";
}

inline void PrintTo (HostedFormat format, std::ostream* os)
{
    *os << getFormatName (format);
}

/** A host with JUCE's plug-in formats (VST3 and LV2), which knows the built plug-in as a
    host's scan finds it: the VST3 by its bundle, the LV2 by its URI, in the user's LV2 folder.

    The LV2 bundle is linked into ~/.lv2 (the test process's own home) before the formats are
    made: JUCE's LV2 hosting reads the LV2 folders once, when it starts. The demo sample set is
    installed there too, as a user's installation has it.
*/
class PluginHost
{
public:
    PluginHost()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto link = home.getChildFile (".lv2").getChildFile ("Quillmere.lv2");

        EXPECT_TRUE (link.getParentDirectory().createDirectory());
        EXPECT_TRUE (link.exists() || juce::File (QUILLMERE_LV2_BUNDLE).createSymbolicLink (link, false));
        EXPECT_TRUE (installDemoSet (home));

        formats.addDefaultFormats();
    }

    /** A new instance of the format's plug-in, or null with a test failure. */
    std::unique_ptr<juce::AudioPluginInstance> create (HostedFormat format, double sampleRate = 48000.0, int blockSize = 512)
    {
        const juce::String identifier = format == HostedFormat::vst3 ? QUILLMERE_VST3_BUNDLE : QUILLMERE_LV2_URI;
        juce::OwnedArray<juce::PluginDescription> types;

        for (auto* f : formats.getFormats())
            if (f->getName() == getFormatName (format) && f->fileMightContainThisPluginType (identifier))
                f->findAllTypesForFile (types, identifier);

        if (types.isEmpty())
        {
            ADD_FAILURE() << "no " << getFormatName (format) << " plug-in found for " << identifier;
            return {};
        }

        juce::String error;
        auto instance = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);

        if (instance == nullptr)
            ADD_FAILURE() << "the " << getFormatName (format) << " plug-in could not be made: " << error;

        return instance;
    }

    juce::AudioPluginFormatManager formats;
};

/** An instance prepared to play, as a host prepares it before its audio runs. */
inline void prepareToPlay (juce::AudioPluginInstance& plugin, double sampleRate = 48000.0, int blockSize = 512)
{
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

/** The host's parameters of the plug-in's own, 55 of them: the VST3 wrapper's bypass switch
    and the parameters it adds for MIDI controllers ("MIDI CC 0|7") are left out.
*/
inline juce::Array<juce::AudioProcessorParameter*> getPluginParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> list;

    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter() && ! p->getName (64).startsWith ("MIDI CC "))
            list.add (p);

    return list;
}

/** The plug-in's own parameter of that name, or null with a test failure. */
inline juce::AudioProcessorParameter* findPluginParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : getPluginParameters (plugin))
        if (p->getName (64) == name)
            return p;

    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

} // namespace quillmere::test
