/*
 * Numbers host sets from one atomic counter and keeps the current cause per thread, restored when
 * a nested scope ends.
 */
#include "frontend/controller/HostSetOrder.h"

namespace kobu
{

namespace
{
    thread_local uint64_t currentCause = 0;
}

std::atomic<uint64_t> HostSetOrder::latest { 0 };

uint64_t HostSetOrder::takeNext() noexcept
{
    // fetch_add returns the old value: the first number is 1, never 0.
    return latest.fetch_add (1) + 1;
}

uint64_t HostSetOrder::getLatest() noexcept
{
    return latest.load();
}

uint64_t HostSetOrder::getCurrentCause() noexcept
{
    return currentCause;
}

HostSetOrder::Scope::Scope (uint64_t hostSetNumber) noexcept
    : previous (currentCause)
{
    currentCause = hostSetNumber;
}

HostSetOrder::Scope::~Scope()
{
    currentCause = previous;
}

} // namespace kobu
