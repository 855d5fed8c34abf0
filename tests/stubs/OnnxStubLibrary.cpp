// A stand-in for the external inference library, built as a loadable module for the loader's
// tests. Without KOBU_STUB_HAS_LOAD_MODEL it lacks "loadModel".
//
// A model remembers its byte count; "runModel" writes output i = byte count + i. Model bytes
// that start with "error" make "getError" report "error message" with the length 5; bytes
// that start with "zero" report "ab", a zero byte, then "cd", with the length 5.
//
// "stubLastRun" (not one of the library's functions) hands a test the image bytes, the output
// count and the flag of the last "runModel".

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
    struct StubModel
    {
        size_t numBytes = 0;
        int errorKind = 0;
        size_t numOutputs = 0;
    };

    std::vector<unsigned char> lastImage;
    size_t lastNumOutputs = 0;
    bool lastFlag = false;
} // namespace

extern "C"
{

#if KOBU_STUB_HAS_LOAD_MODEL
__attribute__ ((visibility ("default"))) void* loadModel (const void* data, size_t numBytes)
{
    auto* m = new StubModel();
    m->numBytes = numBytes;

    if (numBytes >= 5 && std::memcmp (data, "error", 5) == 0)
        m->errorKind = 1;
    else if (numBytes >= 4 && std::memcmp (data, "zero", 4) == 0)
        m->errorKind = 2;

    return m;
}
#endif

__attribute__ ((visibility ("default"))) bool runModel (void* model, const void* image, size_t numImageBytes, size_t numOutputs, bool flag)
{
    const auto* bytes = static_cast<const unsigned char*> (image);
    lastImage.assign (bytes, bytes + numImageBytes);
    lastNumOutputs = numOutputs;
    lastFlag = flag;
    static_cast<StubModel*> (model)->numOutputs = numOutputs;
    return true;
}

__attribute__ ((visibility ("default"))) void getOutput (void* model, float* outputs)
{
    auto* m = static_cast<StubModel*> (model);

    for (size_t i = 0; i < m->numOutputs; ++i)
        outputs[i] = (float) (m->numBytes + i);
}

__attribute__ ((visibility ("default"))) bool getError (void* model, char* buffer, size_t* length)
{
    auto* m = static_cast<StubModel*> (model);

    if (m == nullptr || m->errorKind == 0)
        return true;

    if (m->errorKind == 1)
        std::memcpy (buffer, "error message", 14);
    else
        std::memcpy (buffer, "ab\0cd", 6);

    *length = 5;
    return false;
}

__attribute__ ((visibility ("default"))) void destroyModel (void* model)
{
    delete static_cast<StubModel*> (model);
}

/** Copies up to maxBytes of the last image; returns its full size. */
__attribute__ ((visibility ("default"))) size_t stubLastRun (void* dest, size_t maxBytes, size_t* numOutputs, bool* flag)
{
    std::memcpy (dest, lastImage.data(), lastImage.size() < maxBytes ? lastImage.size() : maxBytes);
    *numOutputs = lastNumOutputs;
    *flag = lastFlag;
    return lastImage.size();
}

} // extern "C"
