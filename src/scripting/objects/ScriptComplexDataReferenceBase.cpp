#include "scripting/objects/ScriptComplexDataReferenceBase.h"

#include "complexdata/ExternalDataHolder.h"
#include "core/modules/Processor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>

namespace kobu::ScriptingObjects
{

namespace
{
    ScriptComplexDataReferenceBase* asDataReference (ApiClass* o) noexcept
    {
        return dynamic_cast<ScriptComplexDataReferenceBase*> (o);
    }
}

ScriptComplexDataReferenceBase::ScriptComplexDataReferenceBase (ProcessorWithScriptingContent* processor, int indexToUse,
                                                                DataType typeToUse, brel::ExternalDataHolder* holderToUse)
    : ConstScriptingObject (processor, 0),
      type (typeToUse),
      index (indexToUse),
      holder (holderToUse != nullptr ? holderToUse : dynamic_cast<brel::ExternalDataHolder*> (processor)),
      displayCallback (std::make_unique<WeakCallbackHolder> (processor, this, juce::var(), 1)),
      contentCallback (std::make_unique<WeakCallbackHolder> (processor, this, juce::var(), 1))
{
    // A holder that is a module is followed weakly: the reference outlives modules that go.
    holderModule = dynamic_cast<Processor*> (holder);

    resolveData();
}

void ScriptComplexDataReferenceBase::registerSharedMethod (SharedMethod method)
{
    switch (method)
    {
        case SharedMethod::getCurrentlyDisplayedIndex:
            registerMethod0 ("getCurrentlyDisplayedIndex", [] (ApiClass* o) -> juce::var
            {
                auto* r = asDataReference (o);
                auto* d = r != nullptr ? r->getDataObject() : nullptr;
                return d != nullptr ? juce::var ((double) d->getLastDisplayIndex()) : juce::var (0);
            });
            break;

        case SharedMethod::setDisplayCallback:
            registerMethod1 ("setDisplayCallback", [] (ApiClass* o, const juce::var& f) -> juce::var
            {
                if (auto* r = asDataReference (o)) r->setCallback (f, true);
                return juce::var::undefined();
            });
            break;

        case SharedMethod::setContentCallback:
            registerMethod1 ("setContentCallback", [] (ApiClass* o, const juce::var& f) -> juce::var
            {
                if (auto* r = asDataReference (o)) r->setCallback (f, false);
                return juce::var::undefined();
            });
            break;

        case SharedMethod::linkTo:
            registerMethod1 ("linkTo", [] (ApiClass* o, const juce::var& other) -> juce::var
            {
                if (auto* r = asDataReference (o)) r->linkTo (other);
                return juce::var::undefined();
            });
            break;
    }
}

ScriptComplexDataReferenceBase::~ScriptComplexDataReferenceBase()
{
    if (auto* d = complexObject.get())
        d->removeEventListener (this);

    holder = nullptr;
    contentCallback.reset();
    displayCallback.reset();
    complexObject = nullptr;
}

brel::ExternalDataHolder* ScriptComplexDataReferenceBase::getHolder() const noexcept
{
    const auto holderLives = holder != nullptr && (holderModule != nullptr || dynamic_cast<Processor*> (holder) == nullptr);
    return holderLives ? holder : nullptr;
}

void ScriptComplexDataReferenceBase::resolveData()
{
    if (auto* old = complexObject.get())
        old->removeEventListener (this);

    complexObject = nullptr;

    const auto holderLives = holder != nullptr && (holderModule != nullptr || dynamic_cast<Processor*> (holder) == nullptr);

    if (! holderLives)
        return;

    if (auto* d = holder->getComplexBaseType (type, index))
    {
        complexObject = d;
        d->addEventListener (this);
    }
}

void ScriptComplexDataReferenceBase::setCallback (const juce::var& function, bool isDisplayCallback)
{
    if (dynamic_cast<WeakCallbackHolder::CallableObject*> (function.getObject()) == nullptr)
        return;

    auto& slot = isDisplayCallback ? displayCallback : contentCallback;
    WeakCallbackHolder newCallback (getScriptProcessor(), this, function, 1);
    newCallback.holdFunctionStrongly();
    *slot = std::move (newCallback);
    slot->registerAsCallbackSource (this, "onComplexDataEvent");
}

void ScriptComplexDataReferenceBase::linkTo (const juce::var& otherValue)
{
    auto* other = dynamic_cast<ScriptComplexDataReferenceBase*> (otherValue.getObject());

    // Not a data object, or one of another kind: reported silently, nothing changes.
    if (other == nullptr)
    {
        reportSilently ("Not a data object");
        return;
    }

    if (other->type != type)
    {
        reportSilently ("Type mismatch");
        return;
    }

    const auto lives = [] (const ScriptComplexDataReferenceBase& r)
    {
        return r.holder != nullptr && (r.holderModule != nullptr || dynamic_cast<Processor*> (r.holder) == nullptr);
    };

    if (! lives (*this) || ! lives (*other) || other->holder->getComplexBaseType (type, other->index) == nullptr)
        return;

    if (auto* d = complexObject.get())
        d->removeEventListener (this);

    holder->linkTo (type, *other->holder, other->index, index);
    resolveData();
}

namespace
{
    std::atomic<ScriptComplexDataReferenceBase::PopupCreator>& popupCreator() noexcept
    {
        static std::atomic<ScriptComplexDataReferenceBase::PopupCreator> creator { nullptr };
        return creator;
    }
} // namespace

void ScriptComplexDataReferenceBase::setPopupCreator (PopupCreator newCreator) noexcept
{
    popupCreator().store (newCreator);
}

juce::Component* ScriptComplexDataReferenceBase::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    auto* data = getDataObject();
    auto creator = popupCreator().load();

    if (data == nullptr || creator == nullptr)
        return nullptr;

    // The creator (interface code) gives it its size.
    return creator (type, *data);
}

void ScriptComplexDataReferenceBase::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType eventType, juce::var value)
{
    auto& callback = eventType == ComplexDataUIUpdaterBase::EventType::DisplayIndex ? displayCallback : contentCallback;

    if (callback != nullptr && callback->isValid())
        callback->callWithOneArgument (value);
}

} // namespace kobu::ScriptingObjects
