#pragma once

// The template part of OpaqueNode (included at the end of OpaqueNode.h).

#include "nodegraph/core/NodeTraits.h"

namespace vantra
{

template <typename T>
void OpaqueNode::create()
{
    static_assert (alignof (T) <= alignment, "a node object needs at most 16-byte alignment");

    auto* storage = allocateObjectSize (sizeof (T));
    T* obj = nullptr;

    // The table goes in only once the object exists: a constructor that throws leaves a blank
    // node.
    try
    {
        obj = new (storage) T();
    }
    catch (...)
    {
        callDestructor();
        throw;
    }

    destructFunc = [] (void* o) { static_cast<T*> (o)->~T(); };

    prepareFunc = [] (void* o, PrepareSpecs* s) { static_cast<T*> (o)->prepare (*s); };
    resetFunc = [] (void* o) { static_cast<T*> (o)->reset(); };
    processFunc = [] (void* o, ProcessData* d) { static_cast<T*> (o)->process (*d); };

    // A node fixed to two channels refuses one-channel frames (and the other way round):
    // its frame code would read and write a sample the frame does not have.
    if constexpr (NodeTraits::canProcessFrame<T> (1))
        monoFrameFunc = [] (void* o, span<1>* f) { static_cast<T*> (o)->processFrame (*f); };

    if constexpr (NodeTraits::canProcessFrame<T> (2))
        stereoFrameFunc = [] (void* o, span<2>* f) { static_cast<T*> (o)->processFrame (*f); };

    initFunc = [] (void* o, void* owner) { NodeTraits::forwardInitialise (*static_cast<T*> (o), owner); };
    eventFunc = [] (void* o, kobu::KobuEvent* e) { NodeTraits::forwardEvent (*static_cast<T*> (o), *e); };
    externalDataFunc = [] (void* o, const void* d, int i) { NodeTraits::forwardExternalData (*static_cast<T*> (o), d, i); };

    if constexpr (NodeTraits::hasModulation<T>)
        modFunc = [] (void* o, double* v) { return static_cast<T*> (o)->handleModulation (*v) ? 1 : 0; };
    else
        modFunc = [] (void*, double*) { return 0; };


    if constexpr (requires { obj->getRuntimeTarget(); })
        runtimeTargetFunc = [] (void* o) -> kobu::runtime_target::target_base* { return static_cast<T*> (o)->getRuntimeTarget(); };
    else
        runtimeTargetFunc = nullptr;

    if constexpr (NodeTraits::hasRuntimeTargets<T>())
        runtimeConnectionFunc = [] (void* o, bool add, const kobu::runtime_target::connection* c)
        {
            NodeTraits::forwardRuntimeConnection (*static_cast<T*> (o), add, *c);
        };
    else
        runtimeConnectionFunc = nullptr;

    isPoly = NodeTraits::isPolyphonic<T>();
    processesEvents = NodeTraits::isProcessingKobuEvent<T>();
    hasTail = NodeTraits::hasTail<T>();
    isSuspendedOnSilence = NodeTraits::isSuspendedOnSilence<T>();
    numChannels = NodeTraits::getFixedChannelAmount<T>();

    if constexpr (requires { obj->readModulationProperties (modulationProperties); })
        obj->readModulationProperties (modulationProperties);

    if constexpr (requires (juce::Array<parameter::Definition>& l) { obj->createParameters (l); })
    {
        juce::Array<parameter::Definition> list;
        obj->createParameters (list);
        fillParameterList (list);
    }

    if constexpr (requires { obj->getDescription(); })
        description = obj->getDescription();
    else
        description = {};
}

} // namespace vantra
