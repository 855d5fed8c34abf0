// A small module library for the tests of the script DSP factories: it is loaded at run time
// from the application data folder's "lib" folder, like any module library.
//
// Modules: "gain" (parameter 0 "Gain" multiplies every channel; text parameter 0 is kept as
// given; constants "Gain" = 0, "Ratio" = 0.5f, "Version" = "1.0" and "Table" = a float array
// of the prepared block size holding 0, 1, 2 ...). Built without KOBU_TEST_DSP_WITH_INITIALISE
// the library lacks its "initialise" entry point. "initialise" returns 4 for the argument
// "old-version", else 0.

#include "scripting/dsp/DspBaseObject.h"

#include <cstring>
#include <string>
#include <vector>

#define KOBU_TEST_DSP_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
    class Gain : public kobu::DspBaseObject
    {
    public:
        void prepareToPlay (double, int samplesPerBlock) override
        {
            table.assign ((size_t) samplesPerBlock, 0.0f);

            for (size_t i = 0; i < table.size(); ++i)
                table[i] = (float) i;
        }

        void processBlock (float** channels, int numChannels, int numSamples) override
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    channels[c][i] *= gain;
        }

        int getNumParameters() const override                       { return 1; }
        float getParameter (int index) const override               { return index == 0 ? gain : -1.0f; }
        void setParameter (int index, float value) override         { if (index == 0) gain = value; }

        const char* getStringParameter (int index, size_t& textLength) override
        {
            textLength = index == 0 ? text.size() : 0;
            return index == 0 ? text.data() : nullptr;
        }

        void setStringParameter (int index, const char* newText, size_t textLength) override
        {
            if (index == 0)
                text.assign (newText, textLength);
        }

        int getNumConstants() const override                        { return 4; }

        void getIdForConstant (int index, char* name, int& length) const override
        {
            static const char* const names[] = { "Gain", "Ratio", "Version", "Table" };

            if (index >= 0 && index < 4)
            {
                length = (int) std::strlen (names[index]);
                std::memcpy (name, names[index], (size_t) length + 1);
            }
        }

        bool getFloatConstant (int index, float& value) const override
        {
            if (index != 1)
                return false;

            value = 0.5f;
            return true;
        }

        bool getTextConstant (int index, char* buffer, size_t& length) const override
        {
            if (index != 2)
                return false;

            std::memcpy (buffer, "1.0", 3);
            length = 3;
            return true;
        }

        bool getBufferConstant (int index, float*& data, int& size) const override
        {
            if (index != 3)
                return false;

            data = table.empty() ? nullptr : const_cast<float*> (table.data());
            size = (int) table.size();
            return true;
        }

    private:
        float gain = 1.0f;
        std::string text;
        std::vector<float> table;
    };
}

#if KOBU_TEST_DSP_WITH_INITIALISE
KOBU_TEST_DSP_EXPORT int initialise (const char* argumentText)
{
    return argumentText != nullptr && std::strcmp (argumentText, "old-version") == 0 ? 4 : 0;
}
#endif

KOBU_TEST_DSP_EXPORT kobu::DspBaseObject* createDspObject (const char* moduleName)
{
    if (moduleName != nullptr && std::strcmp (moduleName, "gain") == 0)
        return new Gain();

    return nullptr;
}

KOBU_TEST_DSP_EXPORT void destroyDspObject (kobu::DspBaseObject* object)
{
    delete object;
}

KOBU_TEST_DSP_EXPORT const char* const* getModuleList()
{
    static const char* const names[] = { "gain", nullptr };
    return names;
}
