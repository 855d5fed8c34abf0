#pragma once

#include "update/RealtimeContext.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/parameter/Definition.h"

#include <new>
#include <type_traits>

namespace kobu::runtime_target { struct target_base; struct connection; }

namespace vantra
{

/** A compiled node behind a table of plain functions.

    A creator (OpaqueNode::create, or a network's own creator) places one object of a node
    class in the node's storage and fills the table with that class's functions; afterwards
    the node is prepared, reset, processed by block or frame, sent events and given parameter
    values by index without knowing the class. An object of up to inlineSize bytes lives inside
    the node; a larger one in a zero-filled heap block of its size plus 16 bytes, at the
    block's address rounded up to 16.

    Threads: creation, fillParameterList() and destruction belong to the thread that owns the
    node while no other thread uses it. prepare() may throw an Error (for instance when the
    channel count does not suit the object). process(), the frame calls, reset(),
    handleKobuEvent(), handleModulation() and setParameter() never allocate, lock or throw:
    they run on the audio thread.

    @code
    OpaqueNode n;
    n.create<MyNetwork>();
    n.prepare ({ 48000.0, 512, 2 });    // may throw vantra::Error
    n.reset();
    n.setParameter (0, 0.5);
    n.process (data);
    @endcode
*/
class OpaqueNode
{
public:
    static constexpr size_t inlineSize = 128;
    static constexpr size_t alignment = 16;

    using DestructFunction = void (*) (void*);
    using PrepareFunction = void (*) (void*, PrepareSpecs*);
    using ResetFunction = void (*) (void*);
    using ProcessFunction = void (*) (void*, ProcessData*);
    using MonoFrameFunction = void (*) (void*, span<1>*);
    using StereoFrameFunction = void (*) (void*, span<2>*);
    using InitFunction = void (*) (void*, void* ownerNode);
    using EventFunction = void (*) (void*, kobu::KobuEvent*);
    using ExternalDataFunction = void (*) (void*, const void* data, int index);
    using ModulationFunction = int (*) (void*, double*);
    using RuntimeTargetFunction = kobu::runtime_target::target_base* (*) (void*);
    using RuntimeConnectionFunction = void (*) (void*, bool, const kobu::runtime_target::connection*);

    OpaqueNode();
    virtual ~OpaqueNode();

    //==============================================================================
    /** Makes the node an instance of T: destroys what it holds, places a T (default
        constructed) and fills the table from T's operations (see the node concept of the
        containers). T's parameters are installed from T::createParameters when it has it.
    */
    template <typename T>
    void create();

    /** Destroys the held object and gives storage for one of the size (inline or a fresh heap
        block, zero-filled and aligned to 16). The caller constructs the object there and fills
        the table.
    */
    void* allocateObjectSize (size_t numBytes);

    /** Destroys the held object (its destruct function), frees a heap block, clears the table,
        the flags, the parameters and the modulation properties. A blank node stays blank.
    */
    void callDestructor();

    /** Installs the parameters: sorted by index, equal indices by id (the caller's list is
        sorted in place), then copied.
    */
    void fillParameterList (juce::Array<parameter::Definition>& list);

    //==============================================================================
    void prepare (const PrepareSpecs& specs);
    void reset() noexcept KOBU_NONBLOCKING;
    void process (ProcessData& data) noexcept KOBU_NONBLOCKING;

    /** Processes a one-channel frame; an object that cannot (one fixed to two channels)
        leaves it untouched.
    */
    void processFrame (span<1>& frame) noexcept KOBU_NONBLOCKING;
    void processFrame (span<2>& frame) noexcept KOBU_NONBLOCKING;
    void handleKobuEvent (kobu::KobuEvent& e) noexcept KOBU_NONBLOCKING;

    /** Asks for a new modulation value; true and the value when the object produced one. */
    bool handleModulation (double& value) noexcept KOBU_NONBLOCKING;

    /** Sets a parameter through its setter; an index without a parameter does nothing. */
    void setParameter (int index, double value) noexcept KOBU_NONBLOCKING;

    void initialise (void* ownerNode);
    void setExternalData (const void* data, int index);

    /** The runtime target of an object that follows a source of the module tree (a
        modulation pickup), or null. The module hands it its sources' connection messages.
    */
    kobu::runtime_target::target_base* getRuntimeTarget() const noexcept
    {
        return runtimeTargetFunc != nullptr && object != nullptr ? runtimeTargetFunc (object) : nullptr;
    }

    /** True when the object is a runtime target or holds some (a compiled network whose
        containers hold a global cable node, a pitch pickup, ...).
    */
    bool hasRuntimeTargets() const noexcept             { return runtimeConnectionFunc != nullptr && object != nullptr; }

    /** Hands one runtime source's connection message to every runtime target of the object;
        a target of another kind or index ignores it. Nothing for an object without targets.
        Called where the node is connected (not on the audio thread); the caller keeps the
        audio thread out of the node while a target's state changes.
    */
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c)
    {
        if (hasRuntimeTargets())
            runtimeConnectionFunc (object, shouldAdd, &c);
    }

    //==============================================================================
    void* getObjectPtr() const noexcept                 { return object; }
    size_t getObjectSize() const noexcept               { return objectSize; }
    bool isInline() const noexcept                      { return object != nullptr && object == inlineAddress(); }
    bool hasObject() const noexcept                     { return object != nullptr; }
    int getNumParameters() const noexcept               { return parameters.size(); }
    const juce::Array<parameter::Definition>& getParameterList() const noexcept { return parameters; }

    /** A copy of the parameter list (what the wrapper node makes its parameters from). */
    juce::Array<parameter::Definition> createParameters() const { return parameters; }

    //==============================================================================
    modulation::ParameterProperties modulationProperties;
    juce::String description;
    bool hasPolyphonicVersion = false;
    bool isPoly = false;
    bool processesEvents = false;
    bool isNormalised = false;
    bool hasTail = false;
    bool isSuspendedOnSilence = false;
    bool mustBeWrapped = false;
    bool shouldInitialise = false;
    int numChannels = -1;
    int numDataObjects[5] {};

    DestructFunction destructFunc = nullptr;
    PrepareFunction prepareFunc = nullptr;
    ResetFunction resetFunc = nullptr;
    ProcessFunction processFunc = nullptr;
    MonoFrameFunction monoFrameFunc = nullptr;
    StereoFrameFunction stereoFrameFunc = nullptr;
    InitFunction initFunc = nullptr;
    EventFunction eventFunc = nullptr;
    ExternalDataFunction externalDataFunc = nullptr;
    ModulationFunction modFunc = nullptr;
    RuntimeTargetFunction runtimeTargetFunc = nullptr;
    RuntimeConnectionFunction runtimeConnectionFunc = nullptr;

private:
    void* inlineAddress() const noexcept;
    void clearTable() noexcept;

    void* object = nullptr;
    size_t objectSize = 0;
    alignas (alignment) unsigned char inlineStorage[inlineSize] {};
    void* heapBlock = nullptr;

    juce::Array<parameter::Definition> parameters;

    JUCE_DECLARE_NON_COPYABLE (OpaqueNode)
};

} // namespace vantra

#include "nodegraph/core/OpaqueNodeCreation.h"
