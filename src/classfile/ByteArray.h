// TByteArray: the body of one constant-pool entry. A byte array with the handful of vector
// operations the model needs, that keeps up to 12 bytes inside itself: every entry but a Utf8 text
// of more than ten bytes fits, so parsing a class does not allocate once per pool entry (a class
// holds hundreds). Longer bodies either own a block of their own or, as the parser makes them,
// point into the TByteStore of their model, which holds all of a class's long texts in one block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

namespace brastok {

class TByteArray {
 public:
  static constexpr size_t kInlineCapacity = 12;

  TByteArray() = default;
  TByteArray(std::initializer_list<uint8_t> bytes) { Assign(bytes.begin(), bytes.size()); }
  TByteArray(const std::vector<uint8_t>& bytes) { Assign(bytes.data(), bytes.size()); }
  TByteArray(const TByteArray& other) { Assign(other.data(), other.size()); }
  // A body that points into a store keeps pointing there: it moves only within its model.
  TByteArray(TByteArray&& other) noexcept : size_(other.size_) {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    other.size_ = 0;  // a heap block, if any, now belongs to this array
  }
  TByteArray& operator=(const TByteArray& other) {
    if (this != &other) Assign(other.data(), other.size());
    return *this;
  }
  TByteArray& operator=(TByteArray&& other) noexcept {
    if (this != &other) {
      Release();
      size_ = other.size_;
      std::memcpy(storage_, other.storage_, sizeof storage_);
      other.size_ = 0;
    }
    return *this;
  }
  TByteArray& operator=(std::initializer_list<uint8_t> bytes) {
    Assign(bytes.begin(), bytes.size());
    return *this;
  }
  ~TByteArray() { Release(); }

  size_t size() const { return size_ & ~kInStore; }
  bool empty() const { return size() == 0; }
  uint8_t* data() { return IsInline() ? storage_ : HeapBlock(); }
  const uint8_t* data() const { return IsInline() ? storage_ : HeapBlock(); }
  uint8_t& operator[](size_t i) { return data()[i]; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + size(); }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size(); }

  // New bytes are zero; the bytes kept keep their values.
  void resize(size_t n) {
    if (n == size() && !IsInStore()) return;
    TByteArray grown;
    grown.Allocate(n);
    std::memcpy(grown.data(), data(), std::min(n, size()));
    *this = std::move(grown);
  }
  // Makes the array the n bytes at `bytes`, which a TByteStore of the same model owns.
  void PointInto(uint8_t* bytes, size_t n) {
    Release();
    std::memcpy(storage_, &bytes, sizeof bytes);
    size_ = static_cast<uint32_t>(n) | kInStore;
  }
  void assign(size_t n, uint8_t value) {
    Release();
    Allocate(n);
    std::memset(data(), value, n);
  }
  void clear() { Release(); }

  operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }

  friend bool operator==(const TByteArray& a, const TByteArray& b) { return Equal(a, b.data(), b.size()); }
  friend bool operator!=(const TByteArray& a, const TByteArray& b) { return !(a == b); }
  friend bool operator==(const TByteArray& a, const std::vector<uint8_t>& b) {
    return Equal(a, b.data(), b.size());
  }
  friend bool operator!=(const TByteArray& a, const std::vector<uint8_t>& b) { return !(a == b); }
  friend bool operator==(const std::vector<uint8_t>& a, const TByteArray& b) { return b == a; }
  friend bool operator!=(const std::vector<uint8_t>& a, const TByteArray& b) { return !(b == a); }

 private:
  // Marks a body that lives in a store; sizes stay far below this bit.
  static constexpr uint32_t kInStore = 0x80000000u;

  bool IsInStore() const { return (size_ & kInStore) != 0; }
  bool IsInline() const { return size_ <= kInlineCapacity; }  // false for a body in a store
  uint8_t* HeapBlock() const {
    uint8_t* block;
    std::memcpy(&block, storage_, sizeof block);
    return block;
  }
  // Makes room for n zero bytes; the array must be empty.
  void Allocate(size_t n) {
    size_ = 0;
    if (n > kInlineCapacity) {
      uint8_t* block = static_cast<uint8_t*>(std::calloc(n, 1));
      if (block == nullptr) throw std::bad_alloc();
      std::memcpy(storage_, &block, sizeof block);
    } else {
      std::memset(storage_, 0, sizeof storage_);
    }
    size_ = static_cast<uint32_t>(n);
  }
  void Assign(const uint8_t* bytes, size_t n) {
    TByteArray copy;
    copy.Allocate(n);
    if (n > 0) std::memcpy(copy.data(), bytes, n);
    *this = std::move(copy);
  }
  void Release() {
    if (!IsInline() && !IsInStore()) std::free(HeapBlock());
    size_ = 0;
  }
  static bool Equal(const TByteArray& a, const uint8_t* bytes, size_t n) {
    return a.size() == n && (n == 0 || std::memcmp(a.data(), bytes, n) == 0);
  }

  uint32_t size_ = 0;                      // with kInStore for a body in a store
  uint8_t storage_[kInlineCapacity] = {};  // the bytes, or the address of a heap block
};

// TByteStore: one block holding the long constant-pool bodies of one class, so that a class costs
// one allocation for all its long texts rather than one each. The arrays that point into it belong
// to the same model, which declares the store after its pool: a copied model's arrays own copies
// of their bytes, so a copy of a store is empty.
class TByteStore {
 public:
  TByteStore() = default;
  TByteStore(const TByteStore&) {}
  TByteStore& operator=(const TByteStore& other) {
    if (this != &other) block_.reset();  // the pool assigned before it no longer points here
    return *this;
  }
  TByteStore(TByteStore&&) noexcept = default;
  TByteStore& operator=(TByteStore&&) noexcept = default;

  // A fresh zeroed block of n bytes, replacing any earlier one (whose arrays must be gone).
  uint8_t* Allocate(size_t n) {
    block_.reset(new uint8_t[n]());
    return block_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> block_;
};

}  // namespace brastok
