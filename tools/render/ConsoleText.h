#pragma once
// The command line and the console in UTF-8 on every system. Linux hands a program its
// arguments in UTF-8 and its terminal shows UTF-8. Windows hands a program's main() its
// arguments in the legacy code page, which has no "−" (U+2212, as in --set cal=−16) and few of
// the world's file names, and its console shows the legacy code page: there the arguments are
// read from the wide-character command line and the console is switched to UTF-8.
#include <juce_core/juce_core.h>
#include <string>
#include <vector>
#if defined (_WIN32)
 #ifndef NOMINMAX
 # define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace vesk::console
{
// The program's arguments after its name, in UTF-8; sets the console to UTF-8 output.
inline std::vector<std::string> utf8Arguments (int argc, char** argv)
{
#if defined (_WIN32)
    SetConsoleOutputCP (CP_UTF8);
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i)
            args.push_back (juce::String (wide[i]).toStdString());
        LocalFree (wide);
        return args;
    }
#endif
    return std::vector<std::string> (argv + 1, argv + argc);
}
} // namespace vesk::console
