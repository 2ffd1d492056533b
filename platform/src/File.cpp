#include "kivcore/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <utility>

namespace kivcore::filesupport {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel follows them
constexpr const char* kTemporaryStart = ".kivsave-";

[[noreturn]] void Throw(const std::string& what, const std::string& path, int error) {
  throw config::kiv_exception(what + " \"" + path + "\": " + std::strerror(error));
}

// umask() can only be read by setting it, which races with other threads creating files;
// the kernel reports it in /proc instead.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
      } catch (const std::exception&) {
        break;
      }
    }
  }
  return 022;
}

// The calls of the saves to come; the system's own until a test installs others.
std::mutex& CallsMutex() {
  static std::mutex mutex;
  return mutex;
}
SafeSaveCalls& InstalledCalls() {
  static SafeSaveCalls calls{::write, ::fsync, ::rename};
  return calls;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` with its symbolic links followed; the last may dangle, and the save then makes the
// file it points to.
std::string ResolveLinks(std::string path) {
  const std::string named = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (hops == kMaxLinkHops) Throw("cannot follow the links of", named, ELOOP);
    std::array<char, PATH_MAX> buffer;
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) Throw("cannot follow the link", named, errno);
    if (std::size_t(n) == buffer.size()) Throw("cannot follow the link", named, ENAMETOOLONG);
    const std::string to(buffer.data(), std::size_t(n));
    path = (!to.empty() && to.front() == '/') || path.find('/') == std::string::npos ? to : FolderOf(path) + "/" + to;
  }
}

// A target the user may not write is refused, as an editor refuses it, even where the folder
// would let the file be replaced (or the user is root).
void RefuseWriteProtected(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if ((info.st_mode & 0222) == 0) Throw("cannot replace the write-protected file", path, EACCES);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    Throw("cannot replace the write-protected file", path, errno);
  }
}

// ".kivsave-", a hash of the target's name, "-": the temporaries of saves of that target,
// followed by the writing process's id, "-" and six random characters.
std::string TemporaryPrefix(const std::string& targetName) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(XXH3_64bits(targetName.data(), targetName.size())));
  return std::string(kTemporaryStart) + hash + "-";
}

// A killed writer leaves its temporary behind; the next save of the target removes it. A
// process that may still be writing (alive, or not ours to ask) keeps its temporary.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name(entry->d_name);
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7) continue;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc() || end != rest.data() + dash || pid <= 0) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

class FileByteStream final : public IPlatformByteStream {
 public:
  explicit FileByteStream(const std::string& path) : mPath(path) {
    mFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd < 0) Throw("cannot open", path, errno);
    struct stat info {};
    const bool statted = ::fstat(mFd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
      const int error = !statted ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
      ::close(mFd);
      Throw("cannot read", path, error);
    }
    mLength = std::uint64_t(info.st_size);
  }
  ~FileByteStream() override { ::close(mFd); }
  FileByteStream(const FileByteStream&) = delete;
  FileByteStream& operator=(const FileByteStream&) = delete;

  std::uint64_t Length() const override { return mLength; }

  void ReadBlock(std::uint64_t offset, void* buffer, std::size_t size) override {
    if (size == 0) return;
    if (offset > mLength || size > mLength - offset) {
      throw config::kiv_exception("read past the end of \"" + mPath + "\"");
    }
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
      const ssize_t n = ::pread(mFd, out, size, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Throw("cannot read", mPath, errno);
      if (n == 0) throw config::kiv_exception("\"" + mPath + "\" ended early");
      out += n;
      offset += std::uint64_t(n);
      size -= std::size_t(n);
    }
  }

 private:
  std::string mPath;
  int mFd = -1;
  std::uint64_t mLength = 0;
};

}  // namespace

UTF16String File::GetExtension(bool withDot) const {
  const std::size_t slash = mPath.rfind('/');
  const std::string name = slash == std::string::npos ? mPath : mPath.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // ".profile" is a name, not an extension; "a." has none.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return string::UTF8to16(name.substr(withDot ? dot : dot + 1));
}

bool File::Exists() const {
  struct stat info {};
  return !mPath.empty() && ::stat(mPath.c_str(), &info) == 0;
}

std::vector<std::uint8_t> File::ReadAll() const {
  FileByteStream stream(mPath);
  std::vector<std::uint8_t> bytes(stream.Length());
  stream.ReadBlock(0, bytes.data(), bytes.size());
  return bytes;
}

std::unique_ptr<IPlatformByteStream> OpenByteStream(const File& file) {
  return std::make_unique<FileByteStream>(file.FullPath());
}

SafeSaveCalls SetSafeSaveCalls(const SafeSaveCalls& calls) {
  std::lock_guard lock(CallsMutex());
  return std::exchange(InstalledCalls(), calls);
}

SafeSave::SafeSave(const File& target) : mTarget(target) {
  if (target.FullPath().empty()) throw config::kiv_exception("safe save without a target");
  {
    std::lock_guard lock(CallsMutex());
    mCalls = InstalledCalls();
  }
  const std::string resolved = ResolveLinks(target.FullPath());
  mResolved = File(resolved);
  RefuseWriteProtected(resolved);
  const std::string folder = FolderOf(resolved);
  const std::string prefix = TemporaryPrefix(NameOf(resolved));
  RemoveStaleTemporaries(folder, prefix);
  std::string pattern = folder + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
  mFd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (mFd < 0) Throw("cannot make a temporary file beside", target.FullPath(), errno);
  mTemp = File(pattern);
}

SafeSave::~SafeSave() {
  if (mCommitted) return;
  if (mFd >= 0) ::close(mFd);
  if (!mTemp.FullPath().empty()) ::unlink(mTemp.FullPath().c_str());
}

bool SafeSave::Write(const void* bytes, std::size_t length) {
  if (mFailed || mFd < 0) return false;
  const auto* p = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t n = mCalls.write(mFd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      mError = n < 0 ? errno : EIO;
      mFailed = true;
      return false;
    }
    p += n;
    length -= std::size_t(n);
  }
  return true;
}

void SafeSave::Commit() {
  if (mCommitted) throw config::kiv_exception("safe save committed twice: \"" + mTarget.FullPath() + "\"");
  // On any failure the temporary goes at once, and the destructor has nothing left to remove.
  auto fail = [this](const char* what, int error) {
    mFailed = true;
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    if (!mTemp.FullPath().empty()) ::unlink(mTemp.FullPath().c_str());
    mTemp = File();
    Throw(what, mTarget.FullPath(), error);
  };
  if (mFailed || mFd < 0) fail("cannot write", mError != 0 ? mError : EIO);
  // The bytes reach the disk before the name does: a power cut after the rename finds them.
  if (mCalls.fsync(mFd) != 0) fail("cannot flush", errno);

  struct stat info {};
  const mode_t mode =
      ::stat(mResolved.FullPath().c_str(), &info) == 0 ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(mFd, mode) != 0) fail("cannot set the mode of", errno);

  const int fd = mFd;
  mFd = -1;
  if (::close(fd) != 0) fail("cannot close", errno);
  if (mCalls.rename(mTemp.FullPath().c_str(), mResolved.FullPath().c_str()) != 0) fail("cannot replace", errno);
  mCommitted = true;
  // The new name reaches the disk with its folder. The file is in place whatever this gives,
  // and not every file system can sync a folder, so a failure here is no failed save.
  const int folder = ::open(FolderOf(mResolved.FullPath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)mCalls.fsync(folder);
    ::close(folder);
  }
}

}  // namespace kivcore::filesupport
