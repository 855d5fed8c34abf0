/*
 * Counts suspensions, so overlapping requests each need their own resume.
 */
#include "frontend/controller/ProcessingSwitches.h"

namespace kobu
{

void ProcessingSwitches::setProcessingSuspended (bool shouldBeSuspended) noexcept
{
    if (shouldBeSuspended)
    {
        processingSuspensions.fetch_add (1);
        return;
    }

    int current = processingSuspensions.load();

    // A failed exchange reloads current, so surplus resumes stop at zero.
    while (current > 0 && ! processingSuspensions.compare_exchange_weak (current, current - 1))
    {
    }
}

} // namespace kobu
