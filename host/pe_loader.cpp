/*
 * Loads a 32-bit PE DLL into this process and runs it. Load reads the file with PeImage, requires
 * PE32 for i386 with page-aligned sections, copies the image into an anonymous read-write mapping,
 * and relocates it by the mapping's distance from the preferred base. It then writes each KERNEL32
 * import's address into its slot and only then sets each page's final protection. Attach and
 * Detach call the entry routine through CallStdcall, and the destructor detaches an attached
 * module before unmapping. Addresses are handled as 32-bit values throughout.
 */
#include "pe_loader.h"

#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "stdcall_call.h"

namespace {

constexpr char kKernelName[] = "KERNEL32.dll";
constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
// The entry routine receives the module's base, the reason and a zero.
constexpr uint32_t kEntryArguments = 3;

uint8_t* MapImage(const std::vector<uint8_t>& image) {
  // Writable while relocating and binding; Protect sets the final rights afterwards.
  void* mapped =
      mmap(nullptr, image.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw PeError("cannot map the image");
  std::memcpy(mapped, image.data(), image.size());
  return static_cast<uint8_t*>(mapped);
}

// The image's words lie within it: PeImage checked each address.
uint32_t WordAt(const uint8_t* image, uint32_t address) {
  uint32_t word;
  std::memcpy(&word, image + address, sizeof word);
  return word;
}

void PutWord(uint8_t* image, uint32_t address, uint32_t word) {
  std::memcpy(image + address, &word, sizeof word);
}

void Relocate(const PeImage& pe, uint8_t* image, uint32_t delta) {
  const std::vector<uint32_t> words = pe.RelocatedWords();
  // A nonzero delta with no relocations leaves the image unable to run away from its preferred
  // base.
  if (delta != 0 && words.empty()) throw PeError("no base relocations");
  // Each word gains delta with 32-bit wraparound: an image preferring 0x10000000 mapped at
  // 0xF7A00000 adds 0xE7A00000.
  for (const uint32_t address : words) PutWord(image, address, WordAt(image, address) + delta);
}

const void* ImportNamed(const std::vector<PeImport>& imports, const std::string& name) {
  for (const PeImport& import : imports) {
    if (name == import.Name) return import.Function;
  }
  throw PeError("imports " + name + ", which this host does not supply");
}

void BindImports(const PeImage& pe, uint8_t* image, const std::vector<PeImport>& imports) {
  for (const PeImportedFunction& function : pe.Imports()) {
    // Library names compare without regard to case; any library other than KERNEL32.dll fails the
    // whole load.
    if (strcasecmp(function.Library.c_str(), kKernelName) != 0) {
      throw PeError("imports from " + function.Library + ", which this host does not supply");
    }
    const void* bound = ImportNamed(imports, function.Function);
    PutWord(image, function.Slot, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound)));
  }
}

int Protection(uint32_t characteristics) {
  int protection = PROT_READ;
  if (characteristics & kPeWritableSection) protection |= PROT_WRITE;
  if (characteristics & kPeExecutableSection) protection |= PROT_EXEC;
  return protection;
}

// Headers read-only, each section as its flags say, as Windows maps them.
void Protect(uint8_t* image, uint32_t headersSize, const std::vector<PeSection>& sections) {
  // Every section is tried even after a failure, and one error then reports them all.
  bool failed = mprotect(image, headersSize, PROT_READ) != 0;
  for (const PeSection& section : sections) {
    if (section.Size == 0) continue;
    failed |=
        mprotect(image + section.Address, section.Size, Protection(section.Characteristics)) != 0;
  }
  if (failed) throw PeError("cannot protect the image's pages");
}

}  // namespace

std::unique_ptr<PeModule> PeModule::Load(const std::string& path,
                                         const std::vector<PeImport>& imports,
                                         std::string& problem) {
  std::unique_ptr<PeModule> module(new PeModule);
  try {
    const PeImage pe(path);
    const PeHeaders& headers = pe.Headers();
    if (headers.Machine != kPeMachineI386 || headers.Magic != kPe32Magic) {
      throw PeError("not made for 32-bit x86");
    }
    // mprotect works on whole pages, so sections must start on page boundaries to get rights of
    // their own.
    if (headers.SectionAlignment % sysconf(_SC_PAGESIZE) != 0) {
      throw PeError("sections not aligned to pages");
    }
    module->Image_ = MapImage(pe.Image());
    module->ImageSize_ = headers.ImageSize;
    module->PreferredBase_ = static_cast<uint32_t>(headers.ImageBase);
    // Base minus the preferred base, in 32-bit arithmetic.
    Relocate(pe, module->Image_, module->Base() - module->PreferredBase_);
    BindImports(pe, module->Image_, imports);
    module->EntryPoint_ = headers.EntryPoint;
    module->Exports_ = pe.Exports().Named;
    module->Sections_ = pe.Sections();
    Protect(module->Image_, headers.HeadersSize, module->Sections_);
  } catch (const PeError& error) {
    // Any PeError becomes the one-line problem, and module is destroyed, unmapping any mapping
    // already made.
    problem = path + ": " + error.what();
    return nullptr;
  }
  return module;
}

PeModule::~PeModule() {
  std::string ignored;
  if (Attached_) Detach(ignored);
  if (Image_ != nullptr) munmap(Image_, ImageSize_);
}

bool PeModule::Attach(std::string& problem) {
  Attached_ = CallEntry(kProcessAttach, problem);
  return Attached_;
}

bool PeModule::Detach(std::string& problem) {
  // Cleared first, so the destructor never repeats a detach that failed.
  Attached_ = false;
  return CallEntry(kProcessDetach, problem);
}

bool PeModule::CallEntry(uint32_t reason, std::string& problem) {
  const uint32_t arguments[kEntryArguments] = {Base(), reason, 0};
  const StdcallOutcome outcome = CallStdcall(EntryRoutine(), arguments, kEntryArguments);
  if (!Balanced(outcome)) {
    problem = "the entry routine leaves the stack or registers unbalanced";
  } else if (outcome.Result != 1) {
    problem = "the entry routine returns " + std::to_string(outcome.Result);
  }
  return Balanced(outcome) && outcome.Result == 1;
}

PeExport PeModule::Export(const std::string& name) const {
  for (const PeExportedFunction& function : Exports_) {
    // A pointer into the mapped image, valid while the module lives.
    if (function.Name == name) return {function.Ordinal, Image_ + function.Address};
  }
  return {0, nullptr};
}

uint32_t PeModule::Base() const {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Image_));
}

std::string PeModule::WritableBytes() const {
  std::string bytes;
  for (const PeSection& section : Sections_) {
    if (section.Characteristics & kPeWritableSection) {
      bytes.append(reinterpret_cast<const char*>(Image_ + section.Address), section.Size);
    }
  }
  return bytes;
}
