#pragma once

// Polyphonic test networks for the hosts that drive a network per voice: each voice holds a
// level taken from its note-on, every block adds it (and the "Offset" parameter) to the scaled
// input, and what the network is told is kept in a log that the audio path fills without the
// heap.

#include "update/events/KobuEvent.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/dll/StaticLibraryHostFactory.h"
#include "nodegraph/parameter/Definition.h"

#include <array>
#include <atomic>

namespace kobu::test::voiceprobe
{

/** One event the network received and the voice it was meant for. */
struct Delivery
{
    int voice = -2;
    KobuEvent event;
};

/** What the probe networks saw (shared by every instance; tests clear it before they look). */
struct Log
{
    static constexpr int capacity = 4096;

    std::array<Delivery, capacity> deliveries {};
    int numDeliveries = 0;
    int numPrepares = 0;
    std::atomic<int> numBlocks { 0 };
    int lastBlockLength = 0;
    vantra::PrepareSpecs lastSpecs;

    void clear() noexcept
    {
        numDeliveries = numPrepares = lastBlockLength = 0;
        numBlocks = 0;
        lastSpecs = {};
    }

    void add (int voice, const KobuEvent& e) noexcept
    {
        if (numDeliveries < capacity)
            deliveries[(size_t) numDeliveries++] = { voice, e };
    }
};

inline Log log;

enum Behaviour
{
    Plain = 0,
    EndsOnNoteOff = 1,      ///< asks the host to end the voice when its NoteOff arrives
    WithTail = 2,
    Refuses = 4,            ///< throws from prepare
    Wide = 8,               ///< has numSpare more parameters between "Scale" and "Offset"
    Suspends = 16           ///< lets the host skip its voices while they stay silent
};

/** The parameters of a wide network between "Scale" and "Offset", each kept in a place of
    the network.
*/
constexpr int numSpare = 80;

template <int NumCh, int Flags>
struct Network
{
    static constexpr int NumChannels = NumCh;
    static constexpr bool isPolyphonic()            { return true; }
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static constexpr bool hasTail()                 { return (Flags & WithTail) != 0; }
    static constexpr bool isSuspendedOnSilence()    { return (Flags & Suspends) != 0; }

    struct Voice
    {
        float level = 0.0f;
    };

    void prepare (vantra::PrepareSpecs s)
    {
        if constexpr ((Flags & Refuses) != 0)
            vantra::Error::throwError (vantra::Error::MonoOnlyNode);

        specs = s;
        voices.prepare (s);
        ++log.numPrepares;
        log.lastSpecs = s;
    }

    void reset() noexcept
    {
        voices.forEach ([] (Voice& v) { v = {}; });
    }

    int getCurrentVoice() const noexcept          { return specs.voiceIndex != nullptr ? specs.voiceIndex->getVoiceIndex() : -1; }

    void handleKobuEvent (KobuEvent& e) noexcept
    {
        log.add (getCurrentVoice(), e);

        if (e.isNoteOn())
            voices.get().level = (float) e.getNoteNumber() / 128.0f;

        if ((Flags & EndsOnNoteOff) != 0 && e.isNoteOff() && specs.voiceHandler != nullptr)
            specs.voiceHandler->sendVoiceResetMessage (false);
    }

    template <typename PD>
    void process (PD& data) noexcept
    {
        log.numBlocks.fetch_add (1);
        log.lastBlockLength = data.numSamples;

        const float add = voices.get().level + offset;

        for (int c = 0; c < data.numChannels; ++c)
            for (int i = 0; i < data.numSamples; ++i)
                data.channels[c][i] = data.channels[c][i] * gain + add;
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        for (auto& s : frame)
            s = s * gain + voices.get().level + offset;
    }

    void createParameters (juce::Array<vantra::parameter::Definition>& list)
    {
        auto make = [this] (int index, const char* name, float defaultValue, vantra::parameter::Definition::SetterFunction setter)
        {
            vantra::parameter::Definition d;
            d.descriptor.index = index;
            d.descriptor.setId (name);
            d.descriptor.min = 0.0f;
            d.descriptor.max = 2.0f;
            d.descriptor.defaultValue = defaultValue;
            d.descriptor.skew = 1.0f;
            d.descriptor.idValid = true;
            d.setterObject = this;
            d.setter = setter;
            return d;
        };

        list.add (make (0, "Scale", 1.0f, [] (void* o, double v) { static_cast<Network*> (o)->gain = (float) v; }));

        if constexpr ((Flags & Wide) != 0)
        {
            static const auto names = []
            {
                std::array<juce::String, numSpare> n;

                for (int i = 0; i < numSpare; ++i)
                    n[(size_t) i] = "Spare" + juce::String (i);

                return n;
            }();

            for (int i = 0; i < numSpare; ++i)
            {
                auto d = make (1 + i, names[(size_t) i].toRawUTF8(), 0.0f, nullptr);
                d.setterObject = &spare[(size_t) i];
                d.setter = [] (void* o, double v) { *static_cast<float*> (o) = (float) v; };
                list.add (d);
            }
        }

        const int offsetIndex = (Flags & Wide) != 0 ? 1 + numSpare : 1;
        list.add (make (offsetIndex, "Offset", 0.25f, [] (void* o, double v) { static_cast<Network*> (o)->offset = (float) v; }));
    }

    /** The index of "Offset". */
    static constexpr int offsetParameter = (Flags & Wide) != 0 ? 1 + numSpare : 1;

    vantra::PolyData<Voice, 256> voices;
    vantra::PrepareSpecs specs;
    float gain = 1.0f, offset = 0.25f;
    std::array<float, numSpare> spare {};
};

/** "Stereo", "Ending" (ends voices on their NoteOff, with a tail), "Mono", "MonoEnding",
    "Refusing" (a stereo network that cannot be prepared), "MonoWide" (a mono network with
    numSpare parameters between "Scale" and "Offset") and "Suspending" (a stereo network that
    may be suspended on silence); each is its own poly form.
*/
class Factory : public vantra::dll::StaticLibraryHostFactory
{
public:
    Factory()
    {
        add<Network<2, Plain>> ("Stereo");
        add<Network<2, EndsOnNoteOff | WithTail>> ("Ending");
        add<Network<1, Plain>> ("Mono");
        add<Network<1, EndsOnNoteOff>> ("MonoEnding");
        add<Network<2, Refuses>> ("Refusing");
        add<Network<1, Wide>> ("MonoWide");
        add<Network<2, Suspends>> ("Suspending");
    }

private:
    template <typename T>
    void add (const juce::String& id)                   { registerPolyNode<T, T> (id); }
};

inline KobuEvent makeNote (KobuEvent::Type type, int channel, int note, int eventId)
{
    KobuEvent e (type, (uint8_t) channel, (uint8_t) note, 100);
    e.setEventId ((uint16_t) eventId);
    return e;
}

} // namespace kobu::test::voiceprobe
