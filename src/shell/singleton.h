// Shared instances: one object per class, created on first request under a
// lock (tested before and after taking it) and kept until the program ends.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace kelvarium {

template <class T>
class Singleton {
  public:
    static T& instance() {
        T* existing = slot().load(std::memory_order_acquire);
        if (existing)
            return *existing;
        std::lock_guard<std::mutex> guard(mutex());
        existing = slot().load(std::memory_order_relaxed);
        if (!existing) {
            // A constructor that throws leaves no instance behind; the next
            // request tries again.
            owner() = std::unique_ptr<T>(new T());
            existing = owner().get();
            slot().store(existing, std::memory_order_release);
        }
        return *existing;
    }

    static bool exists() { return slot().load(std::memory_order_acquire) != nullptr; }

    // Drops the instance so that the next request builds a new one. Only for
    // tests, which build several applications in one process.
    static void reset_instance() {
        std::lock_guard<std::mutex> guard(mutex());
        slot().store(nullptr, std::memory_order_release);
        owner().reset();
    }

  protected:
    Singleton() = default;

  private:
    static std::atomic<T*>& slot() {
        static std::atomic<T*> value{nullptr};
        return value;
    }
    static std::unique_ptr<T>& owner() {
        static std::unique_ptr<T> value;
        return value;
    }
    static std::mutex& mutex() {
        static std::mutex value;
        return value;
    }
};

}  // namespace kelvarium
