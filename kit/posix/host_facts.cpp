/*
 * Asks the system for each group of figures separately, so one refused call leaves the others
 * filled in.
 */
#include "kit/posix/host_facts.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace kit::posix {

HostFacts ReadHostFacts(const std::string& folder) {
  HostFacts facts;
  struct utsname u;
  if (::uname(&u) == 0) {
    facts.os_name = u.sysname;
    facts.os_release = u.release;
    facts.os_build = u.version;
    facts.machine = u.machine;
    facts.node = u.nodename;
  }
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  facts.processors = n > 0 ? n : 0;
  struct sysinfo s;
  if (::sysinfo(&s) == 0) {
    // The counts are in units of mem_unit bytes; widening before the multiplication keeps the
    // product from overflowing where unsigned long has 32 bits.
    facts.memory_total = static_cast<uint64_t>(s.totalram) * s.mem_unit;
    facts.memory_free = static_cast<uint64_t>(s.freeram) * s.mem_unit;
    facts.memory_known = true;
  }
  struct statvfs v;
  if (::statvfs(folder.c_str(), &v) == 0) {
    // f_bavail counts blocks of f_frsize, not of f_bsize.
    facts.disk_free = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
    facts.disk_known = true;
  }
  return facts;
}

}  // namespace kit::posix
