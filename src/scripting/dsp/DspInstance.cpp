/*
 * Runs one DSP module on behalf of a script. The constructor only notes the factory and name;
 * initialise() makes the module and publishes its methods and constants, and prepareToPlay() must
 * then fix the block size before processBlock() accepts buffers. Processing gathers the channel
 * pointers, checks them, cleans the samples and lets the module work in place, blending with a
 * saved input when a bypass change is pending. The spin lock keeps processing apart from the calls
 * that change the module or the bypass state.
 */
#include "scripting/dsp/DspInstance.h"

#include "core/modules/Processor.h"
#include "frontend/controller/DebugLogger.h"

#include "scripting/dsp/DynamicDspFactory.h"
#include "update/ClassicNumberText.h"

#include <cstdio>
#include <limits>

namespace kobu
{

namespace
{
    using Lock = juce::SpinLock::ScopedLockType;

    /** A script number as an int; numbers outside the int range are held at its ends, NaN is 0. */
    int toInt (const juce::var& v) noexcept
    {
        if (v.isDouble())
        {
            const auto d = (double) v;
            // NaN is the one value that differs from itself. The limits are applied before the
            // cast, because casting a double outside the int range is undefined: 3e9 becomes
            // 2147483647, while 2.9 is simply cut to 2.
            return d != d ? 0 : (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
        }

        if (v.isInt64())
            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);

        return (int) v;
    }

    // The cast needs no check, because the functions that use it are registered by a DspInstance
    // on itself.
    DspInstance& self (ApiClass* o)                                 { return static_cast<DspInstance&> (*o); }

    // A count of 0 does nothing, which the bypass fade relies on when there are no channels beyond
    // the first two.
    void cleanSamples (float** channels, int numChannels, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            juce::VariantBuffer::sanitiseRange (channels[c], numSamples);
    }
}

// No module exists yet: object stays null until initialise() succeeds, and the public calls test
// for that. The base class gets maxNumConstants as its number of constant slots, the same limit
// that addModuleConstants() keeps.
DspInstance::DspInstance (DspFactory* f, const juce::String& name)
    : ConstScriptingObject (f != nullptr ? f->getProcessor() : nullptr, maxNumConstants),
      logProcessor (getOwnerProcessor()),
      moduleName (name),
      factory (f)
{
    if (isValidModuleId (name))
        moduleId = juce::Identifier (name);
}

// The order matters: first the script's buffers let go of module memory, then the module is
// destroyed, and last the library reference is dropped.
DspInstance::~DspInstance()
{
    // Scripts may still hold buffers of module memory: they become empty.
    for (const auto& b : bufferConstants)
        if (auto* buffer = juce::VariantBuffer::fromVar (getConstantValue (b.first)))
            buffer->referToData (nullptr, 0);

    {
        const Lock sl (lock);

        if (object != nullptr)
        {
            // The module goes back to whichever side made it, by the same choice as in
            // initialise(): the library if there is one, otherwise the factory.
            if (library != nullptr)
                library->destroyDspObject (object);
            else if (factory != nullptr)
                factory->destroyDspObject (object);
        }

        object = nullptr;
        factory = nullptr;
    }

    // The library goes last: the module's code lives in it.
    library = nullptr;
}

bool DspInstance::isValidModuleId (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    // "gain-1" passes, while "my gain" fails on the blank and "a.b" on the dot. A name that fails
    // can still be made into a module, as initialise() uses moduleName; it just gives no log id.
    for (auto c : name)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '#' || c == '@' || c == '$' || c == '%'))
            return false;

    return true;
}

// The logger isn't owned, and processBlock() calls it through this plain pointer, so it has to
// outlive its use here; null turns logging off. An invalid logId keeps the id taken from the
// module name.
void DspInstance::setDebugLogger (DebugLogger* logger, const juce::Identifier& logId)
{
    debugLogger = logger;

    if (logId.isValid())
        moduleId = logId;
}

//==============================================================================
void DspInstance::initialise()
{
    {
        // The lock ends with this block, before the script interface is built; a throw inside
        // releases it too.
        const Lock sl (lock);

        // Factories of other types skip this check, since the cast gives null for them.
        if (auto* dynamicFactory = dynamic_cast<DynamicDspFactory*> (factory.get()))
        {
            const auto code = (int) dynamicFactory->getErrorCode();

            if (code != 0)
                throw juce::String ("Library is not correctly loaded. Error code: ") + juce::String (code);
        }

        // Holding the library here keeps the module's code loaded even if the factory lets go of
        // its own reference.
        library = factory != nullptr ? factory->getLibrary() : nullptr;

        // Call initialise() once per instance: the pointer is assigned without destroying an
        // earlier module.
        if (library != nullptr)
            object = library->createDspObject (moduleName);
        else if (factory != nullptr)
            object = factory->createDspObject (moduleName);

        if (object == nullptr)
        {
            library = nullptr;
            throw "The module " + moduleName + " wasn't found in the Library.";
        }
    }

    // This comes after the null check above because addModuleConstants() uses object without
    // testing it.
    registerMethods();
    addModuleConstants();
}

// The wrappers turn script values into plain C++ types, with toInt() for indices and block sizes,
// so the methods they call see no script types except buffers and returned values. Calls without a
// result return undefined.
void DspInstance::registerMethods()
{
    registerMethod1 ("processBlock", [] (ApiClass* o, const juce::var& data)
    {
        self (o).processBlock (data);
        return juce::var::undefined();
    });

    registerMethod2 ("prepareToPlay", [] (ApiClass* o, const juce::var& rate, const juce::var& block)
    {
        self (o).prepareToPlay ((double) rate, toInt (block));
        return juce::var::undefined();
    });

    registerMethod2 ("setParameter", [] (ApiClass* o, const juce::var& index, const juce::var& value)
    {
        self (o).setParameter (toInt (index), (float) (double) value);
        return juce::var::undefined();
    });

    registerMethod1 ("getParameter", [] (ApiClass* o, const juce::var& index)
    {
        return self (o).getParameter (toInt (index));
    });

    registerMethod2 ("setStringParameter", [] (ApiClass* o, const juce::var& index, const juce::var& text)
    {
        self (o).setStringParameter (toInt (index), text.toString());
        return juce::var::undefined();
    });

    registerMethod1 ("getStringParameter", [] (ApiClass* o, const juce::var& index)
    {
        return juce::var (self (o).getStringParameter (toInt (index)));
    });

    registerMethod0 ("isBypassed", [] (ApiClass* o)
    {
        return juce::var (self (o).isBypassed());
    });

    registerMethod1 ("setBypassed", [] (ApiClass* o, const juce::var& shouldBeBypassed)
    {
        self (o).setBypassed ((bool) shouldBeBypassed);
        return juce::var::undefined();
    });

    registerMethod0 ("getInfo", [] (ApiClass* o)
    {
        return juce::var (self (o).getInfo());
    });

    registerMethod0 ("getNumParameters", [] (ApiClass* o)
    {
        return juce::var (self (o).getNumParameters());
    });

    registerMethod0 ("getNumConstants", [] (ApiClass* o)
    {
        return juce::var (self (o).getNumModuleConstants());
    });

    registerMethod1 ("getConstant", [] (ApiClass* o, const juce::var& index)
    {
        return self (o).getConstant (toInt (index));
    });

    registerMethod1 ("getConstantId", [] (ApiClass* o, const juce::var& index)
    {
        return juce::var (self (o).getConstantId (toInt (index)));
    });
}

// Copies the module's constants into script slots. Constants without a name or a known type are
// skipped, so slots and module indices can drift apart: if constant 1 of 3 has no name, constant 2
// lands in slot 1.
void DspInstance::addModuleConstants()
{
    const auto numModuleConstants = object->getNumConstants();

    for (int i = 0; i < numModuleConstants && constantIds.size() < maxNumConstants; ++i)
    {
        char name[DspBaseObject::maxNameBytes] = {};
        int nameLength = 0;
        object->getIdForConstant (i, name, nameLength);

        // The reported length, up to the first zero byte; each byte is one 8-bit character.
        nameLength = juce::jlimit (0, DspBaseObject::maxNameBytes - 1, nameLength);
        juce::String id;

        // The step through uint8 keeps bytes above 127 positive where char is signed: 0xE9 becomes
        // character 233 instead of a negative number.
        for (int c = 0; c < nameLength && name[c] != 0; ++c)
            id += juce::String::charToString ((juce::juce_wchar) (juce::uint8) name[c]);

        if (id.isEmpty())
            continue;

        juce::var value;
        int intValue = 0;
        float floatValue = 0.0f;
        // The length the module reports is capped to this array's size when the string is built,
        // so a larger claim doesn't read past the end.
        char text[DspBaseObject::maxTextBytes] = {};
        size_t textLength = 0;
        float* data = nullptr;
        int size = 0;

        // The module is asked for each type in turn and the first yes wins, so a constant that
        // answers as both int and float is published as an int.
        if (object->getIntConstant (i, intValue))
            value = intValue;
        else if (object->getFloatConstant (i, floatValue))
            value = (double) floatValue;
        else if (object->getTextConstant (i, text, textLength))
            value = juce::String::fromUTF8 (text, (int) juce::jmin (textLength, (size_t) DspBaseObject::maxTextBytes));
        else if (object->getBufferConstant (i, data, size))
        {
            // constantIds hasn't grown yet, so its size is the slot this constant is about to
            // take. The pair lets prepareToPlay() find both the script's buffer and the module's
            // constant again.
            bufferConstants.add ({ constantIds.size(), i });
            value = juce::var (new juce::VariantBuffer (data, size));
        }
        else
            continue;

        // Both lists grow together, so one index serves for a constant's name and its value.
        addConstant (juce::Identifier (id), value);
        constantIds.add (juce::Identifier (id));
    }
}

//==============================================================================
void DspInstance::prepareToPlay (double sampleRate, int blockSize)
{
    // Written as a negated comparison so that NaN is caught as well. These calls return quietly
    // and leave an earlier preparation in force.
    if (! (sampleRate > 0.0) || blockSize <= 0 || object == nullptr)
        return;

    if (sampleRate > maxSampleRate || blockSize > maxBlockSize)
        throw moduleName + ": prepareToPlay takes sample rates up to " + juce::String ((int) maxSampleRate)
              + " Hz and blocks up to " + juce::String (maxBlockSize) + " samples";

    // Held to the end, so that processBlock() can't run while the module, the dry buffer and the
    // block size are out of step.
    const Lock sl (lock);

    object->prepareToPlay (sampleRate, blockSize);
    // Two channels are enough, because a bypass fade blends just the first two. Allocating here
    // spares processBlock() from doing it.
    bypassBuffer.setSize (2, blockSize);
    bypassBuffer.clear();
    preparedBlockSize = blockSize;

    // The module may have moved or resized its memory while preparing. The existing buffer objects
    // are pointed at the new memory, so references that scripts already hold stay current; a
    // constant that no longer gives a buffer becomes empty.
    for (const auto& b : bufferConstants)
    {
        if (auto* buffer = juce::VariantBuffer::fromVar (getConstantValue (b.first)))
        {
            float* data = nullptr;
            int size = 0;

            if (object->getBufferConstant (b.second, data, size))
                buffer->referToData (data, size);
            else
                buffer->referToData (nullptr, 0);
        }
    }

    // Set last, as processBlock() reads this flag before it takes the lock.
    prepared = true;
}

void DspInstance::processBlock (const juce::var& data)
{
    if (! prepared)
        throw moduleName + ": prepareToPlay must be called before processing buffers.";

    // From here on, a null logger also means that logging is switched off, so one test serves for
    // both.
    auto* logger = debugLogger != nullptr && debugLogger->isLogging() ? debugLogger : nullptr;
    const auto& logId = moduleId.toString();
    auto* p = logger != nullptr ? logProcessor.get() : nullptr;

    // Another thread inside a changing call makes this one wait: the log learns of it.
    if (logger != nullptr)
    {
        // This is just a probe: the spin lock isn't re-entrant, so it has to be released before
        // the real lock below is taken.
        if (lock.tryEnter())
            lock.exit();
        else
            logger->logFailure (logger->makeFailure (p, (int) DebugLogger::Location::DspInstanceRendering,
                                                     DebugLogger::FailureType::PriorityInversion, logId, 0.0));
    }

    const Lock sl (lock);

    // A settled bypass leaves the buffers untouched and doesn't check the argument. With a change
    // still pending the call goes on, because the module's output is needed for the fade.
    if ((bypassed && ! bypassChangePending) || object == nullptr)
        return;

    float* channels[maxNumChannels];
    int numChannels = 0;
    int numSamples = 0;

    if (auto* array = data.getArray())
    {
        // Checked before the loop, which fills the fixed-size table without testing again.
        if (array->size() > maxNumChannels)
            throw "processBlock takes at most " + juce::String (maxNumChannels) + " buffers";

        for (const auto& element : *array)
        {
            auto* buffer = juce::VariantBuffer::fromVar (element);

            if (buffer == nullptr)
                throw juce::String ("processBlock must be called on array of buffers");

            // The first buffer sets the length that the others must match: 512, 512, 256 throws at
            // the third.
            if (numChannels == 0)
                numSamples = buffer->size();
            else if (buffer->size() != numSamples)
                throw juce::String ("Buffer size mismatch");

            // The module will write through the raw pointer, so the buffer can't stay marked as
            // clear.
            buffer->isClear = false;
            channels[numChannels++] = buffer->getWritePointer();
        }
    }
    else
    {
        auto* buffer = juce::VariantBuffer::fromVar (data);

        if (buffer == nullptr)
            throw juce::String ("Data Buffer is not valid");

        buffer->isClear = false;
        numSamples = buffer->size();
        channels[numChannels++] = buffer->getWritePointer();
    }

    // An empty array or empty buffers end here without an error, which also keeps the fade from
    // dividing by zero. A pending bypass change stays pending.
    if (numChannels == 0 || numSamples == 0)
        return;

    // A channel count other than 2 is reported to the log here, not refused.
    if (logger != nullptr && data.isArray())
        logger->checkAssertion (p, (int) DebugLogger::Location::ScriptFXRendering, numChannels == 2, 165.0);

    // Both the module and bypassBuffer were set up for this length. After preparing with 512, a
    // block of 256 is fine and one of 513 throws.
    if (numSamples > preparedBlockSize)
        throw moduleName + ": the buffers hold " + juce::String (numSamples) + " samples, more than the block size "
              + juce::String (preparedBlockSize) + " given to prepareToPlay";

    // A single buffer is processed without a fade and leaves a pending change for later.
    // The first two channels are checked as left and right, before and after the module.
    const auto checkRange = [&] (DebugLogger::Location location)
    {
        if (logger == nullptr)
            return;

        for (int c = 0; c < juce::jmin (2, numChannels); ++c)
            logger->checkSampleRange (p, (int) location, c == 0, channels[c], numSamples, logId);
    };

    // The range check comes before the cleaning, here and after the module, so the log sees the
    // bad samples before they turn into 0.
    checkRange (DebugLogger::Location::DspInstanceRendering);

    // The ordinary path. Because a single buffer takes it even with a change pending, the module
    // keeps processing single buffers after setBypassed (true) until an array has carried the
    // fade.
    if (! bypassChangePending || ! data.isArray())
    {
        processChannels (channels, numChannels, numSamples);
        checkRange (DebugLogger::Location::DspInstanceRenderingPost);
        cleanSamples (channels, numChannels, numSamples);
        return;
    }

    // An array of one buffer gets here when a change is pending. The throw leaves the change
    // pending for a later block.
    if (numChannels < 2)
        throw juce::String ("Array wasn't initialized correctly");

    cleanSamples (channels, 2, numSamples);

    // The module overwrites its input, so the dry signal has to be saved first, and cleaned before
    // that so no NaN gets into the mix.
    for (int c = 0; c < 2; ++c)
        bypassBuffer.copyFrom (c, 0, channels[c], numSamples);

    cleanSamples (channels + 2, numChannels - 2, numSamples);
    // Called directly instead of through processChannels(), since all channels have been cleaned
    // by now.
    object->processBlock (channels, numChannels, numSamples);

    // The ramp starts at 0 and stops one step short of 1: with 4 samples it is 0, 0.25, 0.5, 0.75,
    // and the next block continues at full level.
    const auto delta = 1.0f / (float) numSamples;
    const bool nowActive = ! bypassed;

    for (int c = 0; c < 2; ++c)
    {
        auto* dry = bypassBuffer.getWritePointer (c);
        const auto* wet = channels[c];

        for (int k = 0; k < numSamples; ++k)
        {
            // The ramp is the share of the state being entered. With dry at 1 and wet at 0,
            // switching the module on gives 1, 0.75, 0.5, 0.25, and bypassing it gives 0, 0.25,
            // 0.5, 0.75.
            const auto ramp = (float) k * delta;
            dry[k] = nowActive ? dry[k] * (1.0f - ramp) + wet[k] * ramp
                               : dry[k] * ramp + wet[k] * (1.0f - ramp);
        }

        // The mix was built in the dry buffer and goes back to the script's buffer here. Channels
        // from the third on keep the module's plain output for this block.
        juce::FloatVectorOperations::copy (channels[c], dry, numSamples);
    }

    checkRange (DebugLogger::Location::DspInstanceRenderingPost);
    cleanSamples (channels, numChannels, numSamples);
    // Cleared only once the fade is complete; the next block then takes either the early return
    // for a bypassed module or the ordinary path.
    bypassChangePending = false;
}

// The caller holds the lock and has checked that object exists.
void DspInstance::processChannels (float** channels, int numChannels, int numSamples)
{
    cleanSamples (channels, numChannels, numSamples);
    object->processBlock (channels, numChannels, numSamples);
}

//==============================================================================
void DspInstance::setParameter (int index, float value)
{
    // An index outside the module's range is ignored without an error: with 3 parameters, 0 to 2
    // are accepted.
    if (object == nullptr || index < 0 || index >= object->getNumParameters())
        return;

    const Lock sl (lock);
    object->setParameter (index, value);
}

juce::var DspInstance::getParameter (int index) const
{
    if (object == nullptr)
        return juce::var::undefined();

    // The float is widened, so a parameter set to 0.1 reads back as about 0.1000000015.
    return (double) object->getParameter (index);
}

void DspInstance::setStringParameter (int index, const juce::String& text)
{
    if (object == nullptr)
        return;

    const Lock sl (lock);
    // The length is in bytes, not characters, and leaves out the closing zero: "é" counts as 2.
    object->setStringParameter (index, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String DspInstance::getStringParameter (int index) const
{
    if (object == nullptr)
        return {};

    size_t length = 0;
    const auto* text = object->getStringParameter (index, length);

    if (text == nullptr || length == 0)
        return {};

    // The text is copied into a String of its own; the length is capped because fromUTF8() takes
    // an int.
    return juce::String::fromUTF8 (text, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max()));
}

void DspInstance::setBypassed (bool shouldBeBypassed)
{
    const Lock sl (lock);

    // The flag is toggled, not set, so that two changes before the next fade cancel out: on and
    // then off again leaves nothing to fade. Setting the current state again changes nothing.
    if (bypassed != shouldBeBypassed)
        bypassChangePending = ! bypassChangePending;

    bypassed = shouldBeBypassed;
}

int DspInstance::getNumParameters() const
{
    return object != nullptr ? object->getNumParameters() : 0;
}

// This is the module's own count, which can exceed the slots in use: a module with 70 named
// constants gives 70 here, yet fills slots 0 to 63.
int DspInstance::getNumModuleConstants() const
{
    return object != nullptr ? object->getNumConstants() : 0;
}

juce::var DspInstance::getConstant (int index) const
{
    if (object == nullptr)
        return 0;

    // The index is a slot, not the module's constant number; outside the used slots the result is
    // a void value.
    return index >= 0 && index < constantIds.size() ? getConstantValue (index) : juce::var();
}

juce::String DspInstance::getConstantId (int index) const
{
    if (object == nullptr || index < 0 || index >= constantIds.size())
        return {};

    return constantIds[index].toString();
}

juce::String DspInstance::getInfo() const
{
    if (object == nullptr)
        return "No module loaded";

    juce::String s;
    s << "Name: " << moduleName << "\n";

    const auto numParameters = object->getNumParameters();
    s << "Parameters: " << numParameters << "\n";

    for (int i = 0; i < numParameters; ++i)
    {
        s << "Parameter #" << i << ": current value: " << ClassicNumberText::toGeneral ((double) object->getParameter (i)) << "\n";
    }

    const auto numConstants = object->getNumConstants();
    s << "\n" << "Constants: " << numConstants << "\n";

    // One row for each constant the module reports. Names and values come from the slots, so with
    // 3 constants and 2 slots in use, row #2 has a blank name and value.
    for (int i = 0; i < numConstants; ++i)
    {
        const auto name = i < constantIds.size() ? constantIds[i].toString() : juce::String();
        const auto value = i < constantIds.size() ? getConstantValue (i).toString() : juce::String();
        s << "Constant #" << i << ": " << name << " = " << value << "\n";
    }

    return s;
}

//==============================================================================
void DspInstance::assign (int index, juce::var newValue)
{
    // Going through setParameter() gives the script's index syntax the same range check and lock
    // as the method call.
    setParameter (index, (float) (double) newValue);
}

juce::var DspInstance::getAssignedValue (int index) const
{
    return getParameter (index);
}

int DspInstance::getCachedIndex (const juce::var& indexExpression) const
{
    // The expression is taken as a constant slot, and that constant's value becomes the index: if
    // slot 2 holds 5, the result is 5. A slot not in use gives 0.
    const auto slot = toInt (indexExpression);
    return slot >= 0 && slot < constantIds.size() ? (int) getConstantValue (slot) : 0;
}

} // namespace kobu
