// Counting semaphores known by name within this process. A render holds a buffer's token
// while it fills the buffer; the player takes it when the buffer is ready; the audio
// backend's completion releases it by name. The names are private to the process, so two
// renderers running at once never take or release each other's tokens.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace hx {

class Token {
public:
    Token(std::string name, int initial, int maximum);
    ~Token();
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    const std::string& Name() const { return name_; }
    void Acquire();                                     // waits for a count
    bool TryAcquire();                                  // takes a count if one is free
    bool AcquireFor(std::chrono::milliseconds timeout); // false on time-out
    bool Release();                                     // false when already at maximum
    int Count() const;

private:
    std::string name_;
    int maximum_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int count_;
};

// Creates a token registered under name (an existing live token of that name is
// returned instead, as a named semaphore would be opened). The registry holds weak refs.
std::shared_ptr<Token> CreateToken(const std::string& name, int initial, int maximum);
// Finds a live token by name, or null.
std::shared_ptr<Token> FindToken(const std::string& name);
// Releases the token of that name; false when there is none or it is at its maximum.
bool ReleaseToken(const std::string& name);

} // namespace hx
