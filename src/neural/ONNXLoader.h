#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A script's handle on the external inference library: the dynamic library
    "onnx_kobu_library.dylib" (".dll" on Windows; on Linux "onnx_kobu_library.so" is accepted
    too), which the product does not contain and which is opened at run time from a folder the
    caller names (the application data folder, FrontendHandler::getAppDataDirectory()).

    All loaders of the process share one opened library; it is looked for when a loader is
    made while none is open and closed when the last loader goes. The library is only opened
    from a regular file with that exact name inside an existing absolute folder: never by a
    bare name that the system would search for, never from the current directory.

    The library exports five plain functions, looked up at each use:

    | name           | arguments                                                  | result |
    |----------------|------------------------------------------------------------|--------|
    | "loadModel"    | model bytes, their size                                    | model handle |
    | "runModel"     | handle, PNG bytes, their size, number of outputs, flag     | true when outputs are ready |
    | "getOutput"    | handle, room for the number of outputs as floats           | none |
    | "getError"     | handle, a 2048-byte buffer, the message length (written)   | true when there is no error |
    | "destroyModel" | handle                                                     | none |

    Every step leaves its outcome in getResult(). Script thread only; nothing of it runs on
    the audio thread.
*/
class ONNXLoader : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ONNXLoader>;

    /** The file name the product documents for the library; a missing library is reported
        under this name.
    */
    static const char* getLibraryFileName() noexcept;

    /** The name this system gives the same library, looked for when the first is missing. */
    static const char* getSystemLibraryFileName() noexcept;

    /** Attaches to the shared library, opening it from the folder when none is open. */
    explicit ONNXLoader (const juce::File& folder);

    ~ONNXLoader() override;

    /** Loads a model from its bytes (the previous one is destroyed first). True when the
        library reports no error.
    */
    bool loadModel (const void* data, size_t numBytes);

    /** Runs the loaded model on a PNG image and copies numOutputs values into outputs when the
        library has them ready; outputs keeps its values on any failure.
    */
    bool runModel (const void* pngData, size_t numPngBytes, float* outputs, size_t numOutputs, bool flag);

    /** Destroys the loaded model in the library and forgets its handle. */
    void unloadModel();

    /** Sets the result from the library's error state for the current handle. */
    void updateError();

    /** Sets the result to an error of the caller's (the model handle stays as it is). */
    void setError (const juce::String& message)         { result = juce::Result::fail (message); }

    const juce::Result& getResult() const noexcept      { return result; }
    bool isModelLoaded() const noexcept                 { return model != nullptr; }

    /** True when the library exports the function; otherwise the result becomes the failure
        "Can't find function " and the name.
    */
    bool hasFunction (const char* name)                 { return getFunction (name) != nullptr; }

    /** True while a loader holds the shared library open. */
    static bool isLibraryOpen();

private:
    class SharedLibrary;

    void* getFunction (const char* name);

    SharedLibrary& shared;
    juce::Result result;
    void* model = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ONNXLoader)
};

} // namespace kobu
