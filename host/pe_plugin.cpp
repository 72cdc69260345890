/*
 * Loads the module at path with PeModule, binding its KERNEL32 imports to the functions
 * StandInKernel lists, and attaches it. It then fills the table with the host's platform functions
 * and the module's exports. The module is kept in a global so its code stays mapped.
 */
#include "pe_plugin.h"

#include "checked_exports.h"
#include "version.h"

const char kPluginFile[] = BRINDLE_MODULE_FILE;

namespace {

// The module stays loaded while the table may be used.
std::unique_ptr<PeModule> loadedModule;

}  // namespace

std::vector<PeImport> StandInKernel() {
#define BRINDLE_STAND_IN_IMPORT(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IF_##Module32({#Function, reinterpret_cast<const void*>(&Function)}, )
  return {BRINDLE_KERNEL32(BRINDLE_STAND_IN_IMPORT)};
#undef BRINDLE_STAND_IN_IMPORT
}

bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem) {
  loadedModule = PeModule::Load(path, StandInKernel(), problem);
  // An attach failure leaves its reason in problem.
  if (loadedModule == nullptr || !loadedModule->Attach(problem)) return false;
  BindHostPlatform(api);
  const PeModule& module = *loadedModule;
  return BindCheckedExports([&](const char* name) { return module.Export(name).Address; }, api,
                            problem);
}
