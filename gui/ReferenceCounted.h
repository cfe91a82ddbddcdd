#pragma once
// Shared images: the object counts its users and deletes itself when the
// last one lets go. SharedRef is the owning handle. GUI thread only.

#include <utility>

class ReferenceCounted {
public:
    ReferenceCounted() = default;
    ReferenceCounted(const ReferenceCounted&) = delete;
    ReferenceCounted& operator=(const ReferenceCounted&) = delete;

    void AddRef() noexcept { ++reference_count_; }
    // Deletes the object when no user is left.
    void Release() noexcept
    {
        if (--reference_count_ <= 0) delete this;
    }
    int GetReferenceCount() const noexcept { return reference_count_; }

protected:
    virtual ~ReferenceCounted() = default;

private:
    int reference_count_ = 0;
};

// One user's hold on a shared object (null: none).
template <class T>
class SharedRef {
public:
    SharedRef() = default;
    explicit SharedRef(T* object) noexcept : object_(object)
    {
        if (object_) object_->AddRef();
    }
    SharedRef(const SharedRef& other) noexcept : SharedRef(other.object_) {}
    SharedRef(SharedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    SharedRef& operator=(SharedRef other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~SharedRef()
    {
        if (object_) object_->Release();
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    void reset() noexcept { SharedRef().swap(*this); }
    void swap(SharedRef& other) noexcept { std::swap(object_, other.object_); }

private:
    T* object_ = nullptr;
};
