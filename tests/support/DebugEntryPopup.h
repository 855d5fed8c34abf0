#pragma once

// The popup that the script debugger's watch table opens for a row, as a click asks for it.

#include "tools/debug/DebugInformationBase.h"
#include "scripting/engine/KobuJavascriptEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::test
{

/** The popup of the engine's top-level entry of that name, asked for by a click on the
    requester; null when there is no such entry or it shows none.
*/
inline std::unique_ptr<juce::Component> openDebugEntryPopup (KobuJavascriptEngine& engine, const juce::String& name,
                                                             juce::Component& requester)
{
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    for (int i = 0; i < engine.getDebugEntryCount(); ++i)
        if (auto entry = engine.getDebugEntry (i); entry != nullptr && entry->getTextForName() == name)
            return std::unique_ptr<juce::Component> (entry->createViewerComponent (click, &requester));

    return {};
}

} // namespace kobu::test
