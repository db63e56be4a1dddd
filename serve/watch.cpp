#include <sys/inotify.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/beast/core/error.hpp>
#include <cstring>

#include "serve/connection.h"

namespace zolan::serve {
namespace {

// What is heard of each folder. A file opened for writing shows first as
// created or modified, and is whole once closed or renamed into place.
constexpr uint32_t kEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                             IN_DELETE | IN_ONLYDIR | IN_EXCL_UNLINK;

}  // namespace

FolderWatch::FolderWatch(boost::asio::io_context& io) : in_(io) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) in_.assign(fd_);
}

FolderWatch::~FolderWatch() = default;  // the descriptor closes with in_

int FolderWatch::Add(const std::string& folder, std::function<void()> changed) {
  if (fd_ < 0) return -1;
  const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
  if (wd < 0) return -1;
  folders_[wd] = Folder{std::move(changed), {}};
  if (!reading_) Read();
  return wd;
}

void FolderWatch::Remove(int wd) {
  if (folders_.erase(wd)) ::inotify_rm_watch(fd_, wd);
}

const std::set<std::string>& FolderWatch::Writing(int wd) const {
  static const std::set<std::string> kNone;
  const auto it = folders_.find(wd);
  return it == folders_.end() ? kNone : it->second.writing;
}

void FolderWatch::Read() {
  reading_ = true;
  in_.async_read_some(boost::asio::buffer(buf_), [this](boost::beast::error_code ec, size_t n) {
    reading_ = false;
    if (ec) return;  // closed with the server
    std::set<int> changed;
    Take(buf_, n, changed);
    Tell(changed);
    if (!folders_.empty()) Read();
  });
}

void FolderWatch::Drain() {
  if (fd_ < 0) return;
  std::set<int> changed;
  alignas(8) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;  // EAGAIN: all read
    Take(buf, static_cast<size_t>(n), changed);
  }
  // Told after, not from inside a listing.
  if (!changed.empty())
    boost::asio::post(in_.get_executor(), [this, alive = std::weak_ptr<bool>(alive_), changed] {
      if (alive.lock()) Tell(changed);
    });
}

void FolderWatch::Tell(const std::set<int>& changed) {
  for (int wd : changed) {
    const auto it = folders_.find(wd);
    if (it != folders_.end() && it->second.changed) it->second.changed();
  }
}

void FolderWatch::Take(const char* data, size_t n, std::set<int>& changed) {
  for (size_t at = 0; at + sizeof(inotify_event) <= n;) {
    inotify_event e;
    std::memcpy(&e, data + at, sizeof e);
    const std::string name = e.len ? std::string(data + at + sizeof e) : std::string();
    at += sizeof e + e.len;
    if (e.mask & IN_Q_OVERFLOW) {
      // Events were lost: every list is read again, and a file still
      // being written shows once it is closed, as the next event comes.
      for (auto& [wd, f] : folders_) changed.insert(wd);
      continue;
    }
    const auto it = folders_.find(e.wd);
    if (it == folders_.end() || name.empty() || (e.mask & IN_ISDIR)) continue;
    std::set<std::string>& writing = it->second.writing;
    if (e.mask & (IN_CREATE | IN_MODIFY)) {
      if (writing.insert(name).second) changed.insert(e.wd);  // out of the list until closed
    } else {
      writing.erase(name);
      changed.insert(e.wd);
    }
  }
}

}  // namespace zolan::serve
