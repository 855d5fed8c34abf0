/*
 * Looks the owner up at each call, so the answer becomes null once the owner is destroyed.
 */
#include "frontend/controller/EditorRootLink.h"

namespace kobu
{

void EditorRootLink::clear (Owner* oldOwner) noexcept
{
    if (owner.get() == oldOwner)
        owner = nullptr;
}

juce::Component* EditorRootLink::getRootComponent() const
{
    auto* o = owner.get();
    return o != nullptr ? o->getEditorRootComponent() : nullptr;
}

} // namespace kobu
