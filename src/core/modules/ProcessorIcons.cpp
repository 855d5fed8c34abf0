/*
 * Keeps one process-wide function pointer in an atomic, which install() replaces and get() calls.
 */
#include "core/modules/ProcessorIcons.h"

#include <atomic>

namespace kobu
{

namespace processorIconHelpers
{
    // Constant-initialised, so a global in another source file can install its function before
    // this file's own start-up code runs.
    std::atomic<ProcessorIcons::Function> iconFunction { nullptr };
}

bool ProcessorIcons::install (Function f) noexcept
{
    processorIconHelpers::iconFunction.store (f);
    return true;
}

juce::Path ProcessorIcons::get (const juce::String& name)
{
    if (auto f = processorIconHelpers::iconFunction.load())
        return f (name);

    return {};
}

} // namespace kobu
