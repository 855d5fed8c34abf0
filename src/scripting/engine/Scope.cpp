#include "scripting/engine/Scope.h"

#include "update/threading/ScopedBlockingByDesign.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <pthread.h>
#elif JUCE_WINDOWS
 #include <windows.h>
#endif

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The lowest address of the calling thread's stack, or 0 when it is not known. Read once
        per thread: asking the system may allocate (for the main thread it reads the process's
        memory map), so later runs on the audio thread do not.
    */
    std::uintptr_t getThreadStackEnd() noexcept
    {
        thread_local std::uintptr_t stackEnd = 0;
        thread_local bool known = false;

        if (known)
            return stackEnd;

        known = true;

        // Asked once per thread, also when the first script run of a thread is on the audio
        // thread: glibc reallocates a small buffer while it reads the thread's attributes.
        const ScopedBlockingByDesign blocking ("script stack bounds, once per thread");

       #if JUCE_LINUX || JUCE_BSD
        pthread_attr_t attributes;

        if (pthread_getattr_np (pthread_self(), &attributes) == 0)
        {
            void* address = nullptr;
            size_t size = 0;

            if (pthread_attr_getstack (&attributes, &address, &size) == 0)
                stackEnd = reinterpret_cast<std::uintptr_t> (address);

            pthread_attr_destroy (&attributes);
        }
       #elif JUCE_MAC
        const auto top = reinterpret_cast<std::uintptr_t> (pthread_get_stackaddr_np (pthread_self()));
        stackEnd = top - pthread_get_stacksize_np (pthread_self());
       #elif JUCE_WINDOWS
        ULONG_PTR low = 0, high = 0;
        GetCurrentThreadStackLimits (&low, &high);
        stackEnd = (std::uintptr_t) low;
       #endif

        return stackEnd;
    }

    std::uintptr_t getStackLimit (std::uintptr_t base) noexcept
    {
        const auto byBudget = base > (std::uintptr_t) KobuJavascriptEngine::maxCallStackBytes ? base - (std::uintptr_t) KobuJavascriptEngine::maxCallStackBytes : 0;
        const auto end = getThreadStackEnd();

        if (end == 0 || base <= end)
            return byBudget;

        const auto byThread = end + RootObject::Scope::minimumStackReserve;
        return juce::jmax (byBudget, byThread);
    }
}

RootObject::Scope::Scope (const Scope* parentScope, RootObject* rootObject, juce::DynamicObject* scopeObject) noexcept
    : parent (parentScope), root (rootObject),
      rootHolder (parentScope != nullptr ? nullptr : rootObject),
      scope (scopeObject),
      callDepth (parentScope != nullptr ? parentScope->callDepth + 1 : 0),
      stackBase (parentScope != nullptr ? parentScope->stackBase : reinterpret_cast<std::uintptr_t> (this)),
      stackLimit (parentScope != nullptr ? parentScope->stackLimit : getStackLimit (stackBase))
{
}

bool RootObject::Scope::isStackExhausted() const noexcept
{
   #if JUCE_GCC || JUCE_CLANG
    // The frame address is on the real stack, also where sanitizers move locals elsewhere.
    return reinterpret_cast<std::uintptr_t> (__builtin_frame_address (0)) < stackLimit;
   #else
    const char marker = 0;
    return reinterpret_cast<std::uintptr_t> (&marker) < stackLimit;
   #endif
}

RootObject::Scope::ForInRun* RootObject::Scope::findLoopRun (const LoopStatement* loop) const noexcept
{
    for (auto* s = this; s != nullptr; s = s->parent)
        for (auto* run = s->currentLoopStatement; run != nullptr; run = run->previous)
            if (run->loop == loop)
                return run;

    return nullptr;
}

} // namespace kobu
