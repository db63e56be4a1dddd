// The output buffer: rows longer than the buffer, flushing only at row ends,
// and numbers written as std::to_chars writes them however often they come.
#include "zolan/out.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace zolan {
namespace {

// Counts the writes that reach the sink.
class CountingSink final : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    ++writes;
    return true;
  }
  std::string text;
  int writes = 0;
};

TEST(ZolanOut, RowsLongerThanTheBufferStayWholeAndInOrder) {
  CountingSink sink;
  std::string expected;
  {
    Out out(sink, 16);  // 16 + 4096 bytes before it must grow
    for (int row = 0; row < 3; ++row) {
      const size_t mark = out.Pending();
      const std::string cell(3000, static_cast<char>('a' + row));
      out << cell << ',';
      out.Int(row * 1000 + 7).Spaces(5);
      out.TrimTrailingBlanks();
      EXPECT_EQ(out.Since(mark), cell + "," + std::to_string(row * 1000 + 7));
      out << '\n';
      expected += cell + "," + std::to_string(row * 1000 + 7) + "\n";
      EXPECT_EQ(sink.writes, row);  // nothing goes out in the middle of a row
      out.RowDone();
      EXPECT_EQ(sink.writes, row + 1);
    }
    out << "";  // nothing to write, nothing written
    EXPECT_EQ(out.Pending(), 0u);
  }
  EXPECT_EQ(sink.text, expected);
  EXPECT_EQ(sink.writes, 3);
}

TEST(ZolanOut, ShortestIsToCharsForRepeatedAndNewNumbers) {
  // A few constants among many passing numbers, as a plan gives them, and
  // numbers that differ only in their sign or lowest bit.
  std::vector<double> values;
  for (int i = 0; i < 2000; ++i) {
    values.push_back(33.7513 + (i % 7));
    values.push_back(135000 + 12.5 * i);
    values.push_back(i % 3 ? 0.0 : -0.0);
    values.push_back(std::nextafter(145005.0, i % 2 ? 0.0 : 1e9));
  }
  values.push_back(1e300);
  values.push_back(-2.2250738585072014e-308);
  StringSink sink;
  std::string expected;
  {
    Out out(sink);
    for (double v : values) {
      out.Shortest(v) << ' ';
      char tmp[32];
      auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
      expected.append(tmp, r.ptr).push_back(' ');
    }
  }
  EXPECT_EQ(sink.text, expected);
}

}  // namespace
}  // namespace zolan
