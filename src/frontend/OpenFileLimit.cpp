#include "frontend/OpenFileLimit.h"

#include <sys/resource.h>

namespace kobu
{

namespace openFileLimitHelpers
{
    static juce::int64 toInt64 (rlim_t value) noexcept
    {
        return value == RLIM_INFINITY ? -1 : (juce::int64) value;
    }
}

OpenFileLimit::Limits OpenFileLimit::getLimits()
{
    rlimit limit {};

    if (getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return {};

    return { openFileLimitHelpers::toInt64 (limit.rlim_cur), openFileLimitHelpers::toInt64 (limit.rlim_max) };
}

OpenFileLimit::Limits OpenFileLimit::raiseSoftLimit (juce::int64 wanted)
{
    rlimit limit {};

    if (getrlimit (RLIMIT_NOFILE, &limit) != 0 || wanted <= 0)
        return getLimits();

    auto target = (rlim_t) wanted;

    if (limit.rlim_max != RLIM_INFINITY && target > limit.rlim_max)
        target = limit.rlim_max;

    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= target)
        return getLimits();

    // The hard limit is handed back as it is.
    limit.rlim_cur = target;
    setrlimit (RLIMIT_NOFILE, &limit);

    return getLimits();
}

} // namespace kobu
