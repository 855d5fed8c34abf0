#pragma once

// The built LV2 plug-in hosted through LV2's own C interface, as lilv's hosts (jalv, Ardour)
// run it: its library loaded, the instance made with the features it requires, its ports
// connected, and messages (patch:Get, patch:Set) written into its control input and read from
// its control output around each run. JUCE's LV2 hosting sends no patch:Get, so what a host
// learns by asking is only seen this way.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::test
{

/** One instance of an LV2 plug-in, run block by block on the calling thread. */
class Lv2DirectHost
{
public:
    /** What one run sent back: the patch:Set messages in their order. */
    struct Output
    {
        std::vector<std::pair<std::string, float>> sets;

        /** The value of each property that was set, the last one where it came twice. */
        std::map<std::string, float> getValues() const
        {
            std::map<std::string, float> values;

            for (auto& [property, value] : sets)
                values[property] = value;

            return values;
        }
    };

    /** A saved state: the properties that the plug-in stored, by key. */
    struct State
    {
        struct Property
        {
            std::vector<char> bytes;
            LV2_URID type = 0;
            uint32_t flags = 0;
        };

        std::map<LV2_URID, Property> properties;
    };

    Lv2DirectHost (const juce::File& bundle, const char* pluginUri, double rate = 48000.0, int blockSize = 512)
        : sampleRate (rate), numSamples (blockSize)
    {
        const auto libraries = bundle.findChildFiles (juce::File::findFiles, false, "*.so");

        if (libraries.isEmpty())
        {
            ADD_FAILURE() << "no library in " << bundle.getFullPathName();
            return;
        }

        library = dlopen (libraries.getFirst().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return;
        }

        using Entry = const LV2_Descriptor* (*) (uint32_t);
        auto entry = reinterpret_cast<Entry> (dlsym (library, "lv2_descriptor"));

        for (uint32_t i = 0; entry != nullptr && entry (i) != nullptr; ++i)
            if (juce::String (entry (i)->URI) == pluginUri)
                descriptor = entry (i);

        if (descriptor == nullptr)
        {
            ADD_FAILURE() << "the library describes no plug-in " << pluginUri;
            return;
        }

        mapFeatureData = { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2DirectHost*> (h)->map (uri); } };
        unmapFeatureData = { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<Lv2DirectHost*> (h)->unmapText (urid); } };

        maxBlockLength = blockSize;
        sequenceSize = (int32_t) atomCapacity;
        options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &minBlockLength },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), map (LV2_ATOM__Int), &sequenceSize },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

        featureList = { { LV2_URID__map, &mapFeatureData },
                        { LV2_URID__unmap, &unmapFeatureData },
                        { LV2_OPTIONS__options, options.data() },
                        { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

        for (auto& f : featureList)
            features.push_back (&f);

        features.push_back (nullptr);

        const auto bundlePath = bundle.getFullPathName() + "/";
        handle = descriptor->instantiate (descriptor, sampleRate, bundlePath.toRawUTF8(), features.data());

        if (handle == nullptr)
        {
            ADD_FAILURE() << "the plug-in could not be instantiated";
            return;
        }

        audio.assign (2, std::vector<float> ((size_t) numSamples, 0.0f));
        input.resize (atomCapacity / sizeof (uint64_t));
        output.resize (atomCapacity / sizeof (uint64_t));

        // Ports as the bundle's Turtle numbers them: two audio outputs, the control input and
        // output, the latency, the free-wheeling and the enabled switch.
        descriptor->connect_port (handle, 0, audio[0].data());
        descriptor->connect_port (handle, 1, audio[1].data());
        descriptor->connect_port (handle, 2, input.data());
        descriptor->connect_port (handle, 3, output.data());
        descriptor->connect_port (handle, 4, &latency);
        descriptor->connect_port (handle, 5, &freeWheeling);
        descriptor->connect_port (handle, 6, &enabled);

        if (descriptor->activate != nullptr)
            descriptor->activate (handle);

        lv2_atom_forge_init (&forge, &mapFeatureData);
    }

    ~Lv2DirectHost()
    {
        if (handle != nullptr)
        {
            if (descriptor->deactivate != nullptr)
                descriptor->deactivate (handle);

            descriptor->cleanup (handle);
        }

        // The library stays loaded (it is linked so that it does).
        if (library != nullptr)
            dlclose (library);
    }

    bool isValid() const noexcept                       { return handle != nullptr; }

    LV2_URID map (const std::string& uri)
    {
        const std::scoped_lock lock (mapLock);
        const auto it = uris.find (uri);

        if (it != uris.end())
            return it->second;

        names.push_back (uri);
        return uris[uri] = (LV2_URID) names.size();
    }

    std::string unmap (LV2_URID urid)
    {
        const std::scoped_lock lock (mapLock);
        return urid > 0 && urid <= names.size() ? names[urid - 1] : std::string();
    }

    /** A host's request for every value (no property), or for one. */
    void askForValues (const std::optional<std::string>& property = {})
    {
        pending.push_back ([this, property]
        {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Get));

            if (property.has_value())
            {
                lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, map (*property));
            }

            lv2_atom_forge_pop (&forge, &frame);
        });
    }

    /** A host's setting of a parameter. */
    void setValue (const std::string& property, float value)
    {
        pending.push_back ([this, property, value]
        {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, map (property));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &frame);
        });
    }

    /** A MIDI message at the start of the next block, as a host's track sends it. */
    void sendMidi (std::vector<uint8_t> bytes)
    {
        pending.push_back ([this, bytes]
        {
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_atom (&forge, (uint32_t) bytes.size(), map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, bytes.data(), (uint32_t) bytes.size());
        });
    }

    /** The audio that the last run wrote into the first output channel. */
    const std::vector<float>& getLeftOutput() const noexcept   { return audio[0]; }

    /** Runs one block with the messages given since the last one. */
    Output run()
    {
        Output result;

        if (handle == nullptr)
            return result;

        // The input: a sequence of the waiting messages, in frames.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), atomCapacity);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

        for (auto& write : pending)
            write();

        pending.clear();
        lv2_atom_forge_pop (&forge, &sequenceFrame);

        // The output: the room the plug-in may fill.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
        out->atom.type = map (LV2_ATOM__Chunk);

        descriptor->run (handle, (uint32_t) numSamples);

        if (out->atom.type != map (LV2_ATOM__Sequence))
            return result;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != map (LV2_ATOM__Object))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

            if (property != nullptr && property->type == map (LV2_ATOM__URID)
                && value != nullptr && value->type == map (LV2_ATOM__Float))
                result.sets.emplace_back (unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body),
                                          reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }

        return result;
    }

    /** The plug-in's state, saved through its state interface as a host saves a project. */
    std::optional<State> save()
    {
        const auto* interface = getStateInterface();

        if (interface == nullptr)
            return {};

        State state;
        const auto status = interface->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
        {
            auto& property = static_cast<State*> (h)->properties[key];
            property.bytes.assign (static_cast<const char*> (value), static_cast<const char*> (value) + size);
            property.type = type;
            property.flags = flags;
            return LV2_STATE_SUCCESS;
        }, &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

        if (status != LV2_STATE_SUCCESS)
            return {};

        return state;
    }

    /** Restores a state through the plug-in's state interface; true when the plug-in took it. */
    bool restore (const State& state)
    {
        const auto* interface = getStateInterface();

        if (interface == nullptr)
            return false;

        return interface->restore (handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            const auto& properties = static_cast<const State*> (h)->properties;
            const auto it = properties.find (key);

            if (it == properties.end())
                return nullptr;

            *size = it->second.bytes.size();
            *type = it->second.type;
            *flags = it->second.flags;
            return it->second.bytes.data();
        }, const_cast<State*> (&state), 0, features.data()) == LV2_STATE_SUCCESS;
    }

private:
    const LV2_State_Interface* getStateInterface() const
    {
        if (handle == nullptr || descriptor->extension_data == nullptr)
            return nullptr;

        return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    const char* unmapText (LV2_URID urid)
    {
        const std::scoped_lock lock (mapLock);
        return urid > 0 && urid <= names.size() ? names[urid - 1].c_str() : nullptr;
    }

    static constexpr size_t atomCapacity = 1 << 16;

    const double sampleRate;
    const int numSamples;

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;

    std::mutex mapLock;
    std::map<std::string, LV2_URID> uris;
    std::deque<std::string> names;

    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};
    int32_t minBlockLength = 1, maxBlockLength = 0, sequenceSize = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audio;
    std::vector<uint64_t> input, output;
    float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;

    LV2_Atom_Forge forge {};
    std::vector<std::function<void()>> pending;
};

} // namespace quillmere::test
