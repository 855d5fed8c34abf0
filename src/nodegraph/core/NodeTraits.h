#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/network/RuntimeTarget.h"

#include <type_traits>

namespace brel { struct ExternalData; }

namespace vantra
{

/** What a compiled node class may offer beyond the operations every node has (prepare,
    reset, process, processFrame), found at compile time.

    - NumChannels: a fixed channel count (fix sets it; containers take their first child's);
    - handleKobuEvent (kobu::KobuEvent&), handleModulation (double&) -> bool,
      initialise (void* ownerNode), setExternalData (const void*, int) or the typed
      setExternalData (const brel::ExternalData&, int) of the data bases;
    - isPolyphonic(), isProcessingKobuEvent(), hasTail(), isSuspendedOnSilence(): static
      constexpr flags;
    - runtime targets: getRuntimeTarget() (a node that follows one source of the module tree)
      or connectToRuntimeTarget (bool, const kobu::runtime_target::connection&) (a container or
      wrapper that passes a source's message on to the targets inside it).
*/
struct NodeTraits
{
    template <typename T>
    static constexpr int getFixedChannelAmount()
    {
        if constexpr (requires { T::NumChannels; })
            return T::NumChannels;
        else
            return -1;
    }

    template <typename T>
    static constexpr bool canProcessFrame (int numChannels)
    {
        const int fixed = getFixedChannelAmount<T>();
        return fixed == -1 || fixed == numChannels;
    }

    template <typename T>
    static constexpr bool hasEvents = requires (T& t, kobu::KobuEvent& e) { t.handleKobuEvent (e); };

    template <typename T>
    static constexpr bool hasModulation = requires (T& t, double& v) { { t.handleModulation (v) } -> std::convertible_to<bool>; };

    template <typename T>
    static constexpr bool hasInitialise = requires (T& t, void* n) { t.initialise (n); };

    template <typename T>
    static constexpr bool hasExternalData = requires (T& t, const void* d, int i) { t.setExternalData (d, i); };

    /** A data base (display buffer, filter, ...) takes the holder's block itself. */
    template <typename T>
    static constexpr bool hasTypedExternalData = requires (T& t, const brel::ExternalData& d, int i) { t.setExternalData (d, i); };

    template <typename T>
    static constexpr bool hasRuntimeConnection = requires (T& t, const kobu::runtime_target::connection& c) { t.connectToRuntimeTarget (true, c); };

    template <typename T>
    static constexpr bool hasRuntimeTarget = requires (T& t) { { t.getRuntimeTarget() } -> std::convertible_to<kobu::runtime_target::target_base*>; };

    /** True when the node is a runtime target, or holds one. */
    template <typename T>
    static constexpr bool hasRuntimeTargets()       { return hasRuntimeConnection<T> || hasRuntimeTarget<T>; }

    template <typename T>
    static constexpr bool isPolyphonic()
    {
        if constexpr (requires { T::isPolyphonic(); })
            return T::isPolyphonic();
        else
            return false;
    }

    template <typename T>
    static constexpr bool isProcessingKobuEvent()
    {
        if constexpr (requires { T::isProcessingKobuEvent(); })
            return T::isProcessingKobuEvent();
        else
            return false;
    }

    template <typename T>
    static constexpr bool hasTail()
    {
        if constexpr (requires { T::hasTail(); })
            return T::hasTail();
        else
            return false;
    }

    template <typename T>
    static constexpr bool isSuspendedOnSilence()
    {
        if constexpr (requires { T::isSuspendedOnSilence(); })
            return T::isSuspendedOnSilence();
        else
            return false;
    }

    /** Calls handleKobuEvent when the node has it. */
    template <typename T>
    static void forwardEvent (T& t, kobu::KobuEvent& e)
    {
        if constexpr (hasEvents<T>)
            t.handleKobuEvent (e);
    }

    /** Calls setExternalData when the node has it. The untyped data always points to a
        `brel::ExternalData` block: a node with the typed form gets the block itself (and
        nothing for a null pointer).
    */
    template <typename T>
    static void forwardExternalData (T& t, const void* data, int index)
    {
        if constexpr (hasExternalData<T>)
            t.setExternalData (data, index);
        else if constexpr (hasTypedExternalData<T>)
        {
            if (data != nullptr)
                t.setExternalData (*static_cast<const brel::ExternalData*> (data), index);
        }
    }

    /** Hands a runtime source's connection message to the node's target, or to the targets
        inside it; nothing for a node without any.
    */
    template <typename T>
    static void forwardRuntimeConnection (T& t, bool shouldAdd, const kobu::runtime_target::connection& c)
    {
        if constexpr (hasRuntimeConnection<T>)
            t.connectToRuntimeTarget (shouldAdd, c);
        else if constexpr (hasRuntimeTarget<T>)
        {
            if (auto* target = t.getRuntimeTarget())
                target->handleConnectionMessage (shouldAdd, c);
        }
    }

    /** Calls initialise when the node has it. */
    template <typename T>
    static void forwardInitialise (T& t, void* ownerNode)
    {
        if constexpr (hasInitialise<T>)
            t.initialise (ownerNode);
    }
};

} // namespace vantra
