#pragma once

#include "identifiers/SharedIdentifiers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/*  The modulation matrix's stored connections: a "MatrixData" tree with one "Connection" child
    per connection of a source (a modulator of the global modulator container, by index) to a
    target (a matrix modulator or a modulated control, by id). The names are the shared ones.
*/
namespace MatrixIds
{
    /** The target id of a removed connection. */
    inline const juce::String noConnection { "No connection" };

    /** The least that the matrix's sources and targets need of the connection list. */
    struct Helpers
    {
        /** Adds a connection of the source to the target (or returns the one there). */
        static juce::ValueTree addConnection (juce::ValueTree matrixData, const juce::String& targetId, int sourceIndex,
                                              juce::UndoManager* um = nullptr)
        {
            for (auto c : matrixData)
                if (c[TargetId].toString() == targetId && (int) c[SourceIndex] == sourceIndex)
                    return c;

            juce::ValueTree c (Connection);
            c.setProperty (SourceIndex, sourceIndex, nullptr);
            c.setProperty (TargetId, targetId, nullptr);
            c.setProperty (Intensity, 1.0, nullptr);
            c.setProperty (Mode, 0, nullptr);
            c.setProperty (Inverted, false, nullptr);
            c.setProperty (AuxIndex, -1, nullptr);
            c.setProperty (AuxIntensity, 0.0, nullptr);
            matrixData.appendChild (c, um);
            return c;
        }

        /** Removes every connection of the source to the target; true when one was there. */
        static bool removeConnection (juce::ValueTree matrixData, const juce::String& targetId, int sourceIndex,
                                      juce::UndoManager* um = nullptr)
        {
            bool found = false;

            for (int i = matrixData.getNumChildren(); --i >= 0;)
            {
                auto c = matrixData.getChild (i);

                if (c[TargetId].toString() == targetId && (int) c[SourceIndex] == sourceIndex)
                {
                    matrixData.removeChild (i, um);
                    found = true;
                }
            }

            return found;
        }
    };
} // namespace MatrixIds

} // namespace kobu
