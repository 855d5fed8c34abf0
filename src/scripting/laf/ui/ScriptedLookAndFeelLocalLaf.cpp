#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"

#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>
#include <vector>

namespace kobu::ScriptingObjects
{

namespace
{
    MainController* localLafControllerOf (ScriptedLookAndFeel* object)
    {
        return ProcessorWithScriptingContent::getMainControllerOf (object != nullptr ? object->getScriptProcessor() : nullptr);
    }
} // namespace

ScriptedLookAndFeel::LocalLaf::LocalLaf (ScriptedLookAndFeel* object)
    : Laf (localLafControllerOf (object)),
      weakLaf (object)
{
}

ScriptedLookAndFeel::LocalLaf::~LocalLaf()
{
    releaseWatchedComponents();
    weakLaf = nullptr;
}

ScriptedLookAndFeel* ScriptedLookAndFeel::LocalLaf::get()
{
    return weakLaf.get();
}

std::unique_ptr<juce::LookAndFeel> ScriptedLookAndFeel::LocalLaf::createForComponent (const juce::var& localLookAndFeelValue)
{
    if (auto* object = dynamic_cast<ScriptedLookAndFeel*> (localLookAndFeelValue.getObject()))
        return std::make_unique<LocalLaf> (object);

    return nullptr;
}

std::shared_ptr<juce::LookAndFeel> ScriptedLookAndFeel::LocalLaf::getSharedFor (ScriptedLookAndFeel* object)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (object != nullptr);

    // The shared instances that live, by their object. An instance whose object has gone
    // answers null (and is never taken for a new object at the same address).
    static std::vector<std::weak_ptr<LocalLaf>> shared;

    shared.erase (std::remove_if (shared.begin(), shared.end(), [] (const std::weak_ptr<LocalLaf>& w) { return w.expired(); }),
                  shared.end());

    for (const auto& w : shared)
        if (auto existing = w.lock(); existing != nullptr && existing->weakLaf.get() == object)
            return existing;

    auto created = std::make_shared<LocalLaf> (object);
    shared.push_back (created);
    return created;
}

} // namespace kobu::ScriptingObjects
