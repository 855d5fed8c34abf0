#include "scripting/objects/fixobj/Stack.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <atomic>

namespace kobu::fixobj
{

namespace
{
    std::atomic<Stack::ViewerCreator>& stackViewerCreator() noexcept
    {
        static std::atomic<Stack::ViewerCreator> creator { nullptr };
        return creator;
    }
}

Stack::Stack (ProcessorWithScriptingContent* processor, int numElementsToUse)
    : Array (processor, numElementsToUse)
{
    registerMethod1 ("insert", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* s = dynamic_cast<Stack*> (o);
        return s != nullptr && s->insert (v);
    });

    registerMethod0 ("isEmpty", [] (ApiClass* o) -> juce::var
    {
        auto* s = dynamic_cast<Stack*> (o);
        return s == nullptr || s->position == 0;
    });

    registerMethod0 ("clearQuick", [] (ApiClass* o) -> juce::var
    {
        if (auto* s = dynamic_cast<Stack*> (o))
            s->clearQuick();

        return juce::var::undefined();
    });
}

Stack::~Stack() = default;

bool Stack::insert (const juce::var& value)
{
    auto* source = dynamic_cast<ObjectReference*> (value.getObject());

    // A record of another layout (or an unbound one) would not be copied: it is refused.
    if (source == nullptr || ! source->isValid() || source->layoutHash != layoutHash
        || position >= elements.size() || indexOf (value) != -1)
        return false;

    elements.getObjectPointerUnchecked (position)->copyFrom (*source);
    ++position;
    return true;
}

void Stack::clear()
{
    Array::clear();
    position = 0;
}

void Stack::setViewerCreator (ViewerCreator newCreator) noexcept
{
    stackViewerCreator().store (newCreator);
}

juce::Component* Stack::createViewer (PooledUIUpdater* updater)
{
    if (auto creator = stackViewerCreator().load())
        return creator (*this, updater);

    return nullptr;
}

juce::Component* Stack::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    PooledUIUpdater* updater = nullptr;

    if (auto* p = getScriptProcessor())
        if (auto* mc = p->getMainControllerOfContent())
            updater = mc->getGlobalUIUpdater();

    return createViewer (updater);
}

juce::Identifier Stack::getObjectName() const
{
    static const juce::Identifier name ("FixObjectStack");
    return name;
}

} // namespace kobu::fixobj
