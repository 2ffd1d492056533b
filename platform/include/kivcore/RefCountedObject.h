/*
 * Lets boost::intrusive_ptr hold objects that carry their own count: it calls the two free
 * functions at the end, which forward to the virtual AddRef and Release.
 */
#pragma once
#include <atomic>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

namespace kivcore::utility {

class RefCountedInterface {
 public:
  virtual ~RefCountedInterface() = default;
  virtual void AddRef() const = 0;
  virtual void Release() const = 0;
};

// Intrusive, atomic reference count; the last Release deletes the object.
class RefCountedObject : public virtual RefCountedInterface {
 public:
  RefCountedObject() = default;
  RefCountedObject(const RefCountedObject&) : RefCountedInterface() {}  // a copy starts unshared
  RefCountedObject& operator=(const RefCountedObject&) { return *this; }

  void AddRef() const override { mRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() const override {
    // fetch_sub returns the count before the subtraction, so 1 means the last holder has gone. The
    // acquire-release order makes the other holders' earlier writes visible before the delete.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  std::int32_t RefCount() const { return mRefCount.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<std::int32_t> mRefCount{0};
};

inline void intrusive_ptr_add_ref(const RefCountedInterface* p) { p->AddRef(); }
inline void intrusive_ptr_release(const RefCountedInterface* p) { p->Release(); }

}  // namespace kivcore::utility
