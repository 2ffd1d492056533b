#pragma once
// Files, safe save and byte streams.
#include <sys/types.h>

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

// The system calls through which a safe save writes, syncs and renames, so that a test can
// count them or make them fail as a full disk does.
struct SafeSaveCalls {
  ssize_t (*write)(int fd, const void* bytes, std::size_t length);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};
// Installs `calls` for the saves made from now on and returns the calls they replace (at
// first the system's own). Saves already made keep theirs.
SafeSaveCalls SetSafeSaveCalls(const SafeSaveCalls& calls);

// Writes to a temporary file beside the target and puts it in place of the target on Commit.
// A symbolic link as target is saved through: the file it resolves to (which need not exist
// yet) is replaced and the link stays a link. The temporary has a short name of its own,
// starting ".kivsave-", naming the target and the writing process, so that a later save of
// the same target removes the temporaries of processes that are gone. Destroyed without
// Commit, or after a failed write, the target is untouched and the temporary removed.
class SafeSave {
 public:
  // Throws kiv_exception, with the system's message, when the target is write-protected or
  // no temporary can be made beside it.
  explicit SafeSave(const File& target);
  ~SafeSave();
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  const File& GetTempFile() const { return mTemp; }
  // Appends bytes to the temporary; false (and the save is doomed) when a write fails.
  bool Write(const void* bytes, std::size_t length);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  bool Failed() const { return mFailed; }
  // Syncs the temporary to the disk, gives it the target's mode (or 0666 less the umask for
  // a new target), renames it over the target and syncs the folder. Throws kiv_exception on
  // any failure before the rename, leaving the target untouched; the message is the
  // system's for the first error met, a failed write's included.
  void Commit();

 private:
  File mTarget;    // as the caller named it
  File mResolved;  // the file that is replaced: the target with its links followed
  File mTemp;
  SafeSaveCalls mCalls;
  int mFd = -1;
  int mError = 0;  // errno of the first failed write
  bool mFailed = false;
  bool mCommitted = false;
};

}  // namespace kivcore::filesupport
