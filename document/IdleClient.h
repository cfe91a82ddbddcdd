#pragma once
// An object that takes periodic idle calls from the application's shared
// timer (GUI thread).

class IdleClient {
public:
    virtual ~IdleClient() = default;
    // True while further idle calls are wanted.
    virtual bool OnIdle() { return false; }
};
