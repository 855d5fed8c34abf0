#pragma once

// The method and property names, the default properties and the small helpers that the
// ScriptComponent*.cpp files share.

#include "scripting/components/ScriptComponent.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/engine/ScriptNameCache.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingApi
{

// The names of the methods and properties, made once.
namespace componentLiterals
{
    const juce::Identifier text ("text");
    const juce::Identifier visible ("visible");
    const juce::Identifier enabled ("enabled");
    const juce::Identifier locked ("locked");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier tooltip ("tooltip");
    const juce::Identifier bgColour ("bgColour");
    const juce::Identifier itemColour ("itemColour");
    const juce::Identifier itemColour2 ("itemColour2");
    const juce::Identifier textColour ("textColour");
    const juce::Identifier macroControl ("macroControl");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier isPluginParameter ("isPluginParameter");
    const juce::Identifier pluginParameterName ("pluginParameterName");
    const juce::Identifier pluginParameterGroup ("pluginParameterGroup");
    const juce::Identifier deferControlCallback ("deferControlCallback");
    const juce::Identifier isMetaParameter ("isMetaParameter");
    const juce::Identifier automationID ("automationID");
    const juce::Identifier linkedTo ("linkedTo");
    const juce::Identifier useUndoManager ("useUndoManager");
    const juce::Identifier parentComponent ("parentComponent");
    const juce::Identifier processorId ("processorId");
    const juce::Identifier parameterId ("parameterId");
    const juce::Identifier set ("set");
    const juce::Identifier get ("get");
    const juce::Identifier getId ("getId");
    const juce::Identifier getValue ("getValue");
    const juce::Identifier setValue ("setValue");
    const juce::Identifier setValueNormalized ("setValueNormalized");
    const juce::Identifier setValueWithUndo ("setValueWithUndo");
    const juce::Identifier getValueNormalized ("getValueNormalized");
    const juce::Identifier setColour ("setColour");
    const juce::Identifier setPosition ("setPosition");
    const juce::Identifier setTooltip ("setTooltip");
    const juce::Identifier showControl ("showControl");
    const juce::Identifier addToMacroControl ("addToMacroControl");
    const juce::Identifier getWidth ("getWidth");
    const juce::Identifier getHeight ("getHeight");
    const juce::Identifier getLocalBounds ("getLocalBounds");
    const juce::Identifier getChildComponents ("getChildComponents");
    const juce::Identifier changed ("changed");
    const juce::Identifier getGlobalPositionX ("getGlobalPositionX");
    const juce::Identifier getGlobalPositionY ("getGlobalPositionY");
    const juce::Identifier setControlCallback ("setControlCallback");
    const juce::Identifier getAllProperties ("getAllProperties");
    const juce::Identifier setZLevel ("setZLevel");
    const juce::Identifier setKeyPressCallback ("setKeyPressCallback");
    const juce::Identifier setConsumedKeyPresses ("setConsumedKeyPresses");
    const juce::Identifier loseFocus ("loseFocus");
    const juce::Identifier grabFocus ("grabFocus");
    const juce::Identifier setLocalLookAndFeel ("setLocalLookAndFeel");
    const juce::Identifier sendRepaintMessage ("sendRepaintMessage");
    const juce::Identifier fadeComponent ("fadeComponent");
    const juce::Identifier updateValueFromProcessorConnection ("updateValueFromProcessorConnection");
    const juce::Identifier setStyleSheetProperty ("setStyleSheetProperty");
    const juce::Identifier setStyleSheetClass ("setStyleSheetClass");
    const juce::Identifier setStyleSheetPseudoState ("setStyleSheetPseudoState");
} // namespace componentLiterals

using ScriptComponent = Content::ScriptComponent;
using Cable = vantra::routing::GlobalRoutingManager::Cable;

namespace componentHelpers
{
    namespace ids
    {
        const juce::Identifier Control ("Control"), type ("type"), id ("id"), value ("value");
        const juce::Identifier Component ("Component"), klass ("class");
        const juce::Identifier ComponentStyleSheetProperties ("ComponentStyleSheetProperties");
    }

    inline const juce::Identifier& baseId (int index)
    {
        static const juce::Identifier list[] = {
            "text", "visible", "enabled", "locked", "x", "y", "width", "height", "min", "max",
            "defaultValue", "tooltip", "bgColour", "itemColour", "itemColour2", "textColour",
            "macroControl", "saveInPreset", "isPluginParameter", "pluginParameterName",
            "pluginParameterGroup", "deferControlCallback", "isMetaParameter", "linkedTo",
            "automationID", "useUndoManager", "parentComponent", "processorId", "parameterId"
        };

        static_assert (std::size (list) == (size_t) ScriptComponent::numProperties);
        return list[index];
    }

    /** A number through a float: zero, subnormal, infinite and NaN values become 0. */
    inline float sanitise (double v) noexcept
    {
        const auto f = (float) v;
        return std::fpclassify (f) == FP_NORMAL ? f : 0.0f;
    }

    inline bool isNumber (const juce::var& v) noexcept
    {
        return v.isDouble() || v.isInt() || v.isInt64() || v.isBool();
    }

    /** The content of the processor, found while the base classes are built. */
    inline Content* findContent (ProcessorWithScriptingContent* p)
    {
        return p != nullptr ? p->getScriptingContent() : nullptr;
    }

    inline UpdateDispatcher* findDispatcher (ProcessorWithScriptingContent* p)
    {
        auto* c = findContent (p);
        return c != nullptr ? c->getUpdateDispatcher() : nullptr;
    }

    /** The first node below the root (depth first, a node before its children) whose "id" is
        the name.
    */
    inline juce::ValueTree findNodeWithId (const juce::ValueTree& root, const juce::var& name)
    {
        for (const auto& child : root)
        {
            if (auto* id = child.getPropertyPointer (ids::id); id != nullptr && *id == name)
                return child;

            if (auto found = findNodeWithId (child, name); found.isValid())
                return found;
        }

        return {};
    }

    /** The default properties every component starts with, made once per process (a
        component's "text" is then set to its name).
    */
    inline const juce::NamedValueSet& getBaseDefaultValues()
    {
        static const juce::NamedValueSet defaults = []
        {
            namespace L = componentLiterals;
            juce::NamedValueSet d;
            d.set (L::text, juce::String());
            d.set (L::visible, true);
            d.set (L::enabled, true);
            d.set (L::locked, false);
            d.set (L::min, 0.0);
            d.set (L::max, 1.0);
            d.set (L::tooltip, juce::String());
            d.set (L::bgColour, (juce::int64) 0x55FFFFFF);
            d.set (L::itemColour, (juce::int64) 0x66333333);
            d.set (L::itemColour2, (juce::int64) 0xFB111111);
            d.set (L::textColour, (juce::int64) 0xFFFFFFFF);
            d.set (L::macroControl, -1);
            d.set (L::saveInPreset, true);
            d.set (L::defaultValue, 0);
            d.set (L::isPluginParameter, false);
            d.set (L::pluginParameterName, juce::String());
            d.set (L::pluginParameterGroup, juce::String());
            d.set (L::deferControlCallback, false);
            d.set (L::isMetaParameter, false);
            d.set (L::automationID, juce::String());
            d.set (L::linkedTo, juce::String());
            d.set (L::useUndoManager, false);
            d.set (L::parentComponent, juce::String());
            d.set (L::processorId, juce::String (" "));
            d.set (L::parameterId, juce::String());
            return d;
        }();

        return defaults;
    }

    inline bool isOnThread (MainController* mc, TargetThread t)
    {
        return mc != nullptr && mc->getEngineLocks().classifyCurrentThread() == t;
    }

    inline bool isOnAudioThread (MainController* mc)
    {
        if (mc == nullptr)
            return false;

        const auto t = mc->getEngineLocks().classifyCurrentThread();
        return t == TargetThread::AudioThread || t == TargetThread::AudioExportThread;
    }

    /** Calls the function with the object as a component; void for any other object. */
    template <typename Fn>
    juce::var onComponent (ApiClass* o, Fn&& fn)
    {
        if (auto* c = dynamic_cast<ScriptComponent*> (o))
            return fn (*c);

        return {};
    }

    /** The index of the property that scripts name by the text (get() and set()), or -1 (also
        for an empty text). The name's identifier comes from the scripts' name cache: the same
        identifier as one made from the text, without a look-up in JUCE's string pool per call.
    */
    inline int findPropertyIndexByName (const ScriptComponent& c, const juce::String& text)
    {
        if (text.isEmpty())
            return -1;

        return c.getIndexFor (ScriptNameCache::get ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }));
    }

    /** Holds the read side of a spin lock; a caller that may not wait (the audio thread) takes
        it unless another thread writes, so that other readers never turn it away.
    */
    struct ScopedRead
    {
        ScopedRead (ReadWriteSpinLock& l, bool mayWait) noexcept
            : lock (l), state (mayWait ? l.enterRead() : l.enterReadUnlessWriting()) {}

        ~ScopedRead() noexcept
        {
            if (state == ReadWriteSpinLock::ReadState::counted)
                lock.exitRead();
        }

        bool isLocked() const noexcept      { return state != ReadWriteSpinLock::ReadState::failed; }

        ReadWriteSpinLock& lock;
        const ReadWriteSpinLock::ReadState state;
    };
} // namespace componentHelpers

using namespace componentHelpers;

} // namespace kobu::ScriptingApi
