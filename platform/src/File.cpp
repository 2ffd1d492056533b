#include "kivcore/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kivcore::filesupport {

namespace {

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

SafeSave::SafeSave(const File& target) : mTarget(target) {
  if (target.FullPath().empty()) throw config::kiv_exception("safe save without a target");
  std::string pattern = target.FullPath() + ".XXXXXX";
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
    const ssize_t n = ::write(mFd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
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
  if (mFailed || mFd < 0) fail("a write failed for", EIO);
  if (::fsync(mFd) != 0) fail("cannot flush", errno);

  struct stat info {};
  const mode_t mode =
      ::stat(mTarget.FullPath().c_str(), &info) == 0 ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(mFd, mode) != 0) fail("cannot set the mode of", errno);

  const int fd = mFd;
  mFd = -1;
  if (::close(fd) != 0) fail("cannot close", errno);
  if (::rename(mTemp.FullPath().c_str(), mTarget.FullPath().c_str()) != 0) fail("cannot replace", errno);
  mCommitted = true;
}

}  // namespace kivcore::filesupport
