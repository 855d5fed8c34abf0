#include "OutputFiles.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace kobu::tool
{

namespace
{
    /** The temporary files of the process, as C strings that a signal handler can hand to
        unlink(): a slot holds one while its file is not moved into place or removed.
    */
    constexpr int numSignalSlots = 256;
    std::atomic<char*> signalSlots[numSignalSlots] {};

    int registerForSignals (const juce::File& temporary)
    {
        auto* path = ::strdup (temporary.getFullPathName().toRawUTF8());

        if (path == nullptr)
            return -1;

        for (int i = 0; i < numSignalSlots; ++i)
        {
            char* expected = nullptr;

            if (signalSlots[i].compare_exchange_strong (expected, path))
                return i;
        }

        std::free (path);
        return -1;
    }

    void unregisterForSignals (int slot)
    {
        if (slot >= 0)
            std::free (signalSlots[slot].exchange (nullptr));
    }
} // namespace

OutputFiles::~OutputFiles()
{
    discard();
}

juce::Result OutputFiles::begin (const juce::File& target, juce::File& temporary, WhenUnchanged whenUnchanged)
{
    for (const auto& e : entries)
        if (e.replacement->getTarget() == target)
            return juce::Result::fail ("'" + target.getFullPathName() + "' is written twice in one run");

    kobu::FileReplacement::Options options;
    options.waitForFifoReader = fifoReaderPolicy == FifoReader::waitForIt;

    Entry entry { std::make_unique<kobu::FileReplacement> (target, options), whenUnchanged };

    if (auto r = entry.replacement->begin(); r.failed())
        return r;

    entry.signalSlot = registerForSignals (entry.replacement->getTemporary());
    temporary = entry.replacement->getTemporary();
    entries.push_back (std::move (entry));
    return juce::Result::ok();
}

juce::Result OutputFiles::write (const juce::File& target, const void* data, size_t numBytes, WhenUnchanged whenUnchanged)
{
    juce::File temporary;

    if (auto r = begin (target, temporary, whenUnchanged); r.failed())
        return r;

    return entries.back().replacement->writeTemporary (data, numBytes);
}

juce::Result OutputFiles::commit()
{
    using Kind = kobu::FileReplacement::Kind;
    juce::Array<juce::File> moved;

    // The files first, which can be taken back when a later one fails; what is written through
    // can't be, so it comes once every file is in place.
    for (auto& e : entries)
    {
        auto& r = *e.replacement;

        if (r.getKind() == Kind::writeThrough)
            continue;

        if (e.whenUnchanged == WhenUnchanged::leaveAlone && r.getDestination().existsAsFile()
            && r.getDestination().hasIdenticalContentTo (r.getTemporary()))
        {
            forget (e);
            r.discard();
            continue;
        }

        auto result = r.commit();
        forget (e);

        if (result.failed())
        {
            for (auto& f : moved)
                f.deleteFile();

            discard();
            return result;
        }

        moved.add (r.getDestination());
    }

    for (auto& e : entries)
    {
        auto& r = *e.replacement;

        if (r.getKind() != Kind::writeThrough)
            continue;

        // The temporary file stays listed for a fatal signal until it is written through.
        auto result = r.commit();
        forget (e);

        if (result.failed())
        {
            for (auto& f : moved)
                f.deleteFile();

            discard();
            return result;
        }
    }

    entries.clear();
    return juce::Result::ok();
}

void OutputFiles::discard()
{
    for (auto& e : entries)
    {
        forget (e);
        e.replacement->discard();
    }

    entries.clear();
}

juce::Array<juce::File> OutputFiles::getTargets() const
{
    juce::Array<juce::File> targets;

    for (const auto& e : entries)
        targets.add (e.replacement->getTarget());

    return targets;
}

void OutputFiles::forget (Entry& entry)
{
    unregisterForSignals (entry.signalSlot);
    entry.signalSlot = -1;
}

void OutputFiles::removeUnfinishedFilesAfterFatalSignal() noexcept
{
    // unlink() is one of the calls that a signal handler may make; the slots are lock-free.
    for (auto& slot : signalSlots)
        if (auto* path = slot.load())
            ::unlink (path);
}

} // namespace kobu::tool
