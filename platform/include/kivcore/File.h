#pragma once
// Files, safe save and byte streams.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kivcore/Exception.h"
#include "kivcore/KivString.h"

namespace kivcore::filesupport {

class File {
 public:
  File() = default;
  explicit File(std::string utf8Path) : mPath(std::move(utf8Path)) {}
  explicit File(const UTF16String& path) : mPath(string::UTF16to8(path)) {}

  const std::string& FullPath() const { return mPath; }
  UTF16String FullPath16() const { return string::UTF8to16(mPath); }
  // The extension with its leading dot when `withDot`, empty when none ("a.b/c" has none).
  UTF16String GetExtension(bool withDot = true) const;
  bool Exists() const;
  // The whole file; throws kiv_exception when it cannot be read.
  std::vector<std::uint8_t> ReadAll() const;

 private:
  std::string mPath;
};

// Reading a file as a byte stream; failures throw kiv_exception.
class IPlatformByteStream {
 public:
  virtual ~IPlatformByteStream() = default;
  virtual std::uint64_t Length() const = 0;
  // Reads exactly `size` bytes at `offset`; throws when fewer are there.
  virtual void ReadBlock(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};
std::unique_ptr<IPlatformByteStream> OpenByteStream(const File& file);

// Writes to a temporary file beside the target (made with mkstemp) and puts it in place of
// the target on Commit. Destroyed without Commit, or after a failed write, the target is
// untouched and the temporary removed.
class SafeSave {
 public:
  explicit SafeSave(const File& target);  // throws kiv_exception when no temporary can be made
  ~SafeSave();
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  const File& GetTempFile() const { return mTemp; }
  // Appends bytes to the temporary; false (and the save is doomed) when a write fails.
  bool Write(const void* bytes, std::size_t length);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  bool Failed() const { return mFailed; }
  // Flushes, checks every write and the close, gives the file the target's mode (or
  // 0666 less the umask for a new target) and renames it over the target. Throws
  // kiv_exception on any failure, leaving the target untouched.
  void Commit();

 private:
  File mTarget;
  File mTemp;
  int mFd = -1;
  bool mFailed = false;
  bool mCommitted = false;
};

}  // namespace kivcore::filesupport
