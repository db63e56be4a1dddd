// zolan run inside the test process, and its text table read back as cells.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zolan/cli.h"

namespace zolan::testing {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

inline Result Zolan(const std::vector<std::string>& args, int in_fd = 0) {
  std::vector<std::string_view> views(args.begin(), args.end());
  StringSink out, err;
  Io io{in_fd, out, err};
  Result r;
  r.code = Main(views, io);
  r.out = out.text;
  r.err = err.text;
  return r;
}

// The cells of a line of the text table: runs of two blanks or more part
// them (no value holds two blanks in a row).
inline std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> cells;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t end = line.find("  ", i);
    if (end == std::string_view::npos) end = line.size();
    cells.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return cells;
}

// The lines of settings above a text table ("Paso:   12.5 kHz"), up to the
// blank line that ends them; none when the text has no blank line.
inline size_t TableStart(std::string_view text) {
  const size_t blank = text.find("\n\n");
  return blank == std::string_view::npos ? 0 : blank + 2;
}

// The settings above a text table, each as label -> value ("Paso" ->
// "12.5 kHz").
inline std::map<std::string, std::string> TableSettings(std::string_view text) {
  std::map<std::string, std::string> settings;
  std::string_view head = text.substr(0, TableStart(text));
  while (!head.empty()) {
    const size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (value.starts_with(' ')) value.remove_prefix(1);
    settings[std::string(line.substr(0, colon))] = std::string(value);
  }
  return settings;
}

// The rows of a text table, each as heading -> cell. A refused row holds
// the channel's cells and "rechazado" -> the reason. Alternatives under
// their channel ("a elegir una banda: 1 o 2", then a line for each) are a
// row each, with the channel's cells and "alternativas" -> what to choose.
inline std::vector<std::map<std::string, std::string>> TableRows(std::string_view text) {
  constexpr std::string_view kRefused = "rechazado: ";
  constexpr std::string_view kChoose = "a elegir ";
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> head;
  std::map<std::string, std::string> channel;  // the cells of the alternatives' channel
  size_t channel_cells = 0;
  size_t i = TableStart(text);
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(i, end - i);
    std::vector<std::string> cells = Cells(line);
    i = end + 1;
    if (head.empty()) {
      head = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    // An alternative: its cells start past the channel's, after an "o".
    if (!channel.empty() && line.starts_with("      ")) {
      row = channel;
      size_t c = cells.size() > 0 && cells[0] == "o" ? 1 : 0;
      for (size_t h = channel_cells; c < cells.size() && h < head.size(); ++c, ++h)
        row[head[h]] = cells[c];
      rows.push_back(std::move(row));
      continue;
    }
    channel.clear();
    for (size_t c = 0; c < cells.size() && c < head.size(); ++c) {
      if (cells[c].starts_with(kRefused)) {
        row["rechazado"] = cells[c].substr(kRefused.size());
        break;
      }
      if (cells[c].starts_with(kChoose)) {
        row["alternativas"] = cells[c];
        channel_cells = c;
        if (c + 1 < cells.size()) row[head.back()] = cells[c + 1];  // the plan's name
        channel = row;
        break;
      }
      row[head[c]] = cells[c];
    }
    if (channel.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zolan::testing
