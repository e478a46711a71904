// Linked into the sanitizer builds of the binaries that use GLib (the
// application and the tests, whose media tests run it in child processes).
//
// GLib's load-time constructor allocates the table of its quarks, room for
// 2048 (16384 bytes). When a process makes more quarks (GStreamer's types,
// caps and tags soon do), GLib copies them to a larger table and leaves the
// old one allocated on purpose, because other threads read the table without
// a lock and may still hold it. Nothing points to the first table then, and
// the leak checker reports "Direct leak of 16384 byte(s)" whose stack is only
// GLib and the dynamic loader. Those frames have no names to match unless the
// loader's debugging symbols are installed (libc6-dbg), so a suppression by
// function name works on one machine and not the next, and one by library
// name would hide every leak of ours that passes through g_malloc. Instead,
// this finds that one table while GLib still points to it and exempts that
// object alone from the leak check.
#include <glib.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstring>

// The sanitizer runtime's allocator queries (GCC ships no header for them).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {

constexpr size_t kFirstQuarkTable = 2048 * sizeof(char*);

int exemptFirstQuarkTable(dl_phdr_info* info, size_t, void* done) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libglib-2.0.so")) return 0;
  // A quark of our own: its slot in the table holds this very string.
  static const char kMark[] = "saltlab: the first quark table";
  GQuark mark = g_quark_from_static_string(kMark);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
    auto* words = reinterpret_cast<void* const*>(info->dlpi_addr + segment.p_vaddr);
    for (size_t w = 0; w < segment.p_memsz / sizeof(void*); ++w) {
      void* p = words[w];
      if (!p || !__sanitizer_get_ownership(p) || __sanitizer_get_allocated_size(p) != kFirstQuarkTable) continue;
      if (static_cast<const char* const*>(p)[mark] != kMark) continue;
      __lsan_ignore_object(p);
      *static_cast<bool*>(done) = true;
      return 1;
    }
  }
  return 1;
}

__attribute__((constructor)) void exemptGlibQuarkTable() {
  bool done = false;
  dl_iterate_phdr(exemptFirstQuarkTable, &done);
  if (!done) g_printerr("lsan: GLib's first quark table was not found; its one-time leak will be reported\n");
}

}  // namespace
