/*
 * Counts permits under a mutex and finds the counters by name through a process-wide map.
 * CreateToken and FindToken share that map under its own lock, while a token's count has a
 * separate lock. The map keeps no token alive: the callers' shared pointers do.
 */
#include "platform/tokens.h"

#include <map>

namespace hx {
namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::weak_ptr<Token>>& Registry() {
    static std::map<std::string, std::weak_ptr<Token>> r;
    return r;
}

} // namespace

Token::Token(std::string name, int initial, int maximum)
    : name_(std::move(name)), maximum_(maximum), count_(initial) {}

Token::~Token() = default;

void Token::Acquire() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Token::TryAcquire() {
    std::lock_guard lock(mutex_);
    if (count_ <= 0) return false;
    --count_;
    return true;
}

bool Token::AcquireFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is tested once more at the time-out, so a count that arrives just then is
    // still taken.
    if (!cv_.wait_for(lock, timeout, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

bool Token::Release() {
    {
        std::lock_guard lock(mutex_);
        if (count_ >= maximum_) return false;
        ++count_;
    }
    // Signalled after the lock is dropped, so the woken thread need not wait for it again.
    cv_.notify_one();
    return true;
}

int Token::Count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::shared_ptr<Token> CreateToken(const std::string& name, int initial, int maximum) {
    std::lock_guard lock(RegistryMutex());
    auto& slot = Registry()[name];
    // Empty for a new name and for a token that has died; either way the slot is refilled below.
    if (auto existing = slot.lock()) return existing;
    auto token = std::make_shared<Token>(name, initial, maximum);
    slot = token;
    return token;
}

std::shared_ptr<Token> FindToken(const std::string& name) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(name);
    if (it == Registry().end()) return nullptr;
    auto token = it->second.lock();
    if (!token) Registry().erase(it);
    return token;
}

bool ReleaseToken(const std::string& name) {
    // The shared pointer keeps the token alive through Release, which runs outside the registry
    // lock.
    auto token = FindToken(name);
    return token && token->Release();
}

} // namespace hx
