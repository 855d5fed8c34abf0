#pragma once

#include "scripting/engine/KobuJavascriptEngine.h"

#include <functional>

namespace kobu
{

/** The part of the reference-cycle check that an object holding script values contributes:
    it walks its own values and reports them through the value walk here.

    A check walks every value that a compiled script holds and stops at the first cycle, which
    it describes as a path text ("Reference: a -> a.self.self"). It runs on a background worker
    that shows a status line and may ask it to stop.
*/
class KobuJavascriptEngine::CyclicReferenceCheckBase
{
public:
    /** A pair of a container and a value it reaches, with their paths. */
    struct Reference
    {
        Reference() = default;
        Reference (const juce::var& parentValue, const juce::var& childValue,
                   const juce::Identifier& parentPathId, const juce::Identifier& childPathId);

        /** The same container and the same value; paths do not count. */
        bool operator== (const Reference& other) const;

        juce::var parent, child;
        juce::Identifier parentPath, childPath;
        juce::String description;
    };

    /** The state of one check. */
    struct CycleCheckState
    {
        /** The progress value shown to the user, 0 to 1; may be null. */
        double* progress = nullptr;

        /** The worker's status line and stop request; either may be empty. */
        std::function<void (const juce::String&)> showStatus;
        std::function<bool()> shouldStop;

        juce::Array<Reference> references;
        juce::String resultText;
        int numChecked = 0;
        int depth = 0;
        bool depthExceeded = false;

        void setStatus (const juce::String& text) const     { if (showStatus) showStatus (text); }
        bool stopRequested() const                           { return shouldStop && shouldStop(); }
        void setProgress (double p) const                    { if (progress != nullptr) *progress = p; }
    };

    /** How deep the value walk goes before it stops the check. */
    static constexpr int maxCheckDepth = 200;

    virtual ~CyclicReferenceCheckBase() = default;

    /** Resets whatever the object keeps for a check. */
    virtual void prepareCyclicCheck() = 0;

    /** Walks the object's values; false stops the whole check (a cycle, the depth limit or a
        stop request).
    */
    virtual bool collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path) = 0;

    /** The value walk: the object's own part for a participant, the properties of an object
        and the elements of an array, each recorded with addReference. False stops the check.
    */
    static bool checkValueForCycles (CycleCheckState& data, const juce::var& value, const juce::Identifier& path);

    /** The walk of named values that a container holds (an object's properties, the values a
        function captured): each one that needs walking is recorded as reached from the
        container under path + "." + its name, and then walked. False stops the check.
    */
    static bool checkNamedValuesForCycles (CycleCheckState& data, const juce::var& container, const juce::Identifier& path,
                                           const juce::NamedValueSet& values);

    /** Records that the parent reaches the child, and every container that reaches the parent
        now reaches the child too; false when that closes a cycle (resultText says where).
    */
    static bool addReference (const juce::var& parent, const juce::Identifier& parentPath,
                              const juce::var& child, const juce::Identifier& childPath, CycleCheckState& data);

    /** True for values that need walking: participants, and objects and arrays that hold an
        object or an array.
    */
    static bool containsReferences (const juce::var& value);
};

} // namespace kobu
