#pragma once

#include "scripting/api/AssignableObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/dsp/DspFactory.h"
#include "scripting/processors/VariantBuffer.h"

#include <atomic>

namespace kobu
{

class DebugLogger;
class Processor;

/** A script's handle to one DSP module ("DspModule").

    The instance owns the module that its factory made and lets the script prepare it, feed it
    buffers, set and read its parameters and read its constants:

    | processBlock (data)          | a buffer, or an array of 1 to maxNumChannels buffers of one length |
    | prepareToPlay (rate, block)  | before the first processBlock; both above 0 (else nothing happens) and at most maxSampleRate and maxBlockSize |
    | setParameter (i, v)          | i from 0 to getNumParameters() - 1 |
    | getParameter (i)             | |
    | setStringParameter (i, text) | |
    | getStringParameter (i)       | |
    | isBypassed (), setBypassed (b) | a change fades over the next block of two or more buffers |
    | getInfo ()                   | a text with the parameters and constants |
    | getNumParameters (), getNumConstants () | |
    | getConstant (i), getConstantId (i) | the constants the module published (names and values) |

    `dsp[i] = v` and `dsp[i]` set and read parameter i.

    Processing cleans every sample that is not a normal float (zero, denormal, infinite, NaN)
    to 0 before and after the module, takes the instance's spin lock (the other changing calls
    take it too), and allocates nothing: the channel table lives on the stack and the dry
    signal of a bypass fade goes into a buffer made by prepareToPlay. Buffers longer than the
    prepared block are refused. Every failure is thrown as a String, which the interpreter
    reports as a script error; no failure leaves the lock held.

    Buffer constants refer to the module's memory; when the instance ends they are emptied, so
    a script that still holds one sees an empty buffer.
*/
class DspInstance : public ConstScriptingObject,
                    public AssignableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspInstance>;

    static constexpr int maxNumConstants = 64;
    static constexpr int maxNumChannels = 16;

    /** The largest sample rate and block size that prepareToPlay() accepts. */
    static constexpr double maxSampleRate = 1.0e6;
    static constexpr int maxBlockSize = 65536;

    DspInstance (DspFactory* factory, const juce::String& moduleName);
    ~DspInstance() override;

    /** Makes the module and the script interface; throws a String when the module cannot be
        made (a library that is not loaded, an unknown name).
    */
    void initialise();

    /** Sets the logger that learns of processing problems and the id it files them under. */
    void setDebugLogger (DebugLogger* logger, const juce::Identifier& logId);

    //==============================================================================
    juce::Identifier getObjectName() const override                 { return "DspModule"; }
    juce::String getDisplayName() const override                    { return "DSP object"; }
    juce::String getValueText() const override                      { return moduleName; }

    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override;

    //==============================================================================
    void processBlock (const juce::var& data);
    void prepareToPlay (double sampleRate, int blockSize);
    void setParameter (int index, float value);
    juce::var getParameter (int index) const;
    void setStringParameter (int index, const juce::String& text);
    juce::String getStringParameter (int index) const;
    bool isBypassed() const noexcept                                { return bypassed.load(); }
    void setBypassed (bool shouldBeBypassed);
    juce::String getInfo() const;
    int getNumParameters() const;
    int getNumModuleConstants() const;
    juce::var getConstant (int index) const;
    juce::String getConstantId (int index) const;

    const juce::String& getModuleName() const noexcept              { return moduleName; }
    const juce::Identifier& getModuleId() const noexcept            { return moduleId; }
    DspBaseObject* getModule() const noexcept                       { return object; }
    bool isPrepared() const noexcept                                { return prepared.load(); }

    /** True for a non-empty name of ASCII letters, digits and _ - : # @ $ %: the names that
        become the instance's id in log messages.
    */
    static bool isValidModuleId (const juce::String& name);

private:
    void registerMethods();
    void addModuleConstants();
    void processChannels (float** channels, int numChannels, int numSamples);

    juce::SpinLock lock;
    DebugLogger* debugLogger = nullptr;

    /** The module of the script processor, which the log's failures name. Made with the
        instance, so that the audio thread only copies the reference.
    */
    juce::WeakReference<Processor> logProcessor;
    const juce::String moduleName;
    juce::Identifier moduleId;

    DspBaseObject* object = nullptr;
    DspFactory::Ptr factory;
    DynamicDspLibrary::Ptr library;

    /** The constant slots in use: their names, and which hold buffers of module memory
        (slot, module constant index).
    */
    juce::Array<juce::Identifier> constantIds;
    juce::Array<std::pair<int, int>> bufferConstants;

    juce::AudioBuffer<float> bypassBuffer;
    int preparedBlockSize = 0;
    std::atomic<bool> bypassed { false };
    bool bypassChangePending = false;
    std::atomic<bool> prepared { false };

    JUCE_DECLARE_NON_COPYABLE (DspInstance)
};

} // namespace kobu
