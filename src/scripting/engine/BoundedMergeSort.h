#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kobu
{

/** A stable sort for comparisons that scripts write.

    A script's comparison may be no ordering at all: it may call equal what it calls smaller
    elsewhere, or answer at random (the common way to shuffle an array). std::sort and
    std::stable_sort assume a strict weak ordering; their insertion steps search without a
    bound and run off the start of the range when the answers disagree, and the host crashes.

    This is a bottom-up merge sort in which every step is bounded by the two runs it merges,
    so any answers keep it inside the range and every element ends in it exactly once: runs of
    1, 2, 4 ... elements are merged through a scratch buffer of the range's size. Equal
    elements keep their order. An exception thrown by the comparison leaves the elements in
    some order (each still there once) and reaches the caller.

    @code
    boundedMergeSort (values.data(), values.data() + values.size(), [] (const auto& a, const auto& b) { return a < b; });
    @endcode
*/
template <typename ElementType, typename Before>
void boundedMergeSort (ElementType* begin, ElementType* end, Before&& before)
{
    const auto n = (size_t) (end - begin);

    if (n < 2)
        return;

    std::vector<ElementType> scratch (n);

    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t start = 0; start + width < n; start += 2 * width)
        {
            const auto middle = start + width;
            const auto stop = middle + width < n ? middle + width : n;
            size_t left = start, right = middle, out = start;

            // The right run's element goes first only when it really comes before.
            while (left < middle && right < stop)
            {
                if (before (begin[right], begin[left]))
                    scratch[out++] = begin[right++];
                else
                    scratch[out++] = begin[left++];
            }

            while (left < middle)
                scratch[out++] = begin[left++];

            while (right < stop)
                scratch[out++] = begin[right++];

            for (size_t i = start; i < stop; ++i)
                begin[i] = std::move (scratch[i]);
        }
    }
}

} // namespace kobu
