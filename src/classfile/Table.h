// TTable<T>: a table of the class-file model. An archive's models hold hundreds of thousands of
// tables (attributes, code sub-attributes, line and local-variable rows), most of them empty or
// short, so a table is a single pointer: null while empty, else a block holding the row count, the
// room and the rows. It offers the vector operations the model's readers and writers use, and
// converts from and to std::vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace brastok {

template <class T>
class TTable {
 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;

  TTable() noexcept = default;
  TTable(std::initializer_list<T> rows) { AppendCopies(rows.begin(), rows.size()); }
  TTable(const std::vector<T>& rows) { AppendCopies(rows.data(), rows.size()); }
  TTable(const TTable& other) { AppendCopies(other.begin(), other.size()); }
  // The source is left with a null block, an empty table that can be filled again.
  TTable(TTable&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~TTable() { clear(); }

  TTable& operator=(const TTable& other) {
    // The copy is finished before this table changes, so a copy that throws leaves the old rows in
    // place.
    if (this != &other) TTable(other).swap(*this);
    return *this;
  }
  TTable& operator=(TTable&& other) noexcept {
    // Going through a temporary lets a self-move keep its rows: the block moves out and is swapped
    // back in.
    TTable(std::move(other)).swap(*this);
    return *this;
  }
  TTable& operator=(std::initializer_list<T> rows) {
    TTable(rows).swap(*this);
    return *this;
  }
  TTable& operator=(const std::vector<T>& rows) {
    TTable(rows).swap(*this);
    return *this;
  }

  void swap(TTable& other) noexcept { std::swap(block_, other.block_); }

  size_t size() const noexcept { return block_ != nullptr ? block_->size : 0; }
  size_t capacity() const noexcept { return block_ != nullptr ? block_->capacity : 0; }
  bool empty() const noexcept { return size() == 0; }

  T* data() noexcept { return block_ != nullptr ? Rows() : nullptr; }
  const T* data() const noexcept { return block_ != nullptr ? Rows() : nullptr; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  T& operator[](size_t i) { return Rows()[i]; }
  const T& operator[](size_t i) const { return Rows()[i]; }
  T& at(size_t i) { return Rows()[Checked(i)]; }
  const T& at(size_t i) const { return Rows()[Checked(i)]; }
  T& front() { return Rows()[0]; }
  const T& front() const { return Rows()[0]; }
  T& back() { return Rows()[size() - 1]; }
  const T& back() const { return Rows()[size() - 1]; }

  // Room for n rows in all; a table never shrinks its room except by clear().
  void reserve(size_t n) {
    if (n > capacity()) Reallocate(n);
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    // Room goes 0, 4, 8, 16 as rows are appended; after an exact reserve(5), the sixth row makes
    // it 10.
    if (size() == capacity()) Reallocate(capacity() < 4 ? 4 : 2 * capacity());
    T* row = new (Rows() + block_->size) T(std::forward<Args>(args)...);
    // Counted only once the constructor has returned, so a row whose construction throws is not
    // destroyed later.
    ++block_->size;
    return *row;
  }
  void push_back(const T& row) { emplace_back(row); }
  void push_back(T&& row) { emplace_back(std::move(row)); }
  // New rows are value-initialised.
  void resize(size_t n) {
    while (size() > n) PopBack();
    reserve(n);
    while (size() < n) emplace_back();
  }
  void assign(size_t n, const T& value) {
    clear();
    reserve(n);
    for (size_t i = 0; i < n; ++i) emplace_back(value);
  }
  // Unlike std::vector, this gives the memory back as well: capacity() is 0 and data() null
  // afterwards. Reallocate relies on it to release the old block.
  void clear() noexcept {
    if (block_ == nullptr) return;
    if constexpr (!std::is_trivially_destructible_v<T>) {
      while (block_->size > 0) PopBack();
    }
    ::operator delete(block_);
    block_ = nullptr;
  }

  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const TTable& a, const TTable& b) { return Equal(a, b.data(), b.size()); }
  friend bool operator!=(const TTable& a, const TTable& b) { return !(a == b); }
  friend bool operator==(const TTable& a, const std::vector<T>& b) { return Equal(a, b.data(), b.size()); }
  friend bool operator!=(const TTable& a, const std::vector<T>& b) { return !(a == b); }
  friend bool operator==(const std::vector<T>& a, const TTable& b) { return b == a; }
  friend bool operator!=(const std::vector<T>& a, const TTable& b) { return !(b == a); }

 private:
  struct Header {
    uint32_t size;
    uint32_t capacity;
  };
  // Plain operator new promises no more than this alignment.
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "rows need a stricter alignment");
  // Rounds the 8 header bytes up to a multiple of the row alignment: alignment 4 gives (8 + 3) / 4
  // * 4 = 8, alignment 16 gives (8 + 15) / 16 * 16 = 16.
  static constexpr size_t kRowsOffset = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);

  // Needs a block: a null one would not give a null result once the offset is added, so data()
  // tests first.
  T* Rows() const { return reinterpret_cast<T*>(reinterpret_cast<char*>(block_) + kRowsOffset); }

  size_t Checked(size_t i) const {
    if (i >= size()) throw std::out_of_range("table row " + std::to_string(i) + " of " + std::to_string(size()));
    return i;
  }

  void PopBack() noexcept {
    // The lowered count is the index of the last row: with 3 rows it becomes 2, and row 2 is
    // destroyed. The table must not be empty.
    --block_->size;
    Rows()[block_->size].~T();
  }

  void Reallocate(size_t n) {
    // The header keeps its counts in 32 bits; a larger n would be cut off by the cast below.
    if (n > UINT32_MAX) throw std::length_error("table too long");
    Header* grown = static_cast<Header*>(::operator new(kRowsOffset + n * sizeof(T)));
    grown->size = 0;
    grown->capacity = static_cast<uint32_t>(n);
    T* target = reinterpret_cast<T*>(reinterpret_cast<char*>(grown) + kRowsOffset);
    // The model's rows move without throwing, so the rows are moved over and nothing can be lost.
    static_assert(std::is_nothrow_move_constructible_v<T>, "rows must move without throwing");
    // size() still reads the old block here, since block_ is replaced last.
    for (size_t i = 0; i < size(); ++i) {
      new (target + i) T(std::move(Rows()[i]));
      ++grown->size;
    }
    // Destroys the moved-from rows and frees the old block; after the assignment below it would
    // free the new one instead.
    clear();
    block_ = grown;
  }

  void AppendCopies(const T* rows, size_t n) {
    // One allocation serves all the copies. Copying an empty table allocates nothing and leaves
    // block_ null.
    reserve(size() + n);
    for (size_t i = 0; i < n; ++i) emplace_back(rows[i]);
  }

  static bool Equal(const TTable& a, const T* rows, size_t n) {
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!(a[i] == rows[i])) return false;
    }
    return true;
  }

  // Null means no rows and no room. A block may also hold zero rows, after reserve() or resize(0),
  // so empty() goes by size() and not by this pointer.
  Header* block_ = nullptr;
};

}  // namespace brastok
