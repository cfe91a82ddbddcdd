#pragma once

// An abstract byte queue. Which thread may call what is stated by each
// implementation.
class InterThreadQueBase {
public:
    InterThreadQueBase() = default;
    InterThreadQueBase(const InterThreadQueBase&) = delete;
    InterThreadQueBase& operator=(const InterThreadQueBase&) = delete;
    virtual ~InterThreadQueBase() = default;

    // Appends count bytes (count <= 0: nothing).
    virtual void Push(int count, const void* bytes) = 0;
    // Removes count bytes into out (count <= 0: nothing). The caller makes sure
    // that many bytes are readable.
    virtual void Pop(int count, void* out) = 0;
    // Makes the bytes pushed so far visible to the reader.
    virtual void Commit() = 0;
    virtual bool IsEmpty() const = 0;
    virtual int ReadableBytes() const = 0;
    // Discards everything; only while neither side is in use.
    virtual void Reset() = 0;
};
