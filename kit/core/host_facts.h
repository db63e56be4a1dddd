// What a program may show of the host it runs on: the system's names, the
// processors, the memory, the room left in a folder. Plain figures, read by
// kit/posix/host_facts.h.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

struct HostFacts {
  std::string os_name, os_release, os_build, machine, node;  // uname; empty when unknown
  long processors = 0;                                       // 0: unknown
  uint64_t memory_total = 0, memory_free = 0;                // bytes
  bool memory_known = false;
  uint64_t disk_free = 0;  // bytes free to the user in the folder asked about
  bool disk_known = false;
};

}  // namespace kit
