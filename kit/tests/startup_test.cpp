// A program of the suite at its first frame, in a pseudo-terminal: its
// memory stays small (the sound library, loaded only at the first tone where
// a device may be had, left aside).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kit/testing/pty_session.h"
#include "kit/testing/workshop_fixture.h"

namespace {

// The process's peak resident set so far, in kB.
long PeakRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kb = -1;
  while (in >> key) {
    if (key == "VmHWM:") {
      in >> kb;
      break;
    }
    in.ignore(1 << 20, '\n');
  }
  return kb;
}

TEST(Startup, PeakMemoryAtTheFirstFrameUnderThreeMegabytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory";
#endif
  kit::testing::PtySession s(kit::testing::SuiteProgram("screen"), ".");
  ASSERT_TRUE(s.WaitFor("Two way radios"));
  s.Settle(std::chrono::milliseconds{50});
  const long kb = PeakRssKb(s.pid());
  EXPECT_GT(kb, 0);
  EXPECT_LT(kb, 3 * 1024);
}

}  // namespace
