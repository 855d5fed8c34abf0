#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define KOBU_TEST_HEAP_HOOKS 1
 #elif __has_feature (realtime_sanitizer)
  #define KOBU_TEST_HEAP_UNSEEN 1
 #endif
#endif

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define KOBU_TEST_HEAP_HOOKS 1
#endif

#if KOBU_TEST_HEAP_HOOKS
 #if __has_include (<sanitizer/allocator_interface.h>)
  #include <sanitizer/allocator_interface.h>
 #else
  // GCC's sanitizer headers leave out the allocator interface, but its runtimes have the call.
  extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                            void (*) (const volatile void*));
 #endif
#endif

namespace kobu::test
{

namespace
{
    // Read inside malloc: initial-exec, so that reading it never allocates.
    __attribute__ ((tls_model ("initial-exec"))) thread_local ScopedAllocationCounter* activeCounter = nullptr;
}

void countHeapCall (std::size_t bytes) noexcept
{
    for (auto* c = activeCounter; c != nullptr; c = c->previous)
    {
        ++c->count;
        c->largest = bytes > c->largest ? bytes : c->largest;
    }
}

ScopedAllocationCounter::ScopedAllocationCounter()
    : previous (activeCounter)
{
    activeCounter = this;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCounter = previous;
}

bool ScopedAllocationCounter::canCount() noexcept
{
   #if KOBU_TEST_HEAP_UNSEEN
    return false;
   #else
    return true;
   #endif
}

} // namespace kobu::test

#if KOBU_TEST_HEAP_HOOKS

//==============================================================================
// The sanitizer's runtime owns the allocation functions and tells its hooks about every call.
namespace
{
    void onMalloc (const volatile void*, std::size_t size)  { kobu::test::countHeapCall (size); }
    void onFree (const volatile void* p)               { if (p != nullptr) kobu::test::countHeapCall (0); }

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

#elif ! KOBU_TEST_HEAP_UNSEEN

//==============================================================================
// The ordinary build: the executable's allocation functions take the place of the C library's
// (for every library the program loads) and hand each call on to the C library's own.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        kobu::test::countHeapCall (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t num, std::size_t size)
    {
        kobu::test::countHeapCall (num * size);
        return __libc_calloc (num, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        kobu::test::countHeapCall (size);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        if (p != nullptr)
            kobu::test::countHeapCall (0);

        __libc_free (p);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        kobu::test::countHeapCall (size);
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        kobu::test::countHeapCall (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        kobu::test::countHeapCall (size);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}

#endif
