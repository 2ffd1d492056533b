#pragma once
// The converter's progress callbacks: a one-line bar on standard error when it is a
// terminal (nothing otherwise), and Ctrl-C turned into the library's cancel request. The
// first Ctrl-C asks the work to stop at its next progress call; a second one ends the
// process at once. The timed-text decoder reports from its worker threads, so every call
// may come from any thread.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "kivcore/KivString.h"
#include "kivcore/ProgressCallbacks.h"

namespace kivconvert {

inline std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" inline void OnInterrupt(int) { gInterrupted = true; }

// Writing cannot stop half-way (a writer replaces the target only when complete): while it
// runs, Ctrl-C only notes the request, however often it comes and on whichever thread.
class InterruptDeferral {
 public:
  InterruptDeferral() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &mOld);
  }
  ~InterruptDeferral() { sigaction(SIGINT, &mOld, nullptr); }
  InterruptDeferral(const InterruptDeferral&) = delete;
  InterruptDeferral& operator=(const InterruptDeferral&) = delete;

 private:
  struct sigaction mOld {};
};

class ProgressBar final : public kivcore::ProgressCallbacks {
 public:
  ProgressBar() : mShown(isatty(STDERR_FILENO) == 1) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // Tests make a cancel deterministic: the first progress call of the work raises SIGINT.
    const char* hook = std::getenv("KIVCAPTION_CONVERT_INTERRUPT_AT_PROGRESS");
    mInterruptAtProgress = hook != nullptr && *hook != '\0';
  }
  ~ProgressBar() override { Clear(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // A step of the converter's own, before the library reports on it.
  void Phase(const std::string& label) {
    const std::lock_guard<std::mutex> lock(mMutex);
    mLabel = label;
    mPercent = -1;
    Draw();
  }
  bool Cancelled() const { return gInterrupted; }
  void Clear() {
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mShown && mDrawn) std::fputs("\r\033[K", stderr);
    mDrawn = false;
  }

  void BeginProgress(const kivcore::UTF16String& label) override {
    Hook();
    Phase(kivcore::string::UTF16to8(label));
  }
  void UpdateProgress(int done, int total) override {
    Hook();
    if (total <= 0) return;
    const long long percent = 100LL * (done < 0 ? 0 : done > total ? total : done) / total;
    // Workers finish out of order; the bar only grows.
    const std::lock_guard<std::mutex> lock(mMutex);
    if (percent <= mPercent) return;
    mPercent = percent;
    Draw();
  }
  void EndProgress() override { Hook(); }
  bool IsCancelRequested() override {
    Hook();
    return Cancelled();
  }

 private:
  void Hook() {
    if (mInterruptAtProgress.exchange(false)) raise(SIGINT);
  }
  // With the mutex held.
  void Draw() {
    if (!mShown) return;
    constexpr long long kWidth = 30;
    std::string bar;
    if (mPercent >= 0) {
      const long long filled = mPercent * kWidth / 100;
      bar = " [" + std::string(std::size_t(filled), '#') + std::string(std::size_t(kWidth - filled), ' ') + "] " +
            std::to_string(mPercent) + "%";
    }
    std::fprintf(stderr, "\r\033[K%s%s", mLabel.c_str(), bar.c_str());
    std::fflush(stderr);
    mDrawn = true;
  }

  const bool mShown;
  std::mutex mMutex;
  bool mDrawn = false;
  std::atomic<bool> mInterruptAtProgress{false};
  std::string mLabel;
  long long mPercent = -1;
};

}  // namespace kivconvert
