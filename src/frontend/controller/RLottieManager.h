#pragma once

#include "frontend/controller/ControlledObject.h"

#include <juce_core/juce_core.h>

namespace kobu
{

/** The manager that Lottie animations render through. Animations keep only a weak reference
    to it.

    The error text tells why the manager cannot render; it is empty once the manager has been
    initialised.
*/
class RLottieManager
{
public:
    RLottieManager() = default;
    virtual ~RLottieManager()                                       { masterReference.clear(); }

    /** The folder a renderer library would be loaded from. */
    virtual juce::File getLibraryFolder() const = 0;

    /** Prepares the manager. The renderer is part of the program, so nothing is loaded: this
        only clears the error text.
    */
    virtual void init()                                             { errorText = {}; }

    const juce::String& getErrorText() const noexcept               { return errorText; }

protected:
    juce::String errorText { "This Manager is not initialised. Call init() before using it" };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieManager)
    JUCE_DECLARE_NON_COPYABLE (RLottieManager)
};

/** The main controller's Lottie manager, registered with the controller as a controlled
    object.
*/
class KobuRLottieManager : public RLottieManager,
                           public ControlledObject
{
public:
    explicit KobuRLottieManager (MainController* mc)
        : ControlledObject (mc, true)
    {
    }

    juce::File getLibraryFolder() const override                    { return juce::File ("/usr/local/lib/"); }

    JUCE_DECLARE_NON_COPYABLE (KobuRLottieManager)
};

} // namespace kobu
