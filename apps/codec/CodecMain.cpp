// quillmere-codec encode IN OUT.mavo [--mode 0|2] | decode IN.mavo OUT.wav | info IN | verify IN

#include "CodecCommands.h"

#include <iostream>

namespace
{
    /** Writes what it is given to a standard stream. */
    struct StandardStream : juce::OutputStream
    {
        explicit StandardStream (std::ostream& s) : target (s) {}
        void flush() override { target.flush(); }
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return position; }
        bool write (const void* data, size_t n) override
        {
            target.write (static_cast<const char*> (data), (std::streamsize) n);
            position += (juce::int64) n;
            return (bool) target;
        }

        std::ostream& target;
        juce::int64 position = 0;
    };
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    StandardStream out (std::cout), err (std::cerr);
    return mavo::tool::CodecCommands::run (args, out, err);
}
