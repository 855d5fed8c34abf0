#pragma once

#include "scripting/components/ScriptComponentHelpers.h"

namespace kobu::ScriptingApi
{

/** Tells the value listener on the message thread about a value set on an audio thread. */
class ScriptComponent::AsyncValueUpdater : public LockfreeAsyncUpdater
{
public:
    explicit AsyncValueUpdater (ScriptComponent& c) : component (c) {}
    ~AsyncValueUpdater() override                   { cancelPendingUpdate(); }

    void handleAsyncUpdate() override               { component.notifyValueListener(); }

private:
    ScriptComponent& component;
};

} // namespace kobu::ScriptingApi
