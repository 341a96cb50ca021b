// How the two exported entry points are declared on each platform: hosts on Windows call them
// with the __stdcall convention (ignored on x64, where the exported names stay plain) and find
// them through the DLL's export table; elsewhere they are default-visibility symbols.
#pragma once

#if defined(_WIN32)
#define ORV_API_CALL __stdcall
#define ORV_EXPORT __declspec(dllexport)
#else
#define ORV_API_CALL
#define ORV_EXPORT __attribute__((visibility("default")))
#endif
