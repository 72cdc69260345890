// How brindle reaches the plug-in it drives. Each build has its own route:
// native_route.cpp, a native build on its own (the package, the quick and
// sanitizer trees), loads libbrindle.so; development_route.cpp, the native
// build that makes the module's trees too, also hands a command that names
// a real Windows module to a build that can load it; module_route.cpp, the
// 32-bit Linux build and the Win32 and Win64 builds, loads the real module
// itself. Only the last two take --module (BRINDLE_MODULE_OPTION).
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "plugin_api.h"

// Fills api with the real Windows module the invocation names, or with none
// the plug-in this build drives by default. False, with a one-line reason in
// problem, when that cannot be done. A build that cannot load the Windows
// module runs the whole command, the given arguments, in the build that
// can, and returns only if that cannot be started.
bool OpenPlugin(const Invocation& invocation, const std::vector<std::string>& arguments,
                PluginApi& api, std::string& problem);

// The path of a file in the directory that holds this program.
std::string FileBesideProgram(const std::string& fileName);

// The directory part of a path: "." where it has none, "" for one in the root.
std::string DirectoryOf(const std::string& path);

// Where a native build of this program finds libbrindle.so: beside it, as in
// the build tree, or else in the library folder of the prefix it is
// installed in, wherever that prefix has moved.
std::string NativeLibraryPath();
