/*
 * Checks the text form of tone calls from both ends. EventLine's output goes back through
 * EventReader in pieces, malformed lines are mixed with one good one, and EventSpeaker writes to a
 * real pipe that is read once, left to fill and then loses its reader.
 */
#include "kit/sound/events.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kit/testing/printers.h"

namespace kit::sound {
namespace {

using E = ToneEvent;

TEST(ToneEvents, LinesReadBackInPiecesOfAnySize) {
  const std::vector<E> calls = {{E::kSound, 1500},
                                {E::kSound, 1499},
                                {E::kPause, 100000},
                                {E::kNoSound, 0},
                                {E::kSound, 20000}};
  std::string text;
  for (const E& e : calls) text += EventLine(e);
  // Pieces of 1, 3 and 7 bytes cut lines mid-word; 1000 passes the whole text at once.
  for (size_t piece : {1u, 3u, 7u, 1000u}) {
    EventReader reader;
    std::vector<E> got;
    for (size_t i = 0; i < text.size(); i += piece) reader.Feed(text.substr(i, piece), got);
    EXPECT_EQ(got, calls) << piece;
  }
}

TEST(ToneEvents, AnythingElseIsSkippedWhole) {
  EventReader reader;
  std::vector<E> got;
  // The sevens and "sound 5" form one overlong line, so its tail must not count as a call. The
  // long row of nines fits kMaxLine but overflows 64 bits.
  reader.Feed("sound\nsound x\nsound 12 \nbeep 3\npause -1\n" + std::string(100, '7') +
                  "sound 5\n\nnosound \nsound 99999999999999999999999\nsound 440\n",
              got);
  EXPECT_EQ(got, (std::vector<E>{{E::kSound, 440}}));
}

TEST(ToneEvents, SpeakerWritesLinesAndNeverWaitsOnAFullPipe) {
  int p[2];
  ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
  EventSpeaker speaker(p[1]);
  speaker.Sound(500);
  speaker.Paused(std::chrono::milliseconds(100));
  speaker.Paused(std::chrono::microseconds(0));
  speaker.NoSound();
  char buf[256];
  const ssize_t n = ::read(p[0], buf, sizeof buf);
  ASSERT_GT(n, 0);
  // The zero pause leaves no line.
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "sound 500\npause 100000\nnosound\n");
  // Nobody reads: the pipe fills and the calls go on.
  for (int i = 0; i < 100000; ++i) speaker.Sound(1000 + i % 500);
  ::close(p[0]);
  // Under the default action, writing to a pipe without a reader would kill the test.
  auto old = ::signal(SIGPIPE, SIG_IGN);  // as the programs have it
  speaker.NoSound();                      // and the reader gone
  ::signal(SIGPIPE, old);
  ::close(p[1]);
}

}  // namespace
}  // namespace kit::sound
