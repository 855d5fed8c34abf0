#pragma once

#include "scripting/dsp/DynamicDspFactory.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace kobu
{

class MainController;

/** The factories of script DSP modules that every script of the process shares.

    The registry is made on the first acquire() and ends with the last holder; it starts with
    the core factory and gains a DynamicDspFactory for each library name that a script loads,
    which stays until the registry ends. Any thread except the audio thread: the registry's
    lock guards its lists.

    Loading module libraries at run time is what "Libraries.load" is for: a library comes only
    from the product's library folder, by a plain name (see DynamicDspFactory). A test or a
    fuzzer may switch the loading off (setModuleLibrariesAllowed()); while it is off, "load" of a
    library name gives a factory with the error code "MissingLibrary", and only "core" has
    modules.
*/
class DspFactoryRegistry
{
public:
    using Ptr = std::shared_ptr<DspFactoryRegistry>;

    /** The shared registry, made when nobody holds one. */
    static Ptr acquire();

    ~DspFactoryRegistry();

    /** The factory of that name: a static one, one loaded before, or a new dynamic factory,
        which exists also when its library could not be opened (its error code says why; a
        name that is no plain library name gives "MissingLibrary" without a look at a file).
    */
    DspFactory::Ptr load (const juce::String& name, const juce::String& argumentText);

    /** "Available static libraries: \n", the static ids one a line, "\nAvailable dynamic
        libraries: \n" and the dynamic ids one a line.
    */
    juce::String list() const;

    int getNumDynamicFactories() const;

    /** The main controller of the script processor whose "Libraries" object was made last
        (null until one was made for a processor); not owned.
    */
    MainController* getMainController() const noexcept          { return mainController.load(); }
    void setMainController (MainController* mc) noexcept        { mainController.store (mc); }

    static constexpr bool moduleLibrariesAllowedByDefault = true;

    static void setModuleLibrariesAllowed (bool shouldBeAllowed) noexcept;
    static bool areModuleLibrariesAllowed() noexcept;

private:
    DspFactoryRegistry();

    juce::CriticalSection lock;
    juce::ReferenceCountedArray<DspFactory> staticFactories;
    juce::ReferenceCountedArray<DynamicDspFactory> dynamicFactories;

    std::atomic<MainController*> mainController { nullptr };

    static std::atomic<bool> moduleLibrariesAllowed;

    JUCE_DECLARE_NON_COPYABLE (DspFactoryRegistry)
};

} // namespace kobu
