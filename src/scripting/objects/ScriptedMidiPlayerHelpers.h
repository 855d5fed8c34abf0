#pragma once

// The sequence alias and the small helpers that the ScriptedMidiPlayer*.cpp files share.

#include "scripting/objects/ScriptedMidiPlayer.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"

namespace kobu::ScriptingObjects
{

namespace midiPlayerHelpers
{
    using Seq = KobuMidiSequence;

    /** One-based sequence indices: -1 names the current one, 0 and other negatives none. */
    inline bool namesASequence (int oneBasedIndex) noexcept
    {
        return oneBasedIndex == -1 || oneBasedIndex >= 1;
    }

    /** The pool collection for a MIDI-file reference: its expansion's, else the project's. */
    inline PoolCollection* getCollectionFor (MainController* mc, const juce::String& referenceText)
    {
        if (mc == nullptr)
            return nullptr;

        if (auto* expansions = mc->getExpansionHandler())
            if (auto* e = expansions->getExpansionForWildcardReference (referenceText))
                return e->getPoolCollection();

        auto* project = mc->getSampleManager().getProjectHandler();
        return project != nullptr ? project->getPoolCollection() : nullptr;
    }
} // namespace midiPlayerHelpers

using namespace midiPlayerHelpers;

} // namespace kobu::ScriptingObjects
