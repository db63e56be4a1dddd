// The output buffer: rows longer than the buffer, flushing only at row ends,
// numbers written as std::to_chars writes them however often they come, and
// text through the escapes of each format.
#include "zolan/out.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "zolan/escape.h"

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

// Bytes that need care, on either side of the first eight and in the tail.
TEST(ZolanEscape, SpecialBytesAnywhereInLongText) {
  const struct {
    std::string_view text, plain, json, csv;
    int width;
  } cases[] = {
      {"12345678", "12345678", "\"12345678\"", "12345678", 8},
      {"Repetidor norte", "Repetidor norte", "\"Repetidor norte\"", "Repetidor norte", 15},
      {"Repetidor\x01norte", "Repetidor norte", "\"Repetidor\\u0001norte\"", "Repetidor\x01norte",
       15},
      {"ab\ncdefghij", "ab cdefghij", "\"ab\\ncdefghij\"", "\"ab\ncdefghij\"", 11},
      {"abcdefgh\"ij", "abcdefgh\"ij", "\"abcdefgh\\\"ij\"", "\"abcdefgh\"\"ij\"", 11},
      {"abcdefg\\hij", "abcdefg\\hij", "\"abcdefg\\\\hij\"", "abcdefg\\hij", 11},
      {"abcdefgh\x7Fxyz", "abcdefgh\x7Fxyz", "\"abcdefgh\x7Fxyz\"", "abcdefgh\x7Fxyz", 12},
      {"abcdefgh\xFFxyz", "abcdefgh\uFFFDxyz", "\"abcdefgh\uFFFDxyz\"", "abcdefgh\uFFFDxyz", 12},
      {"Ñandú del norte", "Ñandú del norte", "\"Ñandú del norte\"", "Ñandú del norte", 15},
  };
  for (const auto& c : cases) {
    StringSink plain, json, csv;
    int width = 0;
    {
      Out p(plain), j(json), v(csv);
      width = AppendPlainText(p, c.text);
      AppendJsonString(j, c.text);
      AppendCsvField(v, c.text);
    }
    EXPECT_EQ(plain.text, c.plain) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(json.text, c.json) << c.text;
    EXPECT_EQ(csv.text, c.csv) << c.text;
  }
}

}  // namespace
}  // namespace zolan
