/*
 * Lets a script read, change, copy and rewrite one sample of a sampler. Property access turns an
 * index or a name into an identifier from one fixed list and passes it to the sound's property
 * holder, while duplicating and audio access go through the sampler. A call that can't proceed
 * mostly leaves a text in lastDiagnostic and returns a neutral value. The sound is held by a
 * counted pointer, but the sampler is looked up on each call and may be gone. Work that changes
 * the sound list or the audio files is done with the voices killed.
 */
#include "scripting/objects/ScriptingSamplerSound.h"

#include "scripting/api/LambdaValueInformation.h"

#include "core/modules/Processor.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SuspendHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/VariantBuffer.h"
#include "streaming/loader/StreamingSamplerSound.h"
#include "update/FileReplacement.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // Unchecked cast: the lambdas that use it are registered by this class's own constructor, so
    // the object they receive is a ScriptingSamplerSound.
    ScriptingSamplerSound& soundOf (ApiClass* o) noexcept  { return static_cast<ScriptingSamplerSound&> (*o); }
    juce::var noSampleResult()                              { return juce::var::undefined(); }

    // Has to match the entry in getPropertyIds() letter for letter, because getAssignedValue()
    // compares the two to decide whether a value stays text.
    const juce::Identifier sampleFileNameId ("FileName");
}

// A processor that is no ScriptableSampler is stored as null, so getTarget() later gives null both
// for a wrong type and for a missing sampler. The lambdas capture nothing and find their object
// through the argument they are called with.
ScriptingSamplerSound::ScriptingSamplerSound (ProcessorWithScriptingContent* processor, Processor* s, ModulatorSynthSound::Ptr soundToUse)
    : ConstScriptingObject (processor, 27),
      sampler (dynamic_cast<ScriptableSampler*> (s) != nullptr ? s : nullptr),
      sound (soundToUse)
{
    registerMethod1 ("setFromJSON", [] (ApiClass* o, V v) { soundOf (o).setFromJSON (v); return noSampleResult(); });
    registerMethod1 ("get", [] (ApiClass* o, V i) { return soundOf (o).get ((int) i); });
    registerMethod2 ("set", [] (ApiClass* o, V i, V v) { soundOf (o).set ((int) i, v); return noSampleResult(); });
    registerMethod1 ("getRange", [] (ApiClass* o, V i) { return soundOf (o).getRange ((int) i); });
    registerMethod0 ("deleteSample", [] (ApiClass*) { return noSampleResult(); });
    registerMethod0 ("duplicateSample", [] (ApiClass* o) { return soundOf (o).duplicateSample(); });
    registerMethod0 ("loadIntoBufferArray", [] (ApiClass* o) { return soundOf (o).loadIntoBufferArray(); });
    registerMethod1 ("replaceAudioFile", [] (ApiClass* o, V b) { return juce::var (soundOf (o).replaceAudioFile (b)); });
    registerMethod1 ("refersToSameSample", [] (ApiClass* o, V other) { return juce::var (soundOf (o).refersToSameSample (other)); });
    registerMethod0 ("getSampleRate", [] (ApiClass* o) { return soundOf (o).getSampleRate(); });
    registerMethod0 ("getCustomProperties", [] (ApiClass* o) { return soundOf (o).getCustomProperties(); });

    const auto& ids = getPropertyIds();

    // Starts at 1, so "ID" gets no constant, though index 0 and the text "ID" still reach it. Each
    // constant equals its place in the list: FileName is 1, Root is 2, NumQuarters is 24.
    for (int i = 1; i < ids.size(); ++i)
        addConstant (ids[i], i);
}

ScriptingSamplerSound::~ScriptingSamplerSound() = default;

juce::Identifier ScriptingSamplerSound::getObjectName() const
{
    static const juce::Identifier id ("Sample");
    return id;
}

// The order is a contract: the constants, get(), set(), getRange() and the child elements all use
// the position as the index. An entry put in the middle would shift the later ones for scripts
// that store plain numbers, so a new one belongs at the end.
const juce::Array<juce::Identifier>& ScriptingSamplerSound::getPropertyIds()
{
    static const juce::Array<juce::Identifier> ids
    {
        "ID", "FileName", "Root", "HiKey", "LoKey", "LoVel", "HiVel", "RRGroup", "Volume", "Pan",
        "Normalized", "Pitch", "SampleStart", "SampleEnd", "SampleStartMod", "LoopStart", "LoopEnd",
        "LoopXFade", "LoopEnabled", "ReleaseStart", "LowerVelocityXFade", "UpperVelocityXFade",
        "SampleState", "Reversed", "NumQuarters"
    };

    return ids;
}

// Resolved anew on each call and to be tested each time, since the sampler may have gone since the
// last one.
ScriptableSampler* ScriptingSamplerSound::getTarget() const noexcept
{
    return dynamic_cast<ScriptableSampler*> (sampler.get());
}

// Null when there is no sound and also when the sound offers no properties; the callers report
// both as a sound that does not exist.
SamplePropertyHolder* ScriptingSamplerSound::getSoundProperties() const noexcept
{
    return dynamic_cast<SamplePropertyHolder*> (sound.get());
}

// The one range check for property indexes. With 25 entries, -1 and 25 both give a null
// identifier, which readers and writers take as a property that isn't there.
juce::Identifier ScriptingSamplerSound::getPropertyId (int index) const
{
    const auto& ids = getPropertyIds();
    return juce::isPositiveAndBelow (index, ids.size()) ? ids[index] : juce::Identifier();
}

juce::String ScriptingSamplerSound::getValueText() const
{
    auto* p = getSoundProperties();
    return p != nullptr ? p->getPropertyAsText (sampleFileNameId) : juce::String();
}

//==============================================================================
void ScriptingSamplerSound::assign (int index, juce::var newValue)
{
    // The index syntax writes as set() does.
    set (index, newValue);
}

juce::var ScriptingSamplerSound::getAssignedValue (int index) const
{
    auto* p = getSoundProperties();

    // The index syntax reads as get() does.
    if (p == nullptr)
    {
        lastDiagnostic = "Sound does not exist";
        return {};
    }

    const auto id = getPropertyId (index);
    // An index out of range leaves a void value here, and the conversion below turns that into 0.
    // So get (40) reads 0, while get (1) returns the file name untouched.
    const auto v = id.isValid() ? p->getSampleProperty (id) : juce::var();

    // Every property but the file name reads as a whole number, also one that is not there.
    return id == sampleFileNameId ? v : juce::var ((int) v);
}

//==============================================================================
int ScriptingSamplerSound::getNumChildElements() const
{
    // 25 entries for the properties, and a 26th once getCustomProperties() has created its object.
    return getPropertyIds().size() + (customProperties.isObject() ? 1 : 0);
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptingSamplerSound::getChildElement (int index)
{
    const auto& ids = getPropertyIds();

    if (juce::isPositiveAndBelow (index, ids.size()))
    {
        // The entry keeps the sound as the object does; the sampler only while it is there.
        const auto id = ids[index];

        // The lambda reads the property each time it is asked, so the entry follows later changes.
        // It captures the counted pointer and not this object, which may be gone by then.
        return new LambdaValueInformation ([s = sound, id]() -> juce::var
        {
            auto* p = dynamic_cast<SamplePropertyHolder*> (s.get());
            return p != nullptr ? p->getSampleProperty (id) : juce::var();
        }, juce::Identifier ("%PARENT%." + id.toString()), {}, getTypeNumber(), {});
    }

    // The index right after the last property, 25, stands for the custom properties. The condition
    // has to agree with getNumChildElements().
    if (index == ids.size() && customProperties.isObject())
    {
        // Copying the var shares the same object, so properties a script adds later show up in
        // this entry too.
        const auto kept = customProperties;
        return new LambdaValueInformation ([kept]() { return kept; }, juce::Identifier ("%PARENT%.CustomProperties"), {}, getTypeNumber(), {});
    }

    return nullptr;
}

// Turns what a script writes between the brackets into an index: "Root" gives 2, and a number is
// taken as it is. An unknown or empty text gives -1, which getPropertyId() later maps to no
// property, so a write changes nothing and a read gives 0.
int ScriptingSamplerSound::getCachedIndex (const juce::var& indexExpression) const
{
    if (! indexExpression.isString())
        return (int) indexExpression;

    const auto text = indexExpression.toString();
    // The empty text is handled apart because an Identifier must not be made from it.
    const auto index = text.isNotEmpty() ? getPropertyIds().indexOf (juce::Identifier (text)) : -1;

    if (index == -1)
        lastDiagnostic = "Can't find property " + text;

    return index;
}

//==============================================================================
void ScriptingSamplerSound::setFromJSON (const juce::var& object)
{
    auto* p = getSoundProperties();

    if (p == nullptr)
    {
        lastDiagnostic = "Sound does not exist";
        return;
    }

    // Passes on each property of the object under its own name, without looking it up in
    // getPropertyIds(). A value that is no object changes nothing.
    if (auto* o = object.getDynamicObject())
        for (const auto& property : o->getProperties())
            p->setSampleProperty (property.name, property.value, true);
}

juce::var ScriptingSamplerSound::get (int index) const
{
    return getAssignedValue (index);
}

void ScriptingSamplerSound::set (int index, const juce::var& value)
{
    auto* p = getSoundProperties();

    if (p == nullptr)
    {
        lastDiagnostic = "Sound does not exist";
        return;
    }

    // An index outside the list ends here without a write and without a diagnostic text.
    if (const auto id = getPropertyId (index); id.isValid())
        p->setSampleProperty (id, value, true);
}

juce::var ScriptingSamplerSound::getRange (int index) const
{
    auto* p = getSoundProperties();

    if (p == nullptr)
    {
        lastDiagnostic = "Sound does not exist";
        return {};
    }

    const auto id = getPropertyId (index);
    // An unknown index gives the empty range, so the script receives [0, 0] and still gets an
    // array of two numbers.
    const auto r = id.isValid() ? p->getPropertyRange (id) : juce::Range<int>();
    return juce::Array<juce::var> { r.getStart(), r.getEnd() };
}

juce::var ScriptingSamplerSound::duplicateSample()
{
    auto* s = getTarget();

    // Nothing to copy into, or nothing to copy: undefined, as for the other methods that
    // change nothing.
    if (s == nullptr)
    {
        lastDiagnostic = "Can't find sampler";
        return juce::var::undefined();
    }

    if (sound == nullptr)
        return juce::var::undefined();

    auto* mc = sampler->getMainController();
    ModulatorSynthSound::Ptr copy;

    // The audio thread can't wait for itself to silence the voices, so no copy is made there. The
    // copy then stays null, and the script gets a Sample without a sound rather than undefined.
    if (mc != nullptr && ! mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
    {
        // Read before the ticket is taken, so that the whole stay in the block below counts as
        // waiting. A clock that goes from 1000 to 1300 extends the script's limit by 300.
        const auto started = KobuJavascriptEngine::RootObject::getTimeLimitClock();

        {
            // The copy is made here, with the voices killed for as long as it takes: no
            // audio block renders while the sound list grows.
            const SuspendHelpers::ScopedTicket ticket (mc);
            auto& killState = mc->getKillStateHandler();

            if (killState.isAudioRunning() && killState.getState() != KillStateHandler::ShutDown)
            {
                int timeout = 1000;
                killState.waitForKilledVoices (&timeout);
            }

            // Only the loading and the script thread wait above; any thread waits here until
            // the audio thread has silenced the voices, or audio stopped.
            auto stillKilling = [&killState]
            {
                // The state is read once per round, so the three comparisons judge the same
                // moment.
                const auto state = killState.getState();
                return killState.isAudioRunning() && (state == KillStateHandler::Initialising
                                                      || state == KillStateHandler::Running
                                                      || state == KillStateHandler::KillingVoices);
            };

            while (stillKilling())
                juce::Thread::sleep (100);

            // Has to stay inside this block: the ticket ends with it, and the sound list may only
            // grow while the ticket is held.
            copy = s->duplicateSound (sound.get());
        }

        // The wait for the voices to go is not the script's time.
        if (auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor()))
            jp->extendTimeLimit (KobuJavascriptEngine::RootObject::getTimeLimitClock() - started);
    }

    return juce::var (new ScriptingSamplerSound (getScriptProcessor(), sampler.get(), copy));
}

// Returns copies of the audio in one flat array, microphone by microphone and left before right:
// two stereo microphones give 4 buffers. replaceAudioFile() expects the same layout, so a script
// can load, edit and write back.
juce::var ScriptingSamplerSound::loadIntoBufferArray() const
{
    juce::Array<juce::var> buffers;
    auto* s = getTarget();

    if (sound == nullptr || s == nullptr)
        return buffers;

    // Each microphone whole, from sample 0: its own file, or its part of a monolith.
    const int numMics = s->getMicrophoneSounds (sound.get()).size();

    for (int micIndex = 0; micIndex < numMics; ++micIndex)
    {
        auto reader = s->createMicrophoneReader (sound.get(), micIndex);

        // The buffers count their samples in int, so a longer file is passed over, as is one that
        // is empty or can't be opened. Such a microphone adds no entry, and the later ones move
        // up.
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
            continue;

        const auto length = (int) reader->lengthInSamples;
        // Two channels are read as stereo. With any other count only the first channel is taken.
        const int numChannels = reader->numChannels == 2 ? 2 : 1;
        juce::AudioBuffer<float> data (numChannels, length);
        reader->read (&data, 0, length, 0, true, numChannels == 2);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // The counted pointer keeps the new buffer alive until the array's var holds its own
            // reference.
            juce::VariantBuffer::Ptr b (new juce::VariantBuffer (length));
            juce::FloatVectorOperations::copy (b->getWritePointer(), data.getReadPointer (ch), length);
            buffers.add (juce::var (b.get()));
        }
    }

    return buffers;
}

// Works in three stages: check the input, write each microphone to a temporary file, then swap the
// files with the voices killed. The checks come first so that bad input is refused before the disk
// is touched.
bool ScriptingSamplerSound::replaceAudioFile (const juce::var& buffers)
{
    auto* s = getTarget();

    if (s == nullptr || sound == nullptr)
    {
        lastDiagnostic = "Sound does not exist";
        return false;
    }

    auto* list = buffers.getArray();

    if (list == nullptr)
    {
        lastDiagnostic = "You need to pass in an array of buffers.";
        return false;
    }

    const auto mics = s->getMicrophoneSounds (sound.get());
    int numChannels = 0;

    // Adds up the channels the script must supply: one stereo and one mono microphone need 3
    // buffers. A single monolith among them refuses the whole call, since such a file is not
    // written here.
    for (auto* mic : mics)
    {
        if (mic->getFileReader().isMonolith())
        {
            lastDiagnostic = "Can't write to monolith files";
            return false;
        }

        numChannels += mic->isStereo() ? 2 : 1;
    }

    // The test for zero matters too: with no microphones an empty list would match, and the code
    // below reads its first entry.
    if (list->size() != numChannels || numChannels == 0)
    {
        lastDiagnostic = "Channel amount doesn't match.";
        return false;
    }

    // Every buffer is checked before any file is written.
    const auto* first = juce::VariantBuffer::fromVar (list->getReference (0));
    // If the first entry is no buffer, the length of 0 is never compared, because the loop below
    // stops at index 0 with its own message.
    const int length = first != nullptr ? first->size() : 0;

    for (int i = 0; i < list->size(); ++i)
    {
        auto* b = juce::VariantBuffer::fromVar (list->getReference (i));

        if (b == nullptr)
        {
            lastDiagnostic = "Invalid channel data at index " + juce::String (i);
            return false;
        }

        if (b->size() != length)
        {
            lastDiagnostic = "channel length mismatch: " + juce::String (b->size()) + ", Expected: " + juce::String (length);
            return false;
        }
    }

    auto* formats = s->getSampleFormats();

    if (formats == nullptr)
        return false;

    // Each file goes to a temporary sibling first; the targets are replaced only when every
    // one was written, so that a failure leaves all of them as they were.
    struct Written
    {
        juce::File target;
        // Shared, so that the copy of the list captured by the lambda below refers to the same
        // temporary files.
        std::shared_ptr<FileReplacement> temporary;
        StreamingSamplerSound* mic;
    };

    std::vector<Written> written;
    // The position in the script's array of the first buffer for the current microphone. After a
    // stereo microphone the next one starts at 2.
    int channel = 0;

    for (auto* mic : mics)
    {
        const auto target = mic->getFileReader().getSampleFile();
        const int micChannels = mic->isStereo() ? 2 : 1;
        auto temporary = std::make_shared<FileReplacement> (target, FileReplacement::productOptions());

        bool ok = false;
        // The present file is opened so that the new one can take over its sample rate, bit depth
        // and metadata. The reader ends with each round of the loop, so it is closed before the
        // file is replaced.
        std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (target));

        if (reader != nullptr && temporary->begin().wasOk())
        {
            juce::AudioFormat* format = nullptr;

            // The first known format that lists the target's extension is used, so the new audio
            // keeps the file type that the name promises.
            for (int f = 0; f < formats->getNumKnownFormats() && format == nullptr; ++f)
                if (formats->getKnownFormat (f)->getFileExtensions().contains (target.getFileExtension()))
                    format = formats->getKnownFormat (f);

            auto stream = std::make_unique<juce::FileOutputStream> (temporary->getTemporary(), 16384);

            if (format != nullptr && stream->openedOk())
            {
                std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), reader->sampleRate,
                                                                                         (unsigned int) micChannels,
                                                                                         (int) reader->bitsPerSample,
                                                                                         reader->metadataValues, 9));
                if (writer != nullptr)
                {
                    // From here on the writer owns the stream and deletes it. Releasing only after
                    // a successful creation matters, because a failed one leaves the stream with
                    // its caller.
                    stream.release();

                    // A mono microphone fills only the first pointer, and micChannels keeps the
                    // writer from looking at the second.
                    const float* channels[2] = {};

                    for (int ch = 0; ch < micChannels; ++ch)
                        if (auto* b = juce::VariantBuffer::fromVar (list->getReference (channel + ch)))
                            channels[ch] = b->getReadPointer();

                    ok = writer->writeFromFloatArrays (channels, micChannels, length) && writer->flush();
                }
            }
        }

        if (! ok)
        {
            lastDiagnostic = "Error writing sample " + target.getFullPathName();
            return false;
        }

        written.push_back ({ target, temporary, mic });
        channel += micChannels;
    }

    // The voices stream from these files: they are swapped with the voices killed.
    juce::ReferenceCountedObjectPtr<ModulatorSynthSound> keep (sound);

    // The lambda captures its own copies. The microphone pointers in the list are raw, so the
    // sound they came from is kept alive along with them.
    s->runWithVoicesKilled ([written, keep]
    {
        for (const auto& w : written)
        {
            // The handles have to be closed before the commit, because an open file can't be
            // replaced on every platform.
            w.mic->getFileReader().closeFileHandles (false);
            w.temporary->commit();
        }
    });

    return true;
}

bool ScriptingSamplerSound::refersToSameSample (const juce::var& other) const
{
    auto* o = dynamic_cast<ScriptingSamplerSound*> (other.getObject());

    if (o == nullptr)
    {
        lastDiagnostic = "refersToSampleSample: otherSample parameter is not a sample object";
        return false;
    }

    // Compares the sounds themselves, not their properties. Two handles on one sound match and a
    // duplicate does not, while two handles without a sound match as well.
    return o->sound == sound;
}

juce::var ScriptingSamplerSound::getSampleRate() const
{
    auto* p = getSoundProperties();

    if (p == nullptr)
    {
        lastDiagnostic = "Sound does not exist";
        return {};
    }

    auto* first = p->getFirstMicrophoneSound();
    // The first microphone speaks for the whole sample. Without one the value is void.
    return first != nullptr ? juce::var (first->getSampleRate()) : juce::var();
}

// Creates the object on the first call and returns the same one afterwards, so what a script
// stores in it stays. It belongs to this handle and not to the sound: another handle on the same
// sound, or the one from duplicateSample(), starts without these properties.
juce::var ScriptingSamplerSound::getCustomProperties()
{
    if (! customProperties.isObject())
        customProperties = juce::var (new juce::DynamicObject());

    return customProperties;
}

} // namespace kobu::ScriptingObjects
