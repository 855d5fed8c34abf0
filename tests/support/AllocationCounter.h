#pragma once

#include <cstddef>

namespace kobu::test
{

/** Counts the heap calls that the current thread makes while the counter exists: every
    malloc, calloc, realloc, aligned allocation and free (of something), and so every operator
    new and delete too, which reach them.

    JUCE's HeapBlock, Array, MidiBuffer and AudioBuffer grow through malloc and realloc, not
    through operator new: a check of operator new alone would miss the most likely
    allocations of an audio path. Use it to prove that a render path touches no heap:

    @code
    kobu::test::ScopedAllocationCounter allocations;
    renderOneBlock();
    EXPECT_EQ (allocations.getCount(), 0);
    @endcode

    In the ordinary build every test executable replaces the C library's allocation functions
    (they count, then call the C library's own); in the sanitizer builds, whose runtimes own
    those functions, the counter listens through the sanitizers' allocation hooks. Only
    threads that have a counter in scope pay for the counting.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** The heap calls seen so far. */
    int getCount() const noexcept { return count; }

    /** The size in bytes of the largest block allocated so far (0 for none): shows that a path
        works on a caller's samples rather than on a copy of them.
    */
    std::size_t getLargestAllocation() const noexcept { return largest; }

    /** False in a build where the counter cannot see the heap (RealtimeSanitizer's, which
        checks the same itself).
    */
    static bool canCount() noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    friend void countHeapCall (std::size_t) noexcept;
    ScopedAllocationCounter* previous = nullptr;
    int count = 0;
    std::size_t largest = 0;
};

} // namespace kobu::test
