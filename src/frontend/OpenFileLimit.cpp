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

OpenFileLimit::Limits OpenFileLimit::setLimits (juce::int64 numFiles)
{
    if (numFiles > 0)
    {
        // Both limits at once; a refusal (a hard limit that this process may not raise)
        // leaves both as they were.
        const rlimit limit { (rlim_t) numFiles, (rlim_t) numFiles };
        setrlimit (RLIMIT_NOFILE, &limit);
    }

    return getLimits();
}

} // namespace kobu
