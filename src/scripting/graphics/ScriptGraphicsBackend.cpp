/*
 * Keeps the process-wide graphics backend in one static slot that is swapped and read atomically.
 * get() returns an owning pointer, so a backend in use outlives a later install().
 */
#include "scripting/graphics/ScriptGraphicsBackend.h"

#include <atomic>

namespace kobu
{

namespace
{
    std::shared_ptr<const ScriptGraphicsBackend>& scriptGraphicsBackendSlot()
    {
        static std::shared_ptr<const ScriptGraphicsBackend> slot;
        return slot;
    }
} // namespace

void ScriptGraphicsBackend::install (std::shared_ptr<const ScriptGraphicsBackend> backend)
{
    std::atomic_store (&scriptGraphicsBackendSlot(), std::move (backend));
}

std::shared_ptr<const ScriptGraphicsBackend> ScriptGraphicsBackend::get()
{
    return std::atomic_load (&scriptGraphicsBackendSlot());
}

} // namespace kobu
