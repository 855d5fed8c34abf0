#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "frontend/controller/ControlledObject.h"
#include "resources/expansions/ExpansionHandler.h"

#include <atomic>

namespace kobu
{

class Expansion;
class MainController;

/** What a product whose expansions are whole instruments does differently, asked through
    one place.

    The product's expansion type is fixed when it is built ("Disabled", "FilesOnly" or "Full");
    only the type "Full" makes an expansion a full instrument (the compared text is
    case-sensitive). Everything that depends on the type asks here, so that tests can run the
    engine as a product of another type (ScopedExpansionType).
*/
class FullInstrumentExpansion
{
public:
    /** True when the product's expansion type is "Full". */
    static bool isFullExpansionType();

    /** The product's expansion type: the build's, unless a ScopedExpansionType replaces it. */
    static juce::String getExpansionType();

    /** Lets the process run as a product of another expansion type for its lifetime (tests),
        and puts the previous type back. Instances read the type when they are made.
    */
    struct ScopedExpansionType
    {
        explicit ScopedExpansionType (const juce::String& type);
        ~ScopedExpansionType();

        const juce::String previousType;

        JUCE_DECLARE_NON_COPYABLE (ScopedExpansionType)
    };

    /** The expansion handler's current expansion when the product's expansions are full
        instruments; null otherwise, without a handler or without a current expansion.
    */
    static Expansion* findActiveFullExpansion (MainController* mc);

    /** The comparison itself, for a given type text. */
    static bool isFullExpansionType (const juce::String& expansionType)  { return expansionType == "Full"; }

    //==============================================================================
    /** Keeps the product's own instrument while an expansion's instrument is loaded, and loads
        it again when the current expansion is cleared.

        The expansion handler makes one whenever an expansion becomes current while none was
        (with the module tree as it stands then) and replaces the one before. Clearing the
        current expansion, or any later notification without one before the restore ran,
        loads the kept tree with the voices stopped on the sample-loading thread; after that
        notifications without an expansion (a rescan) do nothing until an expansion is
        current again.
    */
    class DefaultHandler : public ControlledObject,
                           public ExpansionHandler::Listener
    {
    public:
        DefaultHandler (MainController* mc, const juce::ValueTree& defaultPreset);
        ~DefaultHandler() override;

        void expansionPackLoaded (Expansion* currentExpansion) override;

        const juce::ValueTree& getDefaultPreset() const noexcept    { return defaultPreset; }

        /** True while the kept tree is the loaded instrument, or its load has been started. */
        bool isRestored() const noexcept                            { return restored.load(); }

    private:
        const juce::ValueTree defaultPreset;
        std::atomic<bool> restored { true };

        JUCE_DECLARE_NON_COPYABLE (DefaultHandler)
    };
};

} // namespace kobu
