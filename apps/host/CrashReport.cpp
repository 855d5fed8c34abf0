/*
 * Reports a fatal signal on stderr and then lets it end the process. Installation prepares the
 * unwinder and the alternate stack before it registers one handler for each listed signal. The
 * handler writes the signal's name, an address for some signals and the stack frames, removes
 * unfinished output files, then raises the signal again. Text goes straight to the descriptor from
 * literals and stack buffers, since the heap or stdio may be unusable after a crash.
 */
#include "CrashReport.h"

#include "../common/OutputFiles.h"

#include <csignal>
#include <cstdint>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

namespace quillmere::host
{

namespace
{
    constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS };

    const char* signalName (int signal)
    {
        switch (signal)
        {
            case SIGSEGV: return "SIGSEGV (segmentation fault)";
            case SIGBUS:  return "SIGBUS (bus error)";
            case SIGILL:  return "SIGILL (illegal instruction)";
            case SIGFPE:  return "SIGFPE (arithmetic error)";
            case SIGABRT: return "SIGABRT (aborted)";
            case SIGTRAP: return "SIGTRAP (trap)";
            case SIGSYS:  return "SIGSYS (bad system call)";
            default:      return "an unexpected signal";
        }
    }

    void writeText (const char* text)
    {
        auto length = std::strlen (text);

        // write may take only part of the text, so the loop goes on from the first unwritten byte.
        while (length > 0)
        {
            const auto written = ::write (STDERR_FILENO, text, length);

            if (written <= 0)
                return;

            text += written;
            length -= (size_t) written;
        }
    }

    void writeHex (const void* address)
    {
        // "0x", two digits for each byte and the terminator: 19 characters with 8-byte pointers.
        char text[2 + 2 * sizeof (void*) + 1];
        auto value = reinterpret_cast<uintptr_t> (address);
        int i = (int) sizeof (text) - 1;
        text[i] = 0;

        // Digits are filled in from the end: 0x1f stores 'f', then '1'. The body runs once even
        // for null, which gives "0x0", and index 2 is the lowest digit, leaving room for the
        // prefix.
        do
        {
            text[--i] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0 && i > 2);

        text[--i] = 'x';
        text[--i] = '0';
        writeText (text + i);
    }

    // A stack of its own for the handler, so that a stack overflow of the main thread is
    // reported too.
    alignas (16) char handlerStack[128 * 1024];

    void onFatalSignal (int signal, siginfo_t* info, void*)
    {
        writeText ("\nquillmere-host: fatal signal ");
        writeText (signalName (signal));

        if ((signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE) && info != nullptr)
        {
            writeText (" at address ");
            writeHex (info->si_addr);
        }

        writeText ("\nquillmere-host: stack of the thread that received it:\n");

        void* frames[128];
        const auto numFrames = backtrace (frames, (int) (sizeof (frames) / sizeof (frames[0])));
        // Writes straight to the descriptor, where backtrace_symbols would allocate its result
        // with malloc.
        backtrace_symbols_fd (frames, numFrames, STDERR_FILENO);
        writeText ("quillmere-host: end of the stack\n");

        // A run that ends so has failed: the files it had begun go.
        kobu::tool::OutputFiles::removeUnfinishedFilesAfterFatalSignal();

        // The default action, raised again: the process ends by this signal.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset (&action.sa_mask);
        sigaction (signal, &action, nullptr);
        // The signal is blocked while its handler runs, so this one stays pending and takes effect
        // when the handler returns.
        raise (signal);
    }
}

void installCrashReport()
{
    // backtrace loads libgcc's unwinder when it is first called: that happens here.
    void* warmUp[2];
    backtrace (warmUp, 2);

    stack_t stack {};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof (handlerStack);
    // The alternate stack belongs to the calling thread only.
    sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // Without SA_ONSTACK the handler would run on the overflowed stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset (&action.sa_mask);

    for (auto signal : fatalSignals)
        sigaction (signal, &action, nullptr);
}

} // namespace quillmere::host
