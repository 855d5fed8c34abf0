#pragma once

#include "scripting/dsp/DspFactory.h"

namespace kobu
{

/** A factory whose modules come from a module library file (see DynamicDspLibrary).

    The file is "lib/<name>.dylib" below the application data folder, or, where that is not
    there, "lib/<name>" with the platform's own ending for libraries (".so" on Linux; see
    getLibraryFileEndings()). Only a plain name (DspFactory::isValidLibraryName(): no
    separator, not "." or "..") is looked for, so the file is always directly inside that
    folder; a name with a separator opens nothing and gives "MissingLibrary". The factory
    exists also when the file could not be opened: its error code says why.

    | 0 "LoadingSuccessful" | or what the library's "initialise" returned |
    | 1 "Uninitialised"     | returned by the library |
    | 2 "MissingLibrary"    | no folder or no file (or a test switched the loading off) |
    | 3 "NoValidLibrary"    | the file could not be opened or has no "initialise" |
    | 4 "NoVersionMatch"    | returned by the library |

    Script methods besides those of DspFactory: "unloadToRecompile"() lets go of the library
    so that it can be rebuilt (modules made before keep it mapped until they end), and
    "reloadAfterRecompile"() opens the file again. The error codes are properties of the
    object. Any thread; the factory's lock guards its library and state.
*/
class DynamicDspFactory : public DspFactory
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DynamicDspFactory>;

    enum ErrorCode
    {
        LoadingSuccessful = 0,
        Uninitialised,
        MissingLibrary,
        NoValidLibrary,
        NoVersionMatch
    };

    /** Opens the library when loading module libraries is allowed (see
        DspFactoryRegistry::setModuleLibrariesAllowed()).
    */
    DynamicDspFactory (const juce::String& libraryName, const juce::String& argumentText);
    ~DynamicDspFactory() override;

    juce::Identifier getId() const override                         { return id; }
    juce::var createModule (const juce::String& moduleName) override;
    DspBaseObject* createDspObject (const juce::String& moduleName) override;
    void destroyDspObject (DspBaseObject* object) override;
    juce::var getModuleList() override;
    juce::var getErrorCode() const override;
    void unloadLibrary() override;
    DynamicDspLibrary::Ptr getLibrary() const override;

    void unloadToRecompile();
    void reloadAfterRecompile();

    bool isUnloadedForRecompile() const;

    /** The folder of the module libraries: "lib" below the application data folder. */
    static juce::File getLibraryFolder();

    /** The file of a library name (the name must be valid): the first of its endings that
        exists as a file in the library folder, or the one with the first ending when none
        does.
    */
    static juce::File getLibraryFile (const juce::String& libraryName);

    /** The endings a library name is looked for with, in this order: ".dylib", the ending
        module libraries are named with, then the ending of this platform's dynamic loader
        where that is another one (".so" on Linux, ".dll" on Windows). The loader opens a
        library by its contents, whatever the file's ending.
    */
    static juce::StringArray getLibraryFileEndings();

    /** The ending of library files for this platform's dynamic loader: ".dylib" on macOS,
        ".dll" on Windows, ".so" elsewhere.
    */
    static const char* getLibraryFileExtension() noexcept;

private:
    void openLibrary();

    const juce::String libraryName;
    const juce::Identifier id;
    const juce::String argumentText;

    juce::CriticalSection lock;
    DynamicDspLibrary::Ptr library;
    bool unloadedForRecompile = false;
    int errorCode = LoadingSuccessful;

    JUCE_DECLARE_NON_COPYABLE (DynamicDspFactory)
};

} // namespace kobu
