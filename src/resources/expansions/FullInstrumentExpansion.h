#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class Expansion;
class MainController;

/** What a product whose expansions are whole instruments does differently, asked through
    one place.

    The product's expansion type is fixed when it is built; only the type "Full" makes an
    expansion a full instrument (the compared text is case-sensitive).
*/
class FullInstrumentExpansion
{
public:
    /** True when the product was built with the expansion type "Full". */
    static bool isFullExpansionType();

    /** The expansion handler's current expansion when the product's expansions are full
        instruments; null otherwise, without a handler or without a current expansion.
    */
    static Expansion* findActiveFullExpansion (MainController* mc);

    /** The comparison itself, for a given type text. */
    static bool isFullExpansionType (const juce::String& expansionType)  { return expansionType == "Full"; }
};

} // namespace kobu
