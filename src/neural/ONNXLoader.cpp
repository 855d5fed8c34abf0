/*
 * Connects loaders to one process-wide library object, which is counted by users and looks for its
 * file on disk. A loader attaches in its constructor, tries to open the library if it is not open
 * yet, and detaches in its destructor after giving up its model. Loading, running and unloading
 * look up their function by name and call it with the opaque model handle. Failures end up in the
 * loader's own result, either from a lookup that found nothing or from the error text that
 * updateError() fetches.
 */
#include "neural/ONNXLoader.h"

#include <sys/stat.h>

namespace kobu
{

/** The library of the process and the outcome of the last attempt to find it. */
class ONNXLoader::SharedLibrary
{
public:
    juce::Result result = juce::Result::ok();
    std::unique_ptr<juce::DynamicLibrary> library;

    bool isOpen() const noexcept        { return library != nullptr; }

    /** One attempt to open the library in the folder. */
    void tryOpen (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        // A relative path or a folder that does not exist ends the attempt without touching
        // result, so the constructor's own failure text stays in place if no earlier attempt left
        // one.
        if (! (path.startsWithChar ('/') || path.startsWithChar ('~')) || ! folder.isDirectory())
            return;

        // Only a regular file (or a link to one) is opened: the product's documented name
        // first, then the name this system gives shared libraries.
        const auto isRegularFile = [] (const juce::String& path)
        {
            // stat() follows links, so a link to a regular file passes, while a directory or a
            // dangling link does not.
            struct stat info {};
            return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
        };

        auto filePath = folder.getChildFile (getLibraryFileName()).getFullPathName();

        if (! isRegularFile (filePath))
        {
            const auto systemPath = folder.getChildFile (getSystemLibraryFileName()).getFullPathName();

            if (! isRegularFile (systemPath))
            {
                // The message names the first file even though both were looked for.
                result = juce::Result::fail ("Missing dynamic library " + filePath);
                return;
            }

            filePath = systemPath;
        }

        // The full path keeps the system from searching for the name anywhere else.
        auto lib = std::make_unique<juce::DynamicLibrary>();
        library.reset();

        // Only a successful open fills library, because isOpen() takes a non-null pointer as an
        // open library.
        if (lib->open (filePath))
        {
            library = std::move (lib);
            result = juce::Result::ok();
        }
    }

    //==============================================================================
    static SharedLibrary& attach()
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // The first user creates the object. The reference stays valid until the matching
        // detach(), so each attach() needs exactly one.
        if (numUsers++ == 0)
            instance = std::make_unique<SharedLibrary>();

        return *instance;
    }

    static void detach()
    {
        // Declared before the inner scope so that it is destroyed after the lock is released.
        std::unique_ptr<SharedLibrary> last;

        {
            const juce::SpinLock::ScopedLockType sl (lock);

            if (--numUsers == 0)
                last = std::move (instance);
        }

        // The library closes here, outside the spin lock.
    }

    static bool isAnyOpen()
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return instance != nullptr && instance->isOpen();
    }

private:
    static inline juce::SpinLock lock;
    static inline int numUsers = 0;
    static inline std::unique_ptr<SharedLibrary> instance;
};

//==============================================================================
const char* ONNXLoader::getLibraryFileName() noexcept
{
   #if JUCE_WINDOWS
    return "onnx_kobu_library.dll";
   #else
    return "onnx_kobu_library.dylib";
   #endif
}

const char* ONNXLoader::getSystemLibraryFileName() noexcept
{
   #if JUCE_WINDOWS
    return "onnx_kobu_library.dll";
   #elif JUCE_MAC
    return "onnx_kobu_library.dylib";
   #else
    return "onnx_kobu_library.so";
   #endif
}

ONNXLoader::ONNXLoader (const juce::File& folder)
    : shared (SharedLibrary::attach()), result (juce::Result::fail ("dll could not open"))
{
    if (! shared.isOpen())
        shared.tryOpen (folder);

    // An attempt that gave up early leaves the shared result ok with no library open. Copying that
    // would report success, so the loader then keeps "dll could not open".
    if (shared.isOpen() || shared.result.failed())
        result = shared.result;
}

ONNXLoader::~ONNXLoader()
{
    // Must come before detach(): destroyModel lives in the library, which may close with the last
    // user.
    unloadModel();
    SharedLibrary::detach();
}

bool ONNXLoader::isLibraryOpen()
{
    return SharedLibrary::isAnyOpen();
}

void* ONNXLoader::getFunction (const char* name)
{
    if (auto* f = shared.isOpen() ? shared.library->getFunction (name) : nullptr)
        return f;

    result = juce::Result::fail ("Can't find function " + juce::String (name));
    return nullptr;
}

bool ONNXLoader::loadModel (const void* data, size_t numBytes)
{
    unloadModel();

    if (! shared.isOpen())
        return false;

    using LoadFunction = void* (*) (const void*, size_t);

    if (auto* f = reinterpret_cast<LoadFunction> (getFunction ("loadModel")))
    {
        // The handle can be null after a failed load. updateError() still passes it on, and its
        // verdict decides the return value.
        model = f (data, numBytes);
        updateError();
    }

    return result.wasOk();
}

bool ONNXLoader::runModel (const void* pngData, size_t numPngBytes, float* outputs, size_t numOutputs, bool flag)
{
    if (model == nullptr)
        return false;

    using RunFunction = bool (*) (void*, const void*, size_t, size_t, bool);
    using OutputFunction = void (*) (void*, float*);

    auto* run = reinterpret_cast<RunFunction> (getFunction ("runModel"));

    if (run == nullptr)
        return false;

    if (run (model, pngData, numPngBytes, numOutputs, flag))
    {
        // Looked up only after a successful run, and outputs is written only once the function is
        // found.
        auto* get = reinterpret_cast<OutputFunction> (getFunction ("getOutput"));

        if (get == nullptr)
            return false;

        get (model, outputs);
    }

    updateError();
    return result.wasOk();
}

void ONNXLoader::unloadModel()
{
    if (model == nullptr)
        return;

    using DestroyFunction = void (*) (void*);

    if (auto* f = reinterpret_cast<DestroyFunction> (getFunction ("destroyModel")))
        f (model);

    // The handle is dropped even when destroyModel was not found, so it is never used again.
    model = nullptr;
}

void ONNXLoader::updateError()
{
    using ErrorFunction = bool (*) (void*, char*, size_t*);

    // If the lookup fails, getFunction() has already set the failure, so returning here still
    // leaves an error behind.
    auto* f = reinterpret_cast<ErrorFunction> (getFunction ("getError"));

    if (f == nullptr)
        return;

    char buffer[2048] = {};
    size_t length = 0;

    if (f (model, buffer, &length))
    {
        result = juce::Result::ok();
        return;
    }

    // The message ends at the returned length or the first zero byte, whichever comes first.
    const auto maxLength = std::min (length, sizeof (buffer));
    // A reported length of 5000 is cut to 2048 before the scan, so the loop stays inside the
    // buffer even without a zero byte.
    size_t n = 0;

    while (n < maxLength && buffer[n] != 0)
        ++n;

    result = juce::Result::fail (juce::String::fromUTF8 (buffer, (int) n));
}

} // namespace kobu
