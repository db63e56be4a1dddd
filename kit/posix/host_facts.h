// The host's figures (kit/core/host_facts.h) as the system gives them.
#pragma once

#include <string>

#include "kit/core/host_facts.h"

namespace kit::posix {

// uname, the processors online, sysinfo's memory, and statvfs of `folder`
// (the room an ordinary user may still fill); what the system will not say
// is left unknown.
HostFacts ReadHostFacts(const std::string& folder);

}  // namespace kit::posix
