#pragma once

namespace kobu::test
{

/** Counts the heap allocations that the current thread makes while the counter exists.

    Every test executable replaces the global operator new; only threads that have a counter
    in scope pay for the counting. Use it to prove that a render path does not allocate:

    @code
    kobu::test::ScopedAllocationCounter allocations;
    renderOneBlock();
    EXPECT_EQ (allocations.getCount(), 0);
    @endcode
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    int getCount() const noexcept { return count; }

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    friend void countAllocation() noexcept;
    ScopedAllocationCounter* previous = nullptr;
    int count = 0;
};

} // namespace kobu::test
