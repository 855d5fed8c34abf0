#pragma once

// The built VST3 plug-in hosted through VST3's own interfaces, as a DAW runs it: the module
// loaded and entered, the audio component and its edit controller made from the factory,
// initialised with the host's context and connected, the buses activated, the processing set
// up and switched on, blocks processed with note events, and everything switched off, taken
// apart and released in the order hosts do, the module exited and closed last. Nothing of
// JUCE's hosting is used, so that what the plug-in does when a host deletes it is seen as it is.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace quillmere::test
{

// The interfaces have no virtual destructors: the plug-in never deletes what the host gives it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace vst3Host
{
    namespace Vst = Steinberg::Vst;
    using Steinberg::int32;
    using Steinberg::tresult;
    using Steinberg::uint32;

    inline bool sameId (const Steinberg::TUID a, const Steinberg::TUID b)   { return std::memcmp (a, b, sizeof (Steinberg::TUID)) == 0; }

    /** An object of the host that answers for its own interface only and is never counted
        (it lives as long as the host's use of it).
    */
    template <typename Interface>
    struct HostObject : public Interface
    {
        explicit HostObject (const Steinberg::TUID& ownId) : id (ownId) {}

        tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
        {
            if (sameId (iid, Steinberg::FUnknown_iid) || sameId (iid, id))
            {
                *object = this;
                return Steinberg::kResultOk;
            }

            *object = nullptr;
            return Steinberg::kNoInterface;
        }

        uint32 PLUGIN_API addRef() override     { return 1; }
        uint32 PLUGIN_API release() override    { return 1; }

    private:
        const Steinberg::TUID& id;
    };

    /** The host's context: its name, and no objects of its own to make. */
    struct HostApplication final : public HostObject<Vst::IHostApplication>
    {
        HostApplication() : HostObject (Vst::IHostApplication_iid) {}

        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const char text[] = "quillmere tests";

            for (size_t i = 0; i < sizeof (text); ++i)
                name[i] = (Vst::TChar) text[i];

            return Steinberg::kResultOk;
        }

        tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override
        {
            *object = nullptr;
            return Steinberg::kResultFalse;
        }
    };

    /** The events of one block, as a host hands them to the processor. */
    struct EventList final : public HostObject<Vst::IEventList>
    {
        EventList() : HostObject (Vst::IEventList_iid) {}

        int32 PLUGIN_API getEventCount() override                       { return (int32) events.size(); }

        tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
        {
            if (index < 0 || index >= (int32) events.size())
                return Steinberg::kResultFalse;

            e = events[(size_t) index];
            return Steinberg::kResultOk;
        }

        tresult PLUGIN_API addEvent (Vst::Event& e) override            { events.push_back (e); return Steinberg::kResultOk; }

        std::vector<Vst::Event> events;
    };
} // namespace vst3Host

#pragma GCC diagnostic pop

/** A loaded VST3 module: opened and entered when made, its factory released, exited and closed
    when deleted, as a host opens one module for the instances it makes of it.
*/
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& library)
    {
        handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return;
        }

        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        auto enter = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

        if (enter == nullptr || getFactory == nullptr || ! enter (handle))
        {
            ADD_FAILURE() << "the module could not be entered";
            return;
        }

        entered = true;
        factory = getFactory();

        if (factory == nullptr)
            ADD_FAILURE() << "the module gives no factory";
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
        {
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            {
                EXPECT_TRUE (exit());
            }
        }

        if (handle != nullptr)
            dlclose (handle);
    }

    Steinberg::IPluginFactory* getFactory() const noexcept     { return factory; }

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Vst3Module)
};

/** One instance of the module's audio component with its edit controller, run block by block on
    the calling thread.
*/
class Vst3DirectHost
{
public:
    Vst3DirectHost (Vst3Module& module, double rate = 48000.0, int blockSize = 512)
        : numSamples (blockSize)
    {
        namespace Vst = Steinberg::Vst;
        auto* factory = module.getFactory();

        if (factory == nullptr)
            return;

        // The audio component's class, then its controller's.
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;

            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::string (info.category) == kVstAudioEffectClass)
            {
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
                break;
            }
        }

        if (component == nullptr || component->initialize (&host) != Steinberg::kResultOk)
        {
            ADD_FAILURE() << "the audio component could not be made";
            return;
        }

        Steinberg::TUID controllerId {};

        if (component->getControllerClassId (controllerId) == Steinberg::kResultOk)
        {
            factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));

            if (controller != nullptr && controller->initialize (&host) != Steinberg::kResultOk)
                ADD_FAILURE() << "the edit controller could not be initialised";
        }
        else
        {
            component->queryInterface (Vst::IEditController_iid, reinterpret_cast<void**> (&controller));
        }

        if (controller == nullptr)
        {
            ADD_FAILURE() << "the plug-in gives no edit controller";
            return;
        }

        // The two halves learn of each other, as a host connects them.
        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentConnection));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerConnection));

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }

        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));

        if (processor == nullptr)
        {
            ADD_FAILURE() << "the component has no audio processor";
            return;
        }

        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (nullptr, 0, &stereo, 1);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        if (component->getBusCount (Vst::kEvent, Vst::kInput) > 0)
            component->activateBus (Vst::kEvent, Vst::kInput, 0, true);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, rate };

        if (processor->setupProcessing (setup) != Steinberg::kResultOk)
            ADD_FAILURE() << "the processing could not be set up";

        component->setActive (true);
        processor->setProcessing (true);

        audio.assign (2, std::vector<float> ((size_t) numSamples, 0.0f));
        valid = true;
    }

    ~Vst3DirectHost()
    {
        namespace Vst = Steinberg::Vst;

        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        if (componentConnection != nullptr)
            componentConnection->release();

        if (controllerConnection != nullptr)
            controllerConnection->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool isValid() const noexcept                       { return valid; }

    /** A note-on (or, with velocity 0, a note-off) at the start of the next block. */
    void sendNote (int pitch, float velocity)
    {
        Steinberg::Vst::Event e {};
        e.busIndex = 0;
        e.sampleOffset = 0;

        if (velocity > 0.0f)
        {
            e.type = Steinberg::Vst::Event::kNoteOnEvent;
            e.noteOn = { 0, (Steinberg::int16) pitch, 0.0f, velocity, 0, -1 };
        }
        else
        {
            e.type = Steinberg::Vst::Event::kNoteOffEvent;
            e.noteOff = { 0, (Steinberg::int16) pitch, 0.0f, -1, 0.0f };
        }

        events.events.push_back (e);
    }

    /** Processes one block with the events given since the last one. */
    void run()
    {
        if (! valid)
            return;

        float* channels[] = { audio[0].data(), audio[1].data() };
        Steinberg::Vst::AudioBusBuffers output {};
        output.numChannels = 2;
        output.channelBuffers32 = channels;

        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputEvents = &events;

        processor->process (data);
        events.events.clear();
    }

    /** The audio that the last block wrote into the first output channel. */
    const std::vector<float>& getLeftOutput() const noexcept   { return audio[0]; }

private:
    const int numSamples;
    vst3Host::HostApplication host;
    vst3Host::EventList events;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    bool valid = false;

    std::vector<std::vector<float>> audio;

    JUCE_DECLARE_NON_COPYABLE (Vst3DirectHost)
};

} // namespace quillmere::test
