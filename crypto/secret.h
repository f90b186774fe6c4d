// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Holders for a cipher class's own secret state that overwrite it when they are destroyed, so
// a class needs no destructor of its own: the base's destructor cannot reach a derived class's
// wipe, because by then the derived part is gone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/secure_wipe.h"

namespace lumvault {

// A plain value (a counter, a round count, a stream position) that is zero once wiped or
// destroyed.
template <class T>
class Secret {
    static_assert(std::is_trivially_copyable_v<T>, "wiped by overwriting its bytes");

  public:
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { Wipe(); }

    Secret& operator=(const T& value) {
        value_ = value;
        return *this;
    }
    operator const T&() const { return value_; }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

    void Wipe() { SecureZero(&value_, sizeof value_); }

  private:
    T value_{};
};

// A heap area of bytes (key-dependent tables) that is zeroed before it is released, by Release
// or on destruction; without an area it holds null and size 0.
class SecretBytes {
  public:
    SecretBytes() = default;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { Release(); }

    // A new area of size bytes with undefined contents, in place of the old one.
    void Allocate(std::size_t size) {
        Release();
        bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        size_ = size;
    }
    void Release() {
        if (bytes_ != nullptr) SecureZero(bytes_.get(), size_);
        bytes_.reset();
        size_ = 0;
    }

    std::uint8_t* get() { return bytes_.get(); }
    const std::uint8_t* get() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

}  // namespace lumvault
