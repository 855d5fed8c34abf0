#include "scripting/engine/LocalScopeCreator.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    // The running code of the calling thread and the root it runs in: plain thread storage,
    // so that marking a call costs two stores and never allocates.
    thread_local RootObject* runningRoot = nullptr;
    thread_local RootObject::LocalScopeCreator* runningCreator = nullptr;
}

RootObject::LocalScopeCreator::ScopedRunning::ScopedRunning (RootObject* root, LocalScopeCreator* creator) noexcept
    : previousRoot (runningRoot),
      previousCreator (runningCreator)
{
    runningRoot = root;
    runningCreator = creator;
}

RootObject::LocalScopeCreator::ScopedRunning::~ScopedRunning() noexcept
{
    runningRoot = previousRoot;
    runningCreator = previousCreator;
}

RootObject::LocalScopeCreator* RootObject::LocalScopeCreator::ScopedRunning::getCurrent (const RootObject* root) noexcept
{
    return root != nullptr && runningRoot == root ? runningCreator : nullptr;
}

} // namespace kobu
